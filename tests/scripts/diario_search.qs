# The search over titles and texts, case-insensitive, and the back control of the two tabs.
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
call NovaNota
type Titulo "Mariana"
call Salvar
call NovaNota
type Titulo "Culto"
type Texto "Orar pela ANA e pela família"
call Salvar
call NovaNota
type Titulo "Jejum"
type Texto "Três dias"
call Salvar
wait 1.1
type Search "ana"
expect get parent/0 /active true
expect get parent/1 /active true
expect get parent/2 /active false
type Search "TRÊS"
expect get parent/0 /active false
expect get parent/2 /active true
type Search ""
expect get parent/0 /active true
expect get parent/1 /active true
expect get parent/2 /active true
# Back from the note tab: the list tab again and the search field emptied; from the list: Home.
type Search "culto"
call AbrirNota @parent/1
call Voltar
expect anim Abas /ints/Aba 0
expect get Search /text ""
expect scene /scene "Diario"
call Voltar
expect anim Transition /bools/FadeIn true
wait 0.6
expect scene /scene "Home"
# Accents aside: "joao" finds "João", "vovo" finds "vovó", "VOVÓ" still does; no match says so.
call CarregaCena "Diario"
wait 0.6
call NovaNota
type Titulo "João"
call Salvar
call NovaNota
type Titulo "Aniversário"
type Texto "Ligar para a vovó"
call Salvar
wait 1.1
type Search "joao"
expect get parent/3 /active true
expect get parent/4 /active false
expect get noResult /active false
type Search "vovo"
expect get parent/3 /active false
expect get parent/4 /active true
type Search "VOVÓ"
expect get parent/4 /active true
type Search "nada disso"
expect get parent/3 /active false
expect get parent/4 /active false
expect get noResult /active true
expect get noResult /text "Nenhum resultado"
type Search ""
expect get noResult /active false
expect get parent/4 /active true
