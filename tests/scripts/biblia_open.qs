# Other screens open the reader at their passage: the story at the verse of the day, the reading plan at its
# passage's chapter. The reader scrolls to the verse and marks it for a moment, and its back control returns
# to the screen it came from (the plan with the same passage open).
now 2025-03-10T08:30:00
start
wait 4.25
expect hub /Livro 19
expect hub /Capitulo 139
expect hub /Verse 24
call AbrirStory
wait 1
expect get btnAbrirBiblia /active true
tap btnAbrirBiblia
wait 1.1
expect scene /scene "Biblia"
expect problems /problems []
expect anim Abas /ints/Aba 2
expect get TituloTxt /text "Salmos 139"
expect field destaque /value 24
expect field volta /value "Promessas"
# The last verse of the psalm is as far down as the chapter scrolls.
expect field versiculoNoTopo /value 19
wait 3
expect field destaque /value 0
tap btnVoltar
wait 1.1
expect scene /scene "Promessas"
# The advice card has no passage to open.
call Trocar true
expect get btnAbrirBiblia /active false
call Voltar
wait 1.1
expect scene /scene "Home"

call CarregaCena "Leitura"
wait 1.1
tap parent/7
expect get ReffTxt /text "Gênesis 18:1-15"
tap btnAbrirBiblia
wait 1.1
expect scene /scene "Biblia"
expect get TituloTxt /text "Génesis 18"
expect field destaque /value 1
expect field versiculoNoTopo /value 1
# Within the reader the user may go anywhere; back still returns to the plan.
tap btnProximo
expect get TituloTxt /text "Génesis 19"
tap btnVoltar
wait 1.1
expect scene /scene "Leitura"
expect anim Abas /ints/Aba 1
expect field idTexto /value 7
expect get ReffTxt /text "Gênesis 18:1-15"
expect get parentVerses /children 15
call Voltar
expect anim Abas /ints/Aba 0
