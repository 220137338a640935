# The start button over a running fast asks first; only a confirmed restart replaces the fast. With no fast
# ever started the ring shows the length chosen, not an empty countdown.
now 2025-03-10T08:00:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
frames 1
expect get Timer /text "16:00:00"
expect get TimerPlanned /active true
expect get StatusEscolha /active true
expect get StatusConcluido /active false
call Add false
expect get Timer /text "15:00:00"
tap btnIniciar
expect record /Jejum.dat /totalJejum 1
expect get Timer /text "14:59:59"
wait 1
expect get TimerLeft /active true
call Add true
tap btnIniciar
wait 0.3
expect anim painelRecomecar /bools/Open true
tap btnCancelarRecomeco
wait 0.3
expect anim painelRecomecar /bools/Open false
expect record /Jejum.dat /totalJejum 1
expect record /Jejum.dat /horas 15
tap btnIniciar
wait 0.3
tap btnConfirmarRecomeco
expect anim painelRecomecar /bools/Open false
expect record /Jejum.dat /totalJejum 2
expect record /Jejum.dat /horas 16
