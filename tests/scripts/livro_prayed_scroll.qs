# After "Orei" the detail tab stays usable at once: the list behind it is rebuilt without the loading panel
# over the detail, so a drag scrolls it; going back during that rebuild shows the panel over the list.
now 2025-03-10T08:30:00
start
wait 4
call CarregaCena "Livro"
wait 1
call Novo
type Nome "Dona Lúcia"
type Pedido "Saúde"
call Salvar
wait 1.6
call AbrirNome @parent/0
wait 0.6
tap btnOrar
wait 0.1
expect anim LoadAnim /bools/Load false
touch began 540 1750
wait 0.05
touch moved 540 1400
wait 0.05
touch moved 540 300
wait 0.05
touch ended 540 300
wait 0.3
expect get TabNome /scrollY 780
wait 1
call AbrirNome @parent/0
wait 0.1
tap btnOrar
wait 0.1
call Voltar
expect anim LoadAnim /bools/Load true
wait 1.5
expect anim LoadAnim /bools/Load false
expect get parent /children 1
