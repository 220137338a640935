# The voice of a whole session with voice guidance on: the welcome 1 s after the sanctuary opens, the opening
# clip when the track is chosen, prompts 1 to 7 at 30 ... 210 s in the drawn order, the closing clip at 240 s,
# then silence until the end; finishing plays the ending clip and turns the guidance off for the visit.
# 16 frames a second keep every frame time exact.
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 2
expect scene /scene "Santuario"
expect problems /problems []
expect anim PainelSetup /bools/Open true
expect anim Fade /bools/In false
expect anim Fade /bools/Out true
expect system /sleep "never"
expect get btnFinish /interactable false
# Ten distinct prompt numbers out of the twelve clips (the simulated generator is seeded).
expect field idAudio /value [5,11,8,0,1,3,2,4,6,10]
wait 0.875
expect audio /events []
frames 1
expect audio /events/1 {"clip":"Sons/Pray/intro/0","op":"play","player":"Voz","t":6.5625,"value":null}

# The track starts the session: the opening clip at once, the background at full volume.
call SelectMusic @Tracks/3
expect anim PainelSetup /bools/Open false
expect anim Waves /bools/On true
expect field Orando /value true
expect get btnFinish /interactable true
expect get btnFinish /color [0.7607843,0.3294118,0.4156863,1]
expect get btnFinish/0 /sprite "icon:stop"
expect audio /events [{"clip":"Trilhas/3","op":"clip","player":"Fundo","t":6.5625,"value":null},{"clip":"Sons/Pray/inicio/0","op":"clip","player":"Voz","t":6.5625,"value":null},{"clip":"Sons/Pray/inicio/0","op":"play","player":"Voz","t":6.5625,"value":null},{"clip":"Trilhas/3","op":"volume","player":"Fundo","t":6.5625,"value":1},{"clip":"Trilhas/3","op":"play","player":"Fundo","t":6.5625,"value":null}]

# Prompt k is due 30 k seconds after the start: nothing a frame before, the clip on the frame itself.
wait 29.875
expect audio /events []
frames 1
expect audio /events/1 {"clip":"Sons/Pray/Audios/5","op":"play","player":"Voz","t":36.5625,"value":null}
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1/clip "Sons/Pray/Audios/11"
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1/clip "Sons/Pray/Audios/8"
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1/clip "Sons/Pray/Audios/0"
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1/clip "Sons/Pray/Audios/1"
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1/clip "Sons/Pray/Audios/3"
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1 {"clip":"Sons/Pray/Audios/2","op":"play","player":"Voz","t":216.5625,"value":null}
expect field idFala /value 7
# 240 s: the end of the sequence, then nothing more.
wait 29.9375
expect audio /events []
frames 1
expect audio /events/1 {"clip":"Sons/Pray/noSequence/1","op":"play","player":"Voz","t":246.5625,"value":null}
wait 120
expect audio /events []
expect get TimerTxt /text "06:00"

# The end: the ending clip, the background fades out over 3 s and stops, and the guidance stays off.
call Finish
expect field Voice /value false
expect field Orando /value false
expect field Finalizar /value true
expect anim Waves /bools/On false
expect get VoiceTxt /text "Ativada"
expect get btnFinish /interactable false
expect get btnFinish /color [0.3058824,0.5529412,0.4156863,1]
expect get btnFinish/0 /sprite "icon:check"
# The panel tells the session's end; no toast says it again.
expect anim PainelResumo /bools/Open true
expect audio /events/1 {"clip":"Sons/Pray/fim/1","op":"play","player":"Voz","t":366.5625,"value":null}
wait 1.4375
expect field Finalizar /value true
wait 1.5
expect field Finalizar /value false
expect audio /events/47 {"clip":"Trilhas/3","op":"stop","player":"Fundo","t":369.5625,"value":null}
expect record /Oracao.dat /total 1
expect record /Oracao.dat /horas 3600000000
