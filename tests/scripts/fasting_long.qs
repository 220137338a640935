# A 30-hour fast just started: the countdown shows the whole hours left, the end shows its date, the border
# is full. It ends while the app is away, and the screen says so.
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
expect get Timer /text "29:59:59"
expect get InicioTxt /text "06:00"
expect get TerminoTxt /text "11/03 12:00"
expect get Border /fill 1
expect field Jejuando /value true
away 108000
frames 1
expect field Jejuando /value false
expect hub /Jejuando false
expect anim ScreenAnim /bools/Inicio false
expect get StatusConcluido /text "Jejum concluído às 12:00"
expect get StatusConcluido /active true
expect get StatusEscolha /active false
expect get Timer /text "30:00:00"
# With no fast running the ring stands empty.
wait 1
expect get Border /fill 0
wait 2
expect get Border /fill 0
