# The random draw: the panel shows for 3 s, then the drawn passage opens, even one the search hides. Back from
# the reading tab returns to the list; back from the list leaves for Home.
seed 7
start
wait 4.25
call SetTransition
call CarregaCena "Leitura"
type Search "nenhuma passagem tem este texto"
expect get parent/28 /active false
tap btnSortear
expect anim painelRandom /bools/Sorteando true
expect field idTexto /value 28
wait 2.9
expect anim Abas /ints/Aba 0
expect anim painelRandom /bools/Sorteando true
wait 0.15
expect anim painelRandom /bools/Sorteando false
expect anim Abas /ints/Aba 1
expect field idTexto /value 28
expect get ReffTxt /text "Êxodo 32:1-35"
expect get parentVerses /children 35
expect get btnConcluir /interactable true

# Opening another passage replaces the verses.
wait 0.3
tap btnVoltar
expect anim Abas /ints/Aba 0
expect scene /scene "Leitura"
type Search ""
call Abrir @parent/94
expect get ReffTxt /text "Salmos 1:1-6"
expect get parentVerses /children 6
tap btnVoltar
expect scene /scene "Leitura"
tap btnVoltar
expect scene /scene "Home"
