# The voice switch. Off for a whole exercise of two breaths: the same words at the same times, and no clip at
# all. Switched off during a cue: the player is muted at once and the hold brings no cue; switched on again,
# the cues come back from the next phase on.
fps 16
start
wait 4.25
tap ToolBreathe
wait 1.25
call Add false
call Add false
call Add false
expect get CountTxt /text "2"
expect get VezesTxt /text "Vezes"
audio
tap btnSound
expect field Som /value false
expect audio /events [{"clip":null,"op":"mute","player":"Voz","t":5.8125,"value":null}]

call Iniciar
wait 1.9375
expect get VisorTxt /text "Inspire"
wait 6
expect get VisorTxt /text "Expire"
wait 6
expect get VisorTxt /text "Inspire"
expect get RoundTxt /text "2 / 2"
wait 6
expect get VisorTxt /text "Expire"
expect field round /value 2
wait 5.9375
expect field Respirando /value true
frames 1
expect get VisorTxt /text "Concluído"
expect field Respirando /value false
expect audio /events []

tap btnSound
expect field Som /value true
expect get btnSound/0 /color [1.0,1.0,1.0,1.0]
expect audio /events [{"clip":null,"op":"unmute","player":"Voz","t":31.875,"value":null}]
call Iniciar
# Started again, the circle waits for the first breath as it did when the screen opened.
expect get VisorTxt /text "Pronto"
wait 1.9375
expect audio /events/3 {"clip":"Sons/Respiracao/inspire/0","op":"play","player":"Voz","t":33.9375,"value":null}
wait 1
tap btnSound
expect audio /events [{"clip":"Sons/Respiracao/inspire/0","op":"mute","player":"Voz","t":34.9375,"value":null}]
wait 3
expect audio /events []
tap btnSound
expect audio /events [{"clip":"Sons/Respiracao/inspire/0","op":"unmute","player":"Voz","t":38.0,"value":null}]
wait 1.875
expect get VisorTxt /text "Expire"
expect audio /events [{"clip":"Sons/Respiracao/expire/0","op":"clip","player":"Voz","t":39.9375,"value":null},{"clip":"Sons/Respiracao/expire/0","op":"play","player":"Voz","t":39.9375,"value":null}]
