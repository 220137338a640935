# A tap lands on the entry the finger went down on. Forty notes, the list's rows made for the first twelve;
# the finger goes down on note 7 (its row half in view at the bottom), a search hides notes 2 to 7 meanwhile,
# and that row is recycled for note 13, which now lies under the finger: the short drag that ends there opens
# nothing. Without a change under it, the same touch opens the note it began on.
now 2025-03-10T20:15:00
put /Notas.dat data/notas_40.json
start
wait 3.6
call CarregaCena "Diario"
wait 3
touch began 292 1850
wait 0.05
type Search "Nota"
touch moved 292 1855
wait 0.05
touch ended 292 1855
wait 0.1
expect anim Abas /ints/Aba 0
expect field idNota /value 0
type Search ""
wait 0.1
touch began 292 1850
wait 0.05
touch moved 292 1855
wait 0.05
touch ended 292 1855
wait 0.1
expect anim Abas /ints/Aba 1
expect field idNota /value 6
