# The transitions switch: flipped twice, written twice; with transitions off every change is at once.
start
wait 3.6
expect record /Manager.dat /exists false
call SetTransition
expect get TransitionTxt /text "Desligadas"
expect anim sliderTransition /bools/On false
expect record /Manager.dat /Transitions false
expect hub /Transition false
call SetTransition
expect get TransitionTxt /text "Ligadas"
expect record /Manager.dat /Transitions true
call SetTransition
# Off: the next screen opens in the same frame, and no transition bool is touched.
anim Transition
call CarregaCena "Stats"
expect scene /scene "Stats"
expect anim Transition /fired []
call Voltar
expect scene /scene "Home"
# The choice survives a restart; Home then opens 3 s after Intro.
restart
wait 2.9
expect scene /scene "Intro"
wait 0.1
expect scene /scene "Home"
expect get TransitionTxt /text "Desligadas"
