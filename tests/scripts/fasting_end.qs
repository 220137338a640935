# A fast cut short keeps only the hours really fasted in the totals, whether a new start replaces it or the
# end button ends it (asked first); each still counts as one fast, and its reminders go with it.
now 2025-03-10T08:00:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
wait 0.6
expect get btnEncerrar /active false
expect get Border /fill 0
# 26 hours, replaced ten minutes later by 16 hours: 2 fasts, 16 hours.
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
tap btnIniciar
expect record /Jejum.dat /totalHoras 26
expect get btnEncerrar /active true
now 2025-03-10T08:10:00
frames 1
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
tap btnIniciar
wait 0.3
expect get RecomecarTxt /text "Já existe um jejum em andamento. Recomeçar? Ainda não passou uma hora."
now 2025-03-10T08:10:00
tap btnConfirmarRecomeco
expect record /Jejum.dat /totalJejum 2
expect record /Jejum.dat /totalHoras 16
expect record /Jejum.dat /horas 16
expect notifications /pending/0/text "Serão 16 horas de consagração."
expect notifications /pending/1/fireTime "2025-03-11T00:10:00.0000000"
expect notifications /pending/2 null
# Three and a half hours in, the end button asks; "Continuar" keeps the fast.
wait 0.3
now 2025-03-10T11:40:00
frames 1
tap btnEncerrar
wait 0.3
expect anim painelEncerrar /bools/Open true
expect get EncerrarTxt /text "Encerrar o jejum agora? Contam as 3 horas já jejuadas."
tap btnContinuarJejum
wait 0.3
expect anim painelEncerrar /bools/Open false
expect field Jejuando /value true
expect record /Jejum.dat /totalHoras 16
tap btnEncerrar
wait 0.3
now 2025-03-10T11:41:00
tap btnConfirmarEncerrar
wait 0.3
expect field Jejuando /value false
expect hub /Jejuando false
expect record /Jejum.dat /totalJejum 2
expect record /Jejum.dat /totalHoras 3
expect record /Jejum.dat /horas 3
expect record /Jejum.dat /Termino "2025-03-10T11:41:00.0000000"
expect notifications /pending []
expect get StatusConcluido /text "Jejum encerrado às 11:41"
expect get Timer /text "16:00:00"
expect get Border /fill 0
wait 0.1
expect get btnEncerrar /active false
# The ended fast stays ended after a restart, and the statistics show the hours fasted.
restart
wait 3.6
expect hub /Jejuando false
call CarregaCena "Stats"
wait 0.6
expect get TotalJejumTxt /text "2"
expect get TotalHorasJejumTxt /text "3h"
