# Marks in the reader: verses selected by taps, highlighted in one of five colours (the verses show it, the
# file keeps it), bookmarked, copied and shared with the reference and the Bible's name; the list of marks
# shows them newest first, searches them, and opens the reader at a mark's verse.
now 2025-03-10T08:30:00
start
wait 4.25
call CarregaCena "Biblia"
wait 1
expect scene /scene "Biblia"
expect problems /problems []
call Abrir 43 3 16
wait 3
expect anim barraSelecao /bools/Open false

# Three verses selected, one let go and taken again.
tap parentVersos/15
tap parentVersos/16
tap parentVersos/17
expect anim barraSelecao /bools/Open true
expect get SelecaoTxt /text "Juan 3:16-18"
tap parentVersos/16
expect get SelecaoTxt /text "Juan 3:16,18"
tap parentVersos/16
expect get parentVersos/16 /borderWidth 4

# Highlighted in the second colour: the selection goes, the verses keep the colour, the file holds one mark.
tap Cores/1
expect anim barraSelecao /bools/Open false
expect get parentVersos/15 /color [0.784314,0.909804,0.760784,1]
expect get parentVersos/17 /color [0.784314,0.909804,0.760784,1]
expect get parentVersos/17 /borderWidth 0
# (A verse without a colour of its own shows its text's colour here.)
expect get parentVersos/18 /color [0.168627,0.176471,0.258824,1]
expect record /Marcadores.dat /marcadores/0/livro 43
expect record /Marcadores.dat /marcadores/0/capitulo 3
expect record /Marcadores.dat /marcadores/0/versiculo 16
expect record /Marcadores.dat /marcadores/0/ate 18
expect record /Marcadores.dat /marcadores/0/tipo 1
expect record /Marcadores.dat /marcadores/0/cor 2
expect record /Marcadores.dat /marcadores/0/nomeBiblia "Reina Valera 1909"
expect record /Marcadores.dat /marcadores/0/idBiblia "Reina Valera 1909|es"
expect record /Marcadores.dat /marcadores/0/data "2025-03-10T08:30:08.3833338"

# Verse 17 in another colour: it takes the place of that part of the first highlight.
tap parentVersos/16
expect get btnSemCor /active true
tap Cores/3
expect get parentVersos/16 /color [0.968627,0.792157,0.847059,1]
expect get parentVersos/15 /color [0.784314,0.909804,0.760784,1]
expect record /Marcadores.dat /marcadores/0/ate 16
expect record /Marcadores.dat /marcadores/1/versiculo 18
expect record /Marcadores.dat /marcadores/2/versiculo 17
expect record /Marcadores.dat /marcadores/2/cor 4

# Verse 16 copied, then shared, with its reference and the Bible's name.
tap parentVersos/15
tap btnCopiar
expect get ToastTitle /text "Copiado"
expect system /copies/0 "Juan 3:16 (Reina Valera 1909) — Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que todo aquel que en él cree, no se pierda, mas tenga vida eterna."
expect anim barraSelecao /bools/Open false
tap parentVersos/15
tap parentVersos/16
tap btnCompartilhar
expect system /shares/0/text "Juan 3:16-17 (Reina Valera 1909) — Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que todo aquel que en él cree, no se pierda, mas tenga vida eterna. Porque no envió Dios á su Hijo al mundo para que condene al mundo, mas para que el mundo sea salvo por él."

# A bookmark on verse 1, a day later; the button then takes it away, and puts it back.
now 2025-03-11T07:00:00
call Abrir 43 3 0
wait 1
tap parentVersos/0
expect get btnMarcar/MarcarTxt /text "Marcar"
tap btnMarcar
expect get parentVersos/0/VersoMarcador /active true
tap parentVersos/0
expect get btnMarcar/MarcarTxt /text "Desmarcar"
tap btnMarcar
expect get parentVersos/0/VersoMarcador /active false
tap parentVersos/0
tap btnMarcar
expect record /Marcadores.dat /marcadores/3/tipo 0
expect record /Marcadores.dat /marcadores/3/versiculo 1

# The back control lets a selection go before it leaves the chapter.
tap parentVersos/2
call Voltar
expect anim barraSelecao /bools/Open false
expect get TituloTxt /text "Juan 3"

# The list: newest first, the bookmark with its sign, the highlights with their colours.
tap btnMarcadores
wait 1
expect scene /scene "Marcadores"
expect problems /problems []
expect get parentMarcas /children 4
expect get parentMarcas/0/MarcaTopo/MarcaRef /text "Juan 3:1"
expect get parentMarcas/0/MarcaTopo/MarcaData /text "11/03/2025"
expect get parentMarcas/0/MarcaTopo/MarcaCor/MarcaIcone /active true
expect get parentMarcas/1/MarcaTopo/MarcaRef /text "Juan 3:17"
expect get parentMarcas/1/MarcaTopo/MarcaCor /color [0.968627,0.792157,0.847059,1]
expect get parentMarcas/2/MarcaTopo/MarcaRef /text "Juan 3:18"
expect get parentMarcas/3/MarcaTopo/MarcaRef /text "Juan 3:16"
expect get parentMarcas/3/MarcaTexto /text "Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que todo aquel que en él cree, no se pierda, mas tenga vida eterna."
expect get tituloFora /active false
expect get noData /active false

# The search looks in the reference, the text and the colour's name, case and accents aside.
type Search "unigenito"
expect get parentMarcas/3 /active true
expect get parentMarcas/0 /active false
type Search "rosa"
expect get parentMarcas/1 /active true
expect get parentMarcas/2 /active false
type Search "nada disso"
expect get noResult /active true
type Search ""
expect get noResult /active false

# A tap opens the reader at the mark's verse; its back control brings the list back, and the list's goes to
# the reader it was opened from.
tap parentMarcas/2
wait 1
expect scene /scene "Biblia"
expect get TituloTxt /text "Juan 3"
call Voltar
wait 1
expect scene /scene "Marcadores"
call Voltar
wait 1
expect scene /scene "Biblia"
