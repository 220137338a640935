# One breath with the voice on, counted from the start: inhale at 2 s, hold at 6 s (the word reads
# "Segure"), exhale at 8 s, end at 14 s (the circle at rest reads "Concluído"), each with its cue; nothing
# follows. The display never sleeps while the
# screen is open; back sets 15 s and loads Home 0.5 s later.
fps 16
start
wait 4.25
tap ToolBreathe
expect anim Transition /bools/FadeIn true
wait 1.25
expect scene /scene "Breathe"
expect anim Transition /bools {"Default":false,"FadeIn":false}
expect system /sleep "never"
expect get CountTxt /text "5"
expect get VezesTxt /text "Vezes"
call Add false
call Add false
call Add false
call Add false
expect get CountTxt /text "1"
expect get VezesTxt /text "Vez"
expect field count /value 1
audio

call Iniciar
expect field Respirando /value true
expect field round /value 0
expect anim ScreenAnim /bools/On true
expect audio /events [{"clip":"Sons/Respiracao/iniciada/0","op":"clip","player":"Voz","t":5.875,"value":null},{"clip":"Sons/Respiracao/iniciada/0","op":"play","player":"Voz","t":5.875,"value":null}]
wait 1.875
expect get VisorTxt /text "Pronto"
frames 1
expect get VisorTxt /text "Inspire"
expect get RoundTxt /text "1 / 1"
expect audio /events [{"clip":"Sons/Respiracao/inspire/0","op":"clip","player":"Voz","t":7.875,"value":null},{"clip":"Sons/Respiracao/inspire/0","op":"play","player":"Voz","t":7.875,"value":null}]
wait 3.9375
expect audio /events []
frames 1
expect audio /events [{"clip":"Sons/Respiracao/segure/0","op":"clip","player":"Voz","t":11.875,"value":null},{"clip":"Sons/Respiracao/segure/0","op":"play","player":"Voz","t":11.875,"value":null}]
expect get VisorTxt /text "Segure"
wait 1.9375
expect field round /value 0
frames 1
expect get VisorTxt /text "Expire"
expect field round /value 1
expect audio /events [{"clip":"Sons/Respiracao/expire/0","op":"clip","player":"Voz","t":13.875,"value":null},{"clip":"Sons/Respiracao/expire/0","op":"play","player":"Voz","t":13.875,"value":null}]
wait 5.9375
expect get VisorTxt /text "Expire"
expect field Respirando /value true
frames 1
expect get VisorTxt /text "Concluído"
expect field Respirando /value false
expect anim ScreenAnim /bools/On false
expect audio /events [{"clip":"Sons/Respiracao/finalizada/0","op":"clip","player":"Voz","t":19.875,"value":null},{"clip":"Sons/Respiracao/finalizada/0","op":"play","player":"Voz","t":19.875,"value":null}]
wait 30
expect audio /events []
expect get VisorTxt /text "Concluído"
expect field round /value 1

call Voltar
expect system /sleep 15
expect anim Transition /bools/FadeIn true
expect anim Transition /bools/Default false
wait 0.375
expect scene /scene "Breathe"
frames 1
expect scene /scene "Home"

# Transitions off: back loads Home in the same frame and the transition is never touched.
call SetTransition
call CarregaCena "Breathe"
expect scene /scene "Breathe"
expect system /sleep "never"
call Voltar
expect scene /scene "Home"
expect system /sleep 15
