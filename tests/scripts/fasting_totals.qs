# Three fasts of 12, 16 and 24 hours, the third started ten seconds into the second: each counts as a fast,
# the second with the hours it ran (none whole).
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
expect record /Jejum.dat /totalHoras 36
expect record /Jejum.dat /horas 24
# The replaced fast's reminders go, the others stay: the screen never cancels everything.
expect notifications /cancelAll 0
