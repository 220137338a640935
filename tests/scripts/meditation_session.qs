# A meditation on the screen: the clock, pause and resume, another built-in sound while it runs, the blocking
# overlay, the closing fade, back refused and allowed, the display kept awake.
fps 4
start
wait 3.6
call CarregaCena "Meditations"
wait 0.5
expect system /sleep "never"
# Nothing runs yet: back is allowed, play only opens the panel.
expect field Finalizado /value true
call PlayPause
expect anim PainelSetup /bools/Open true

call SelectSound @parentMusics/1
expect anim PainelSetup /bools/Open false
expect field Meditando /value true
expect get IconPlay /sprite "icon:pause"
expect audio /events/1/clip "Trilhas/1"
# The same sound again while it plays: only the panel moves.
call OpenPainel
call SelectSound @parentMusics/1
expect audio /events []
expect anim PainelSetup /bools/Open false
# Another sound: it changes, the clock goes on.
wait 9.5
expect get TimerTxt /text "00:10"
call OpenPainel
call SelectSound @parentMusics/4
expect audio /events/0/clip "Trilhas/4"
expect audio /events []
expect get TimerTxt /text "00:10"

# Back with the panel closed during the meditation: a toast, nothing else.
wait 0.5
tap btnVoltar
expect get toastAnim/0 /text "Sair"
expect get toastAnim/1 /text "Finalize a sessão primeiro"
expect scene /scene "Meditations"

# The overlay: 20 s after the first sound started; a touch of the first finger lifts it and it returns 20 s later.
expect field timeToDisplay /value 11.5
wait 8.25
expect anim BlockScreen /bools/Block false
wait 0.25
expect anim BlockScreen /bools/Block true
expect field telaBloqueada /value true
touch began 540 900
expect anim BlockScreen /bools/Block false
wait 19.5
expect anim BlockScreen /bools/Block false
wait 0.5
expect anim BlockScreen /bools/Block true
# Another finger does not lift it.
touch began 540 900 1
expect anim BlockScreen /bools/Block true

# Pause: the clock stops; resume goes on from the same value. While paused a touch lifts the overlay for good.
call PlayPause
expect get IconPlay /sprite "icon:play_arrow"
expect field Meditando /value false
expect anim BlockScreen /bools/Block true
touch began 540 900
expect anim BlockScreen /bools/Block false
wait 30
expect anim BlockScreen /bools/Block false
expect get TimerTxt /text "00:40"
expect audio /events/0/op "pause"
call PlayPause
expect audio /events/0/op "play"
expect get IconPlay /sprite "icon:pause"
wait 1
expect get TimerTxt /text "00:41"

# The clock from 59:59 to 01:00:00.
wait 3558
expect get TimerTxt /text "59:59"
wait 1
expect get TimerTxt /text "01:00:00"

# The closing fade: full volume to silence in 3 s, then the sound stops.
call FinalizarMeditation
expect field FadeMusic /value true
wait 1.25
expect audio /events/5/value 0.5
wait 1.75
expect field FadeMusic /value false
expect audio /events/6/op "stop"
expect audio /events []
# Finished: play only opens or closes the panel.
call PlayPause
expect anim PainelSetup /bools/Open true
call PlayPause
expect anim PainelSetup /bools/Open false

# A new meditation within the fade of the last one starts at full volume and keeps playing.
call OpenPainel
call SelectSound @parentMusics/0
wait 1
call FinalizarMeditation
wait 1
call OpenPainel
call SelectSound @parentMusics/2
expect field FadeMusic /value false
expect audio /events/9/value 1.0
wait 5
expect audio /events []
expect field Meditando /value true
expect get TimerTxt /text "00:05"

# Back with the panel open drops the running meditation: nothing is saved, the display may sleep again.
call OpenPainel
tap btnVoltar
expect system /sleep 15
wait 0.5
expect scene /scene "Home"
expect record /Meditation.dat /total 2
