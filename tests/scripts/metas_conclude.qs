# A goal is concluded from its circle only once the user confirms it, and its toast undoes it. The confetti
# flies over the veil and under the card, so that "Meta alcançada!" and "Amém" stay readable.
now 2025-03-10T20:15:00
start
wait 3.6
call SetTransition
call CarregaCena "Metas"
wait 0.6
call Novo
type Meta "Ler os evangelhos"
call Salvar
wait 1.1
call Voltar
wait 0.6
call CarregaCena "Metas"
wait 1.7
# A tap on the circle asks; "Cancelar" leaves the goal open.
tap parentMetas/0/0/2
wait 0.3
expect anim painelConfirmar /bools/Open true
expect get ConfirmTxt /text "Marcar “Ler os evangelhos” como alcançada?"
expect get ConfirmLabel /text "Alcançada"
expect particles confetti /playing false
tap btnCancelar
wait 0.3
expect anim painelConfirmar /bools/Open false
expect get parentMetas/0/0/2/0/0/0 /active false
expect record /Metas.dat /metas/0/Concluida false
# Confirmed: concluded, with the confetti beneath the card and the toast that undoes it.
tap parentMetas/0/0/2
wait 0.3
tap btnConfirmar
expect record /Metas.dat /metas/0/Concluida true
expect get parentMetas/0/0/2/0/0/0 /active true
expect anim painelInfo /bools/Open true
expect particles confetti /playing true
expect get painelInfo/0 /name "confetti"
expect get painelInfo/1 /name "InfoCard"
expect get toastAnim/0 /text "Meta alcançada"
wait 0.3
tap toastAnim
expect record /Metas.dat /metas/0/Concluida false
expect get parentMetas/0/0/2/0/0/0 /active false
expect anim painelInfo /bools/Open false
expect particles confetti /playing false
expect get toastAnim/1 /text "Desfeito: a meta continua em aberto"
# Tapping the toast again undoes nothing more; a concluded goal's circle opens it again without a question.
tap toastAnim
expect record /Metas.dat /metas/0/Concluida false
wait 0.3
tap parentMetas/0/0/2
wait 0.3
tap btnConfirmar
wait 0.3
call OpenInfo
wait 6
tap parentMetas/0/0/2
expect anim painelConfirmar /bools/Open false
expect record /Metas.dat /metas/0/Concluida false
expect get toastAnim/1 /text "Desmarcada"
