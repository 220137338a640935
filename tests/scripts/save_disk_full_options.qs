# Home's options and the prayer clock on a full disk: the transitions switch and the daily reminder stay as
# they were, a prayer clock that cannot be saved arms no reminder and stays in its wizard; each time the
# toast says why, and once there is room the same tap is saved.
now 2025-03-10T07:00:00
start
wait 4
disk full on
call SetTransition
expect get ToastMsg /text "Não foi possível salvar: o disco está cheio"
expect anim sliderTransition /bools/On true
expect hub /Transition true
expect record /Manager.dat /exists false
call SetAba 1
wait 1
tap OptLembrete
wait 0.5
tap btnLembreteAtivo
expect get ToastMsg /text "Não foi possível salvar: o disco está cheio"
expect settings /LembreteDiario null
expect get LembreteValor /text "Desligado"
expect notifications /pending []
disk full off
tap btnLembreteAtivo
expect settings /LembreteDiario/value 1
expect notifications /pending/0/tag "lembrete"
disk full on
tap btnHoraMais
expect get ToastMsg /text "Não foi possível salvar: o disco está cheio"
expect get HorarioTxt /text "08:00"
expect notifications /pending/0/fireTime "2025-03-10T08:00:00.0000000"
disk full off
call SetTransition
expect anim sliderTransition /bools/On false
expect record /Manager.dat /Transitions false
# The prayer clock's wizard, started on a full disk.
call CarregaCena "PropositoRelogio"
wait 0.5
tap btnProximoModelo
tap btnProximoOracoes
disk full on
tap btnIniciar
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect anim painelCriar /bools/On true
expect record /relogio.dat /exists false
expect notifications /pending/14 null
disk full off
tap btnIniciar
expect record /relogio.dat /Proposito/intervalo 6
expect notifications /pending/14/title "Relógio de Oração"
expect anim painelCriar /bools/On false
