# Marking a passage read on a full disk: the toast says why, the passage stays unread and can be marked again,
# which once there is room is saved.
start
wait 4.25
touch began 540 1500
touch moved 540 1100
touch moved 540 700
touch moved 540 300
touch ended 540 300
tap ToolLeitura
wait 1.1
expect scene /scene "Leitura"
tap parent/7
disk full on
tap btnConcluir
expect get toastAnim/0 /text "Atenção"
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect get btnConcluir /interactable true
expect get parent/7/BoxLido /active false
expect files / /files []
disk full off
tap btnConcluir
expect get toastAnim/1 /text "Finalizada"
expect get parent/7/BoxLido /active true
expect record /Leitura.dat /lista [7]
