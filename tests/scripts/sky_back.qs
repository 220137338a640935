# Back fades the ambient sound from full volume to silence in 1 s (one volume step per frame), then, with
# transitions on, plays the outgoing transition and loads Home 0.5 s later. The display keeps its never-sleep
# setting. With transitions off Home loads in the frame the sound reaches silence, and only the long fade's
# bools are set when the sky opens.
fps 16
start
wait 4.25
tap ToolCeu
wait 3.5
expect scene /scene "Ceu"
audio
tap btnVoltar
expect field Finalizar /value true
expect audio /events [{"clip":"Sons/Ambient/0","op":"volume","player":"Fundo","t":7.9375,"value":0.9375}]
wait 0.5
expect audio /events/7/value 0.4375
frames 6
expect audio /events/5/value 0.0625
expect field Finalizar /value true
expect anim Transition /bools/FadeIn false
frames 1
expect audio /events [{"clip":"Sons/Ambient/0","op":"volume","player":"Fundo","t":8.875,"value":0.0}]
expect field Finalizar /value false
expect anim Transition /bools/FadeIn true
expect anim Transition /bools/Default false
# A second back while leaving changes nothing.
call Voltar
expect field Finalizar /value false
expect audio /events []
wait 0.375
expect scene /scene "Ceu"
frames 1
expect scene /scene "Home"
expect system /sleep "never"

# Transitions off.
call SetTransition
call CarregaCena "Ceu"
expect scene /scene "Ceu"
expect anim Fade /bools/In false
expect anim Fade /bools/Out false
expect anim Transition /bools {"Default":false,"FadeIn":false}
audio
call Voltar
wait 0.875
expect scene /scene "Ceu"
expect audio /events/14/value 0.0625
frames 1
expect scene /scene "Home"
