# The count of breaths stays within 1 to 99 and is read at each inhale: raising it while breathing lengthens
# the running exercise, lowering it below the breaths already taken ends the exercise at the next inhale
# instead of letting it run on, and a second start while breathing changes nothing.
fps 16
start
wait 4.25
tap ToolBreathe
wait 1.25
expect field count /value 5
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
tap btnMais
expect get CountTxt /text "99"
expect get VezesTxt /text "Vezes"
tap btnMais
expect field count /value 99
expect get CountTxt /text "99"
tap btnMenos
expect get CountTxt /text "98"
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
call Add false
expect get CountTxt /text "1"
expect get VezesTxt /text "Vez"
call Add false
expect field count /value 1
expect get VezesTxt /text "Vez"
call Add true
expect get VezesTxt /text "Vezes"
call Add false

# Count 1, raised to 2 after the first exhale: the inhale at 14 s goes on, the end comes at 26 s.
call Iniciar
wait 8
expect get VisorTxt /text "Expire"
expect field round /value 1
call Add true
wait 5.875
expect get VisorTxt /text "Inspire"
expect field Respirando /value true
expect get RoundTxt /text "2 / 2"
wait 11.9375
expect field Respirando /value true
frames 1
expect field Respirando /value false
expect anim ScreenAnim /bools/On false
expect field round /value 2

# Count 2, lowered to 1 after the second exhale: the next inhale (26 s) ends it.
audio
call Iniciar
expect field round /value 0
wait 20
expect field round /value 2
call Add false
expect field count /value 1
wait 5.8125
expect field Respirando /value true
frames 1
expect field Respirando /value false
expect audio /events/14/clip "Sons/Respiracao/finalizada/0"
wait 20
expect field Respirando /value false
expect audio /events []

# A second start while breathing: no start cue, the timeline of the first start holds.
call Add true
call Add true
call Iniciar
wait 1
audio
call Iniciar
expect audio /events []
expect field round /value 0
wait 0.875
expect get VisorTxt /text "Inspire"
expect audio /events/0/clip "Sons/Respiracao/inspire/0"
wait 6
expect field round /value 1
wait 30
expect field Respirando /value false
expect field round /value 3
