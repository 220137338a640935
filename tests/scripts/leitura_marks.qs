# The read marks: a first visit has none and no "/Leitura.dat"; marking 7, then 2, then 5 stores 2, 5, 7 once
# each; a passage already marked changes nothing and shows no toast; the marks are there on the next visit.
start
wait 4.25
# The tile is the last of Home's first tab, below the fold.
touch began 540 1500
touch moved 540 1100
touch moved 540 700
touch moved 540 300
touch ended 540 300
tap ToolLeitura
wait 1.1
expect scene /scene "Leitura"
expect problems /problems []
expect get parent /children 367
expect get parent/0/BoxTitle /text "A criação"
expect get parent/0/BoxReff /text "Gênesis 1:1-31"
expect get parent/7/BoxLido /active false
expect files / /files []

tap parent/7
expect field idTexto /value 7
expect anim Abas /ints/Aba 1
expect get TitleTxt /text "Há algo difícil para o SENHOR?"
expect get ReffTxt /text "Gênesis 18:1-15"
expect get parentVerses /children 15
expect get btnConcluir /interactable true
tap btnConcluir
expect anim toastAnim /bools/On true
expect get toastAnim/0 /text "Leitura"
expect get toastAnim/1 /text "Finalizada"
expect get btnConcluir /interactable false
expect get parent/7/BoxLido /active true
expect record /Leitura.dat /lista [7]

tap btnVoltar
expect anim Abas /ints/Aba 0
tap parent/2
tap btnConcluir
call Voltar
tap parent/5
tap btnConcluir
expect record /Leitura.dat /lista [2,5,7]
expect field idLido /value/lista [2,5,7]

# Marking the open passage once more: nothing is written and no toast comes.
wait 5.1
expect anim toastAnim /bools/On false
call Check
expect anim toastAnim /bools/On false
expect record /Leitura.dat /lista [2,5,7]

# The next visit shows the marks; a marked passage opens with the button refusing taps.
call Voltar
call Voltar
wait 0.6
expect scene /scene "Home"
call CarregaCena "Leitura"
wait 1.1
expect get parent/2/BoxLido /active true
expect get parent/3/BoxLido /active false
expect get parent/5/BoxLido /active true
expect get parent/7/BoxLido /active true
tap parent/5
expect get btnConcluir /interactable false
