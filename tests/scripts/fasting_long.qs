# A 30-hour fast just started: days are not shown, the border is full. It ends while the app is away.
now 2025-03-10T06:00:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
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
call Add true
call Add true
call Add true
call Add true
now 2025-03-10T06:00:00
call IniciarJejum
expect get Timer /text "05:59:59"
expect get Border /fill 1
expect field Jejuando /value true
away 108000
frames 1
expect field Jejuando /value false
expect hub /Jejuando false
expect anim ScreenAnim /bools/Inicio false
# The border refills from empty within 2 seconds.
wait 1
expect get Border /fill 0.5083
wait 2
expect get Border /fill 1
