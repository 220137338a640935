# A prayer clock can start today, at the next whole hour, with the slots left in the day; tomorrow from
# midnight stays the first choice.
now 2025-03-10T14:20:00
start
wait 3.6
call SetTransition
wait 0.5
tap ToolRelogio
expect scene /scene "PropositoRelogio"
expect field lista /value/Proposito/data "2025-03-11T00:00:00.0000000"
expect get HojeTxt /text "Hoje, desde 15h"
tap btnHoje
expect field comecaHoje /value true
expect field lista /value/Proposito/data "2025-03-10T15:00:00.0000000"
expect field lista /value/Proposito/check [false,false]
tap btnProximoModelo
expect get parentMotivos/0/0/0 /text "15h"
expect get parentMotivos/1/0/0 /text "21h"
expect get parentMotivos/2 /active false
tap btnProximoOracoes
expect get textoUltimaAba /text "Seu Relógio de Oração começará hoje (10/03) às 15h."
tap btnIniciar
expect notifications /pending/0/text "15h"
expect notifications /pending/0/fireTime "2025-03-10T15:00:00.0000000"
expect notifications /pending/1/text "21h"
expect notifications /pending/1/fireTime "2025-03-10T21:00:00.0000000"
expect record /relogio.dat /Proposito/data "2025-03-10T15:00:00.0000000"
expect hub /Relogio true
expect get HoraRelogioTxt /text "15h"
# At 15h the first slot is the one to pray.
now 2025-03-10T15:05:00
call Voltar
wait 1
tap ToolRelogio
expect get HoraRelogioTxt /text "15h"
expect get parentBoxes/0/1/0/0 /active true
