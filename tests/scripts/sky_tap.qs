# A tap on the sky raises the overlay for 15 s; a tap on the raised overlay lowers it and cancels its pending
# lowering, so that a later raise gets its whole 15 s. Any tap also cancels the raise due 75 s after opening.
fps 16
start
wait 4.25
tap ToolCeu
wait 3.5
expect scene /scene "Ceu"
tap Night
expect anim Block /bools/On true
wait 2
tap Block
expect anim Block /bools/On false
wait 8
tap Night
expect anim Block /bools/On true
# 15 s from the first raise: the cancelled lowering does not fire.
wait 6
expect anim Block /bools/On true
wait 8.875
expect anim Block /bools/On true
frames 1
expect anim Block /bools/On false
# Nothing more comes up, not even at the 75 s mark.
wait 90
expect anim Block /bools/On false
