# What the reader keeps between sessions: the text size chosen (three sizes), and the place last read, which
# the next visit opens again (the verse at the top where the user stopped) and offers on the book list.
start
wait 4.25
call CarregaCena "Biblia"
wait 1.1
expect field tamanho /value 1
expect get VersoPrefab /fontSize 46
call Abrir 43 3 16
wait 0.2
expect field versiculoNoTopo /value 16
tap btnTamanho
expect anim painelTamanho /bools/Open true
tap opcoesTamanho/2
expect anim painelTamanho /bools/Open false
expect field tamanho /value 2
expect get parentVersos/0 /fontSize 58
expect get parentVersos/0/VersoNumero /fontSize 36
expect settings /Biblia.TamanhoTexto/value 2
expect get ToastText /text "Texto grande"
# The verse at the top stays there in the new size.
wait 0.2
expect field versiculoNoTopo /value 16
tap btnVoltar
tap btnVoltar
wait 1.1
expect scene /scene "Home"
expect settings /Biblia.Lugar/value "43:3:16"

restart
wait 4.25
call CarregaCena "Biblia"
wait 1.1
expect anim Abas /ints/Aba 2
expect get TituloTxt /text "Juan 3"
expect field tamanho /value 2
expect get parentVersos/0 /fontSize 58
expect field destaque /value 0
wait 0.2
expect field versiculoNoTopo /value 16
# A step back offers the same place on the book list.
tap btnVoltar
expect anim Abas /ints/Aba 0
expect get ContinuarCard /active true
expect get ContinuarTxt /text "Juan 3"
tap parentAntigo/18
tap parentCapitulos/118
expect get TituloTxt /text "Salmos 119"
expect get parentVersos /children 176
# The smallest size, and Escape's way out of the sizes (the panel's own close control).
tap btnTamanho
tap btnVoltarTamanho
expect anim painelTamanho /bools/Open false
expect field tamanho /value 2
wait 0.3
tap btnTamanho
tap opcoesTamanho/0
expect get parentVersos/175 /fontSize 38
expect settings /Biblia.TamanhoTexto/value 0
expect settings /Biblia.Lugar/value "19:119:1"
