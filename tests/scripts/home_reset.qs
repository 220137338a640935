# The reset: settings and eight record files go, notifications are cancelled, Intro opens at once and the
# hub survives alone with its values.
setting int countName 3
setting string "nome[0]" "velho"
start
wait 4.1
call SetTransition
call TrocarIdioma
expect record /Manager.dat /Transitions false
call OpenRestore
expect anim painelRestore /bools/Open true
tap btnConfirmRestore
expect scene /scene "Intro"
expect settings "" {}
expect record /Manager.dat /exists false
expect notifications /cancelAll 1
expect hub /hubs 1
expect hub /Transition false
expect hub /idIdioma 1
expect hub /Jejuando false
wait 3.1
expect scene /scene "Home"
expect get SaudacaoTxt /text "Good morning!"
