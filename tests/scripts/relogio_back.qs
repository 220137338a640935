# The wizard's back control: one tab back from tabs 1 and 2, out to Home from tab 0 (transitions on).
now 2025-03-10T09:00:00
start
wait 3.6
call CarregaCena "PropositoRelogio"
wait 1.2
expect scene /scene "PropositoRelogio"
expect anim Transition /bools/FadeIn false
call SetAbaCriar true
call SetAbaCriar true
expect anim Abas /ints/idAba 2
call SetAbaCriar true
expect anim Abas /ints/idAba 2
tap btnVoltarCriar
expect anim Abas /ints/idAba 1
expect get TitleTop /text "Orações"
tap btnVoltarCriar
expect anim Abas /ints/idAba 0
expect get TitleTop /text "Modelo"
expect scene /scene "PropositoRelogio"
tap btnVoltarCriar
wait 0.6
expect scene /scene "Home"
expect record /relogio.dat /exists false
