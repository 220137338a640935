# Leaving the sanctuary: the panel's back goes from the track tab to the welcome tab, then home; during a session
# back only shows a toast; after it, as after the panel's back, the display may sleep after 15 s again.
fps 16
start
wait 4.25
tap ToolOrar
wait 2
expect scene /scene "Santuario"
expect get TopTitle /text "Santuário"
# Taps reach the screen while the night veil lifts.
wait 0.5
expect get Fade /active true
tap btnEscolher
expect anim AbasIntro /ints/idAba 1
expect get TopTitle /text "Trilha"
tap btnVoltarIntro
expect anim AbasIntro /ints/idAba 0
expect get TopTitle /text "Santuário"
expect scene /scene "Santuario"
tap btnVoltarIntro
expect anim Transition /bools/FadeIn true
wait 0.5
expect scene /scene "Home"
expect system /sleep 15

call CarregaCena "Santuario"
wait 3.25
expect system /sleep "never"
tap btnEscolher
tap Tracks/0
expect field Orando /value true
wait 0.5
tap btnVoltar
expect anim toastAnim /bools/On true
expect get toastAnim/0 /text "Sair"
expect get toastAnim/1 /text "Finalize a sessão"
wait 5
expect anim toastAnim /bools/On false
expect scene /scene "Santuario"
expect system /sleep "never"
expect field Orando /value true
tap btnFinish
expect anim toastAnim /bools/On false
expect anim PainelResumo /bools/Open true
tap btnFecharResumo
wait 0.5
tap btnVoltar
expect system /sleep 15
expect anim Transition /bools/FadeIn true
expect anim Transition /bools/Default false
wait 0.375
expect scene /scene "Santuario"
frames 1
expect scene /scene "Home"

# Transitions off: the screen opens and closes at once, and only the long fade's bools are set.
call SetTransition
call CarregaCena "Santuario"
expect scene /scene "Santuario"
expect anim Fade /bools/Out false
expect anim Transition /fired []
call Voltar
expect scene /scene "Home"
