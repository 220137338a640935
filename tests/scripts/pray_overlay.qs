# The quiet overlay: up 20 s after the start or after the last touch of the first finger, lifted by such a touch;
# a second finger does nothing. After the session a touch lifts it for good.
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 3.25
call SelectMusic @Tracks/0
wait 19.875
expect anim BlockScreen /bools/Block false
frames 1
expect anim BlockScreen /bools/Block true
wait 1
expect get BlockScreen /active true
touch began 540 900 1
expect anim BlockScreen /bools/Block true
touch began 540 900
expect anim BlockScreen /bools/Block false
# A touch that rests on the screen keeps it away; 20 s after the finger leaves it comes back.
hold 5 540 900
touch ended 540 900
wait 19.9375
expect anim BlockScreen /bools/Block false
frames 1
expect anim BlockScreen /bools/Block true
touch began 200 300
wait 10
call Finish
wait 9.875
expect anim BlockScreen /bools/Block false
frames 1
expect anim BlockScreen /bools/Block true
touch began 200 300
expect anim BlockScreen /bools/Block false
wait 60
expect anim BlockScreen /bools/Block false
