# Fasts on a full disk: a start that cannot be saved does not start (no reminder, nothing written), a running
# fast that cannot be ended or replaced goes on with its reminders; each time the toast says why, and once
# there is room the same tap works.
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
wait 0.6
disk full on
tap btnIniciar
expect get toastAnim/0 /text "Atenção"
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect field Jejuando /value false
expect hub /Jejuando false
expect get btnEncerrar /active false
expect record /Jejum.dat /exists false
expect notifications /pending []
disk full off
now 2025-03-10T08:00:00
tap btnIniciar
expect field Jejuando /value true
expect record /Jejum.dat /totalJejum 1
expect record /Jejum.dat /totalHoras 16
expect notifications /pending/1/fireTime "2025-03-11T00:00:00.0000000"
# Three hours in: neither the end nor a new start can be saved; the fast runs on as it was.
now 2025-03-10T11:00:00
frames 1
disk full on
tap btnEncerrar
wait 0.3
tap btnConfirmarEncerrar
wait 0.3
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect field Jejuando /value true
expect hub /Jejuando true
expect record /Jejum.dat /Termino "2025-03-11T00:00:00.0000000"
expect notifications /pending/0/fireTime "2025-03-11T00:00:00.0000000"
tap btnIniciar
wait 0.3
tap btnConfirmarRecomeco
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect field TempoParaEncerrar /value "2025-03-11T00:00:00.0000000"
expect record /Jejum.dat /totalJejum 1
expect notifications /pending/0/fireTime "2025-03-11T00:00:00.0000000"
expect notifications /pending/1 null
# Room again: the end is saved with the three hours fasted.
disk full off
wait 0.3
tap btnEncerrar
wait 0.3
tap btnConfirmarEncerrar
wait 0.3
expect field Jejuando /value false
expect record /Jejum.dat /horas 3
expect record /Jejum.dat /totalHoras 3
expect notifications /pending []
