# After "Finalizar" the screen reads as ended, and a new session starts from it: the clock keeps the session's
# time under "sessão concluída", the finish button gives way to "Nova sessão" (here and on the summary), and
# the new session starts from the set-up panel with the guidance as it was chosen. The first session of all is
# no record; a later, longer one is.
fps 16
now 2025-03-10T20:15:00
start
wait 4.25
call CarregaCena "Santuario"
wait 3.25
expect get btnNovaSessao /active false
tap btnEscolher
tap Tracks/0
wait 73
call BlockOff
wait 0.9
tap btnFinish
expect anim PainelResumo /bools/Open true
expect get ResumoRecorde /active false
expect get TimerTxt /text "01:14"
expect get TimerLabel /text "sessão concluída"
expect get btnFinish /active false
expect get btnNovaSessao /active true
expect get FinishLabel /text "Nova sessão"
tap btnFecharResumo
wait 0.5
expect anim PainelResumo /bools/Open false
expect get TimerTxt /text "01:14"
tap btnNovaSessao
wait 0.5
expect anim PainelSetup /bools/Open true
expect anim AbasIntro /ints/idAba 0
expect get TimerTxt /text "00:00"
expect get TimerLabel /text "em oração"
expect get FinishLabel /text "Finalizar"
expect get btnFinish /active true
expect get btnFinish /interactable false
expect get btnNovaSessao /active false
expect field Voice /value true
expect field Finalizar /value false
tap btnEscolher
tap Tracks/1
expect field Orando /value true
wait 80
call BlockOff
wait 0.9
tap btnFinish
expect record /Oracao.dat /total 2
expect get ResumoRecorde /active true
# From the summary straight to another session.
tap btnNovaSessaoResumo
wait 0.5
expect anim PainelResumo /bools/Open false
expect anim PainelSetup /bools/Open true
expect record /Oracao.dat /total 2
