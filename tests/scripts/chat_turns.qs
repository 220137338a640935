# The chat's turns and timing: the greeting after 2 s of overlay and 0.05 s of typing per character, the user's
# reply at once, the answer and a follow-up, the goodbye that sends Tobiel away, and the call that brings him
# back. 64 frames a second make every wait a whole number of frames.
now 2025-01-01T08:30:00
fps 64
start
wait 3.6
call SetTransition
call CarregaCena "Chat"
expect scene /scene "Chat"
# Opening: the overlay is up at once, the typing indicator comes after 2 s.
expect anim Block /bools/block true
expect get BlockText /text "Por favor, aguarde..."
expect get Status /text "Online"
expect field ChatMe /value false
expect get StartObj /active false
frames 127
expect get Digitando /active false
frames 1
expect get Digitando /active true
expect get parentChat /children 2
# The greeting drawn here has 93 characters: 4.65 s of typing (297.6 frames).
frames 297
expect get parentChat /children 2
frames 1
expect get parentChat /children 3
expect get Assistente0/0/0 /text "Paz do Senhor! Sou o Tobiel e \nestou aqui para conversar e \nlembrar você das promessas de \nDeus. "
expect get Assistente0/0/1 /text "08:30"
expect anim Block /bools/block false
expect get Digitando /active false
expect get StartObj /active true
expect get StartObj/0/0 /text "1 de janeiro de 2025"
expect field ChatMe /value true
expect field indexChat /value 0
# The user's reply (once the overlay has faded) is posted at once; then it is the assistant's turn.
wait 0.3
tap 1
expect get Me1/0/0 /text "Preciso de um conselho. "
expect field idResposta /value 1
expect field ChatMe /value false
expect anim Block /bools/block true
# A reply during the assistant's turn posts nothing.
log
call Falar @2
expect log /lines/0 "Espere sua vez"
expect field idResposta /value 1
expect get parentChat /children 4
# The advice and a follow-up, each typed, then the user's turn again.
wait 14
expect get parentChat /children 6
expect get Assistente2 /active true
expect get Assistente3 /active true
expect field ChatMe /value true
expect field indexChat /value 0
expect anim Block /bools/block false
# Goodbye: the answer, then away; the ":)" is not posted.
wait 0.3
tap 3
wait 8
expect get parentChat /children 8
expect get Me4/0/0 /text "Obrigado, até logo! "
expect get Assistente5 /active true
expect field status_Ausente /value true
expect get Status /text "Ausente"
expect get circleStatus /color [0.62745,0.62745,0.65882,1]
expect anim Block /bools/block true
expect get Atencao /active true
expect field ChatMe /value false
# Away: a reply posts nothing.
log
call Falar @0
expect log /lines/0 "Espere sua vez"
expect get parentChat /children 8
# The call for attention: the notice, a vibration, the sound, one return message and the user's turn.
system
audio
tap Atencao
expect get Aviso6/0/0 /text "Você chamou a atenção de Tobiel"
expect system /vibrations 1
expect audio /events/0/op "play"
expect get Atencao /active false
expect get Status /text "Online"
expect get circleStatus /color [0.29804,0.68627,0.31373,1]
expect field status_Ausente /value false
expect field indexChat /value 1
wait 7
expect get parentChat /children 10
expect get Assistente7 /active true
expect field ChatMe /value true
expect field indexChat /value 0
expect anim Block /bools/block false
call Voltar
expect scene /scene "Home"
