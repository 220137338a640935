# In the names book a prayer said in this opening shows on its button, the detail opens at its top, and the
# seals carry their names.
now 2025-03-10T08:30:00
start
wait 4
call CarregaCena "Livro"
wait 1
call Novo
type Nome "Dona Lúcia"
call Salvar
wait 1.6
call AbrirNome @parent/0
wait 0.6
expect get SeloNome0 /text "Favorito · 25"
touch began 540 1750
wait 0.05
touch moved 540 1400
wait 0.05
touch moved 540 300
wait 0.05
touch ended 540 300
wait 0.5
expect get TabNome /scrollY 780
tap btnOrar
expect get btnOrar/0 /text "Você já orou por esta pessoa agora"
expect get btnOrar /interactable false
call Voltar
wait 1.6
call AbrirNome @parent/0
wait 0.6
expect get btnOrar/0 /text "Orei por esta pessoa"
expect get btnOrar /interactable true
expect get TabNome /scrollY 0
