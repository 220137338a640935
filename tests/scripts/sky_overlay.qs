# The sky opened from Home with transitions on: Home's long fade for 2 s, then the screen lifts its night veil,
# starts the looping ambient sound and keeps the display awake. Left alone, the overlay comes up 75 s after the
# screen opened and goes down 15 s later, then stays down.
fps 16
start
wait 4.25
tap ToolCeu
expect anim Fade /bools/In true
expect scene /scene "Home"
wait 1.875
expect scene /scene "Home"
frames 1
expect scene /scene "Ceu"
expect anim Fade /bools/In false
expect anim Fade /bools/Out true
expect system /sleep "never"
expect audio /events [{"clip":"Sons/Ambient/0","op":"clip","player":"Fundo","t":6.3125,"value":null},{"clip":"Sons/Ambient/0","op":"volume","player":"Fundo","t":6.3125,"value":1.0},{"clip":"Sons/Ambient/0","op":"play","player":"Fundo","t":6.3125,"value":null}]
expect anim Block /bools/On false
expect get Block /active false
# Opened at 6.25 s: up at 81.25 s, down at 96.25 s.
wait 74.9375
expect anim Block /bools/On false
frames 1
expect anim Block /bools/On true
wait 1.5
expect get Block /visible true
wait 13.4375
expect anim Block /bools/On true
frames 1
expect anim Block /bools/On false
wait 60
expect anim Block /bools/On false
expect get Block /active false
expect scene /scene "Ceu"
expect system /sleep "never"
expect audio /events []
