# The reader: Home's "Bíblia" tile opens the book list in the Bible's own names, the Old and the New Testament
# apart; a book opens its chapter grid, a chapter its verses with their numbers. Next and previous cross from
# one book into the next, and stop at the Bible's two ends; a horizontal swipe turns the chapter too. Back
# steps out tab by tab, then to Home.
start
wait 4.25
tap ToolBiblia
wait 1.1
expect scene /scene "Biblia"
expect problems /problems []
expect anim Abas /ints/Aba 0
expect get ContinuarCard /active false
expect get BibliaNomeTxt /text "Reina Valera 1909"
expect get parentAntigo /children 39
expect get parentNovo /children 27
expect get parentAntigo/0/LivroNome /text "Génesis"
expect get parentAntigo/18/LivroNome /text "Salmos"
expect get parentNovo/0/LivroNome /text "Mateo"
expect get parentNovo/26/LivroNome /text "Apocalipsis"

tap parentNovo/3
expect anim Abas /ints/Aba 1
expect get TituloTxt /text "Juan"
expect get CapitulosTxt /text "21 capítulos"
expect get parentCapitulos /children 21
tap parentCapitulos/2
expect anim Abas /ints/Aba 2
expect get TituloTxt /text "Juan 3"
expect get parentVersos /children 36
expect get parentVersos/15 /text "Porque de tal manera amó Dios al mundo, que ha dado á su Hijo unigénito, para que todo aquel que en él cree, no se pierda, mas tenga vida eterna."
expect get parentVersos/15/VersoNumero /text "16"
expect get ProximoTxt /text "Próximo: Juan 4"
expect settings /Biblia.Lugar/value "43:3:1"

# Across the end of a book, both ways.
call Abrir 39 4 0
expect get TituloTxt /text "Malaquías 4"
tap btnProximo
expect get TituloTxt /text "Mateo 1"
expect field livro /value 40
expect field capitulo /value 1
tap btnAnterior
expect get TituloTxt /text "Malaquías 4"
tap btnProximoFim
expect get TituloTxt /text "Mateo 1"

# The Bible's two ends.
call Abrir 1 1 0
expect get btnAnterior /active false
expect get btnProximo /active true
call Abrir 66 22 0
expect get TituloTxt /text "Apocalipsis 22"
expect get btnProximo /active false
expect get btnProximoFim /active false
expect get btnAnterior /active true

# A swipe to the left is the next chapter, to the right the previous one; a short or a mostly vertical drag
# is neither.
call Abrir 19 22 0
touch began 800 1200
touch moved 500 1210
touch ended 300 1220
expect get TituloTxt /text "Salmos 23"
touch began 300 1200
touch ended 800 1190
expect get TituloTxt /text "Salmos 22"
touch began 600 1400
touch ended 500 1000
expect get TituloTxt /text "Salmos 22"

# Back: from a chapter reached through the chapter grid, the grid of the book now open; then the books;
# from the books, Home.
tap btnVoltar
expect anim Abas /ints/Aba 1
expect get TituloTxt /text "Salmos"
expect get parentCapitulos /children 150
tap btnVoltar
expect anim Abas /ints/Aba 0
expect get TituloTxt /text "Bíblia"
expect get ContinuarCard /active true
expect get ContinuarTxt /text "Salmos 22"
tap parentAntigo/0
tap parentCapitulos/1
expect get TituloTxt /text "Génesis 2"
tap btnVoltar
expect anim Abas /ints/Aba 1
expect get TituloTxt /text "Génesis"
tap btnVoltar
expect anim Abas /ints/Aba 0
tap ContinuarCard
expect get TituloTxt /text "Génesis 2"
tap btnVoltar
expect anim Abas /ints/Aba 0
tap btnVoltar
wait 1
expect scene /scene "Home"
