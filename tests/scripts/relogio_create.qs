# A 6-hour prayer clock created on 10 March: the wizard, an edited purpose, the reminders of 11 March (the
# running fast keeps its own reminders) and the waiting panel.
now 2025-03-10T20:15:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
call IniciarJejum
expect notifications /pending/1/title "Jejum Encerrado!"
call Voltar
log
tap ToolRelogio
expect scene /scene "PropositoRelogio"
expect problems /problems []
expect log /lines/0 "Nenhum iniciado"
expect anim painelCriar /bools/On true
expect get TitleTop /text "Modelo"
expect field lista /value/Proposito/intervalo 6
expect field lista /value/Proposito/data "2025-03-11T00:00:00.0000000"
expect field lista /value/Proposito/check [false,false,false,false]
expect hub /Relogio false
# Back on the first tab would leave; forward goes to the purposes.
tap btnProximoModelo
expect anim Abas /ints/idAba 1
expect get TitleTop /text "Orações"
expect get parentMotivos/0/0/0 /text "0h"
expect get parentMotivos/1/0/0 /text "6h"
expect get parentMotivos/2/0/0 /text "12h"
expect get parentMotivos/3/0/0 /text "18h"
expect get parentMotivos/3 /active true
expect get parentMotivos/4 /active false
expect get parentMotivos/1/0/1 /interactable false
tap parentMotivos/1/1
expect get parentMotivos/1/0/1 /interactable true
expect get parentMotivos/1/0/1 /focused true
type parentMotivos/1/0/1 "Minha família"
expect field lista /value/Proposito/nomes/1 "Minha família"
tap btnProximoOracoes
expect anim Abas /ints/idAba 2
expect get TitleTop /text "Iniciar"
expect get textoUltimaAba /text "Seu Relógio de Oração começará amanhã (11/03) a partir da meia-noite."
# Back from the last tab goes one tab back, and forward again.
tap btnVoltarIniciar
expect anim Abas /ints/idAba 1
tap btnProximoOracoes
tap btnIniciar
expect notifications /cancelAll 0
expect notifications /pending/1/title "Jejum Encerrado!"
expect notifications /pending/1/tag "jejum"
expect notifications /pending/2/title "Relógio de Oração"
expect notifications /pending/2/text "Meia-noite"
expect notifications /pending/2/fireTime "2025-03-11T00:00:00.0000000"
expect notifications /pending/3/text "6h"
expect notifications /pending/3/fireTime "2025-03-11T06:00:00.0000000"
expect notifications /pending/4/text "Meio-dia"
expect notifications /pending/4/fireTime "2025-03-11T12:00:00.0000000"
expect notifications /pending/5/text "18h"
expect notifications /pending/5/fireTime "2025-03-11T18:00:00.0000000"
expect notifications /pending/5/smallIcon "icon_0"
expect notifications /pending/5/largeIcon "icon_1"
expect notifications /channels/0/id "default_channel"
expect record /relogio.dat /Proposito/intervalo 6
expect record /relogio.dat /Proposito/data "2025-03-11T00:00:00.0000000"
expect record /relogio.dat /Proposito/nomes/1 "Minha família"
expect record /relogio.dat /Proposito/check [false,false,false,false]
# Waiting for its day: every slot unmarked, the gauge empty, the next hour 0h, the waiting panel open.
expect anim painelCriar /bools/On false
expect anim PainelAcabou /bools/Open true
expect get TextPainelAcabou /text "Seu <b>relógio de oração</b> iniciará em 11/03 à meia-noite"
expect get Radial /fill 0
expect get HoraRelogioTxt /text "0h"
expect get parentBoxes/1/1/0/1/1 /text "Minha família"
expect get parentBoxes/1/1/0/0 /active false
expect hub /Relogio false
# Looking at the clock is the panel's main button; a tap on a slot before the clock's day says why nothing
# can be marked yet.
wait 0.4
tap btnFecharAcabou
wait 0.3
tap parentBoxes/1/1/0
expect get ToastTitle /text "Ainda não"
expect get ToastText /text "Seu relógio começa em 11/03 à meia-noite"
expect anim PainelOrar /bools/Open false
