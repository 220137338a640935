# App start: Intro for 3 s, the leaving fade for 0.5 s with transitions on, then Home.
now 2025-03-10T03:59:00
env QUORANE_PUSH_APP_ID 0d7c4e1a-3b9f-4a62-8e15-c2f6a9b0d473
start
expect scene /scene "Intro"
expect hub /hubs 1
expect hub /idDia 69
expect system /pushInits/0 "0d7c4e1a-3b9f-4a62-8e15-c2f6a9b0d473"
wait 3.0
expect scene /scene "Intro"
expect anim Transition /bools/FadeIn true
wait 0.4
expect scene /scene "Intro"
wait 0.1
expect scene /scene "Home"
expect get SaudacaoTxt /text "Boa madrugada!"
expect get DiaTxt /text "10/03"
expect get TitleTop /text "Início"
expect get btnJejum /active false
expect get btnRelogio /active false
expect get NewStory /active true
expect get TransitionTxt /text "Ligadas"
expect anim sliderTransition /bools/On true
# Transitions on: the incoming bools go false.
expect anim Transition /bools/FadeIn false
expect anim Transition /bools/Default false
expect anim Fade /bools/In false
