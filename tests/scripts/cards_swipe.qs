# Swipe cards: a touch on the card arms a swipe; a left swipe past 20 px (and wider than it is tall) shows the
# next card while the finger still moves; anything shorter, steeper or to the right changes no card.
start
wait 3.6
call SetTransition
call CarregaCena "Cards"
expect scene /scene "Cards"
expect field idCard /value 0
expect anim CardsAnim /ints/Card 0
log
# Not armed: a long swipe that did not begin on the card is ignored.
touch began 60 1880
touch moved 10 1880
touch ended 10 1880
expect field Tocou /value false
expect field idCard /value 0
# Armed by the touch on the card; 15 px and exactly 20 px are too short, and the card stays armed.
touch began 540 900
expect field Tocou /value true
touch moved 525 900
expect field idCard /value 0
touch moved 520 900
expect field idCard /value 0
touch ended 520 900
expect field idCard /value 0
expect field Tocou /value true
# Steeper than wide, however long (|dy| > |dx|, then |dy| = |dx|): nothing.
touch began 540 900
touch moved 440 1010
expect field idCard /value 0
touch moved 440 1000
expect field idCard /value 0
touch ended 440 1000
expect field idCard /value 0
# 25 px left with 10 px down: the next card, during the movement; the swipe disarms.
touch began 540 900
touch moved 515 910
expect field idCard /value 1
expect anim CardsAnim /ints/Card 1
expect get Card1 /active true
expect field Tocou /value false
expect field fingerUpPos /value [515,910]
# The same finger going on further left moves no second card.
touch moved 300 910
expect field idCard /value 1
touch ended 300 910
expect field idCard /value 1
# A right swipe changes no card; it only logs.
touch began 540 900
touch moved 600 900
expect field idCard /value 1
expect field Tocou /value false
expect log /lines ["Direita"]
touch ended 600 900
# To the last card; there a left swipe changes nothing.
touch began 540 900
touch moved 500 900
touch ended 500 900
expect field idCard /value 2
expect anim CardsAnim /ints/Card 2
touch began 540 900
touch moved 400 900
touch ended 400 900
expect field idCard /value 2
expect anim CardsAnim /ints/Card 2
# Back to the first card, then home at once.
tap btnRever
expect field idCard /value 0
expect anim CardsAnim /ints/Card 0
expect get Card0 /active true
call Voltar
expect scene /scene "Home"
