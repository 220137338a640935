# Screenshots of every screen, for the README and for review:
#   build/quorane script docs/screenshots/screens.qs
now 2025-03-10T08:30:00
# Three and a half months of practice before the day of the pictures, and the totals that go with them.
put /Historico.dat historico.json
put /Oracao.dat oracao.json
put /Meditation.dat meditacao.json
put /Jejum.dat jejum.json
start
wait 1.5
screenshot intro.png
wait 3
screenshot home.png
call SetAba 1
wait 1
screenshot options.png
tap OptLembrete
wait 0.5
tap btnLembreteAtivo
wait 3.5
screenshot reminder.png
tap btnLembretePronto
wait 0.5
call SetAba 0
call SetTransition
call AbrirStory
wait 4
screenshot story.png
call Voltar
call CarregaCena "Santuario"
wait 3
screenshot sanctuary.png
call Voltar
call CarregaCena "AlertaJejum"
now 2025-03-10T08:30:00
call IniciarJejum
wait 1
screenshot fasting.png
call Voltar
call CarregaCena "Leitura"
wait 1
screenshot reading.png
call Voltar
call CarregaCena "Biblia"
wait 1
screenshot reader-books.png
call Abrir 43 3 16
wait 3
screenshot reader.png
call Buscar
settle
type Busca "Dios es amor"
wait 1
screenshot bible-search.png
call Voltar
wait 1
call Voltar
call Voltar
call CarregaCena "Diario"
wait 2
screenshot diary.png
call Voltar
call CarregaCena "Livro"
wait 1
pick photos/sunrise.png
pick photos/evening.png
pick photos/morning.png
call Novo
type Nome "Dona Lúcia"
type Pedido "Pela recuperação da cirurgia e pela paz da família."
call GetPhoto
call Salvar
call Novo
type Nome "Pedro e Ana"
type Pedido "Pelo casamento"
call GetPhoto
call Salvar
call Novo
type Nome "Marcos"
call GetPhoto
call Salvar
call Novo
type Nome "Colegas do trabalho"
call Salvar
wait 1.6
screenshot names-book.png
call AbrirNome @parent/1
wait 0.6
screenshot names-book-name.png
call Voltar
call Voltar
call CarregaCena "Metas"
wait 1
pick photos/morning.png
call Novo
type Meta "ler a Bíblia toda em um ano"
type Nota "Três capítulos por dia"
call GetPhoto
call Salvar
call Novo
type Meta "Jejuar uma vez por semana"
call Salvar
call Novo
type Meta "Servir no ministério infantil"
call Salvar
wait 1.6
call Concluir @parentMetas/1/0/2
wait 0.6
screenshot goals-reached.png
call OpenInfo
wait 1.2
screenshot goals.png
call Voltar
call CarregaCena "PropositoRelogio"
wait 1
screenshot prayer-clock.png
call Voltar
call CarregaCena "Ceu"
wait 3
screenshot sky.png
call Voltar
wait 1.1
call CarregaCena "Breathe"
wait 1
screenshot breathe.png
call Voltar
call CarregaCena "Chat"
wait 8
screenshot chat.png
call Voltar
call CarregaCena "Cards"
wait 1
screenshot cards.png
call Voltar
call CarregaCena "Stats"
wait 1
screenshot stats.png
touch began 540 1600
touch moved 540 1400
touch moved 540 1100
touch moved 540 900
touch moved 540 800
touch ended 540 800
wait 1
screenshot stats-weeks.png
call Voltar
call CarregaCena "Meditations"
wait 1
call OpenPainel
call SelectSound @parentMusics/4
wait 754
touch began 540 300
wait 1
screenshot meditation.png
call OpenPainel
wait 1
screenshot meditation-sounds.png
call voltar
call SetAba 1
call CarregaCena "Credits"
wait 1
screenshot credits.png
call Voltar
# The Bible chooser lists the repository that QUORANE_BIBLE_REPOSITORY names (bible.png was made with a local
# one holding two Bibles).
call CarregaCena "EscolherBiblia"
wait 1
settle
call Linguas
wait 1
screenshot bible.png
call Voltar
wait 1
# Marks on verses: two highlights and a bookmark, a selection with its bar, and the list of marks.
call CarregaCena "Biblia"
wait 1
call Abrir 43 3 14
wait 3
tap parentVersos/13
tap Cores/3
tap parentVersos/15
tap parentVersos/16
tap Cores/0
tap parentVersos/14
tap btnMarcar
now 2025-03-11T07:10:00
call Abrir 19 23 1
wait 1
tap parentVersos/0
tap Cores/1
call Abrir 43 3 14
wait 3
tap parentVersos/14
tap parentVersos/15
wait 0.5
screenshot bible-marks.png
tap btnMarcadores
wait 1
screenshot bookmarks.png
