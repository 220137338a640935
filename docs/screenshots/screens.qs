# Screenshots of every screen, for the README and for review:
#   build/quorane script docs/screenshots/screens.qs
now 2025-03-10T08:30:00
start
wait 1.5
screenshot intro.png
wait 3
screenshot home.png
call SetAba 1
wait 1
screenshot options.png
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
call CarregaCena "Diario"
wait 2
screenshot diary.png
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
call Voltar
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
