# A highlight on a full disk: the toast says why, the verse keeps its look and its selection, nothing is
# written; once there is room the same tap saves it.
start
wait 4.25
call CarregaCena "Biblia"
wait 1
call Abrir 43 3 16
wait 3
tap parentVersos/15
disk full on
tap Cores/1
expect get ToastTitle /text "Atenção"
expect get ToastText /text "Não foi possível salvar: o disco está cheio"
expect anim barraSelecao /bools/Open true
expect get parentVersos/15 /borderWidth 4
expect get btnSemCor /active false
expect files / /files []
disk full off
tap Cores/1
expect anim barraSelecao /bools/Open false
expect get parentVersos/15 /color [0.784314,0.909804,0.760784,1]
expect record /Marcadores.dat /marcadores/0/versiculo 16
