# Line wrapping of the bubbles: words are cut at single spaces and every word is followed by a space; a line
# breaks before the word that takes it past 30 characters (the word's length plus its space), counted in
# characters, not bytes. Each case is posted as the user's message in a turn of its own.
start
wait 3.6
call SetTransition
call CarregaCena "Chat"
wait 7
expect field ChatMe /value true
# 35 characters of short words: the 7th word takes the count to 35 and opens the second line.
call NewChat "aaaa bbbb cccc dddd eeee ffff gggg"
expect get Me1/0/0 /text "aaaa bbbb cccc dddd eeee ffff \ngggg "
expect field count /value 5
wait 14
expect field ChatMe /value true
# Accented letters are one character each: the same break.
call NewChat "ação ação ação ação ação ação ação"
expect get Me4/0/0 /text "ação ação ação ação ação ação \nação "
wait 14
expect field ChatMe /value true
# A first word of 30 characters starts the text with a line break (and fills that line); two spaces make an
# empty word. A line of exactly 30 keeps its words; the next word breaks.
call NewChat "abcdefghijklmnopqrstuvwxyzABCD fim  ok"
expect get Me7/0/0 /text "\nabcdefghijklmnopqrstuvwxyzABCD \nfim  ok "
wait 14
expect field ChatMe /value true
call NewChat "aaaaaaaaa bbbbbbbbb ccccccccc d"
expect get Me10/0/0 /text "aaaaaaaaa bbbbbbbbb ccccccccc \nd "
