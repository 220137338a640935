# Voice guidance switched off before a prompt falls due: that prompt and every later one are lost for the visit,
# even with the voice on again; the ending clip follows the switch at the moment the session ends. With the
# voice off from the start there is no opening, prompt or ending clip, and the welcome still plays.
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 2
expect scene /scene "Santuario"
wait 1
expect audio /events/1/clip "Sons/Pray/intro/0"
call SelectMusic @Tracks/1
expect audio /events/2/clip "Sons/Pray/inicio/0"
wait 30
expect audio /events/1/clip "Sons/Pray/Audios/5"
# 45 s: off; the prompt due at 60 s finds it off.
wait 15
call Sound
expect field Voice /value false
expect anim sliderVoz /bools/On false
expect get VoiceTxt /text "Desativada"
expect get VoiceIcon /sprite "icon:voice_over_off"
expect get toastAnim/0 /text "Voz"
expect get toastAnim/1 /text "Desativada"
wait 20
call Sound
expect field Voice /value true
expect get VoiceTxt /text "Ativada"
expect get toastAnim/1 /text "Ativada"
expect audio /events []
wait 240
expect audio /events []
expect field idFala /value 1
# The switch is on when the session ends: the ending clip plays.
call Finish
expect audio /events/1/clip "Sons/Pray/fim/1"

# Another visit, the voice off before the track is chosen.
call Voltar
wait 0.5
expect scene /scene "Home"
call CarregaCena "Santuario"
wait 2
expect scene /scene "Santuario"
expect field Voice /value true
call Sound
expect field Voice /value false
# (the first visit's fade-out, cut short by the scene change)
expect audio /events/0/op "volume"
wait 1
expect audio /events/1/clip "Sons/Pray/intro/0"
call NoSound
expect audio /events [{"clip":null,"op":"mute","player":"Fundo","t":315.5625,"value":null},{"clip":null,"op":"volume","player":"Fundo","t":315.5625,"value":1},{"clip":null,"op":"play","player":"Fundo","t":315.5625,"value":null}]
expect anim Waves /bools/On false
# No music, no waves, whatever the volume.
call Volume false
expect anim Waves /bools/On false
expect audio /events/0/value 0.9
wait 300
expect audio /events []
call Finish
expect audio /events/0/player "Fundo"
expect record /Oracao.dat /total 2
