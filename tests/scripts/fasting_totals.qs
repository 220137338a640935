# Three fasts of 12, 16 and 24 hours, the third over the second: counted at their start.
now 2025-03-10T06:00:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
call Add false
call Add false
call Add false
call Add false
call IniciarJejum
expect record /Jejum.dat /totalJejum 1
expect record /Jejum.dat /totalHoras 12
away 50000
frames 1
expect anim ScreenAnim /bools/Jejuando false
call Add true
call Add true
call Add true
call Add true
call IniciarJejum
wait 10
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call IniciarJejum
expect record /Jejum.dat /totalJejum 3
expect record /Jejum.dat /totalHoras 52
expect record /Jejum.dat /horas 24
# Every end notification stays: this screen cancels none.
expect notifications /cancelAll 0
