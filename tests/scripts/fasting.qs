# A 16-hour fast at 20:15, its notifications, the countdown, and the Home shortcut while it runs.
now 2025-03-10T20:15:00
start
wait 3.6
expect get btnJejum /active false
call CarregaCena "AlertaJejum"
wait 0.6
expect scene /scene "AlertaJejum"
expect field hour /value 16
expect anim ScreenAnim /bools/Jejuando false
now 2025-03-10T20:15:00
call IniciarJejum
expect get InicioTxt /text "20:15"
expect get TerminoTxt /text "11/03 12:15"
expect anim ScreenAnim /bools/Jejuando true
expect hub /Jejuando true
expect notifications /pending/0/title "Jejum Iniciado!"
expect notifications /pending/0/text "Serão 16 horas de consagração."
expect notifications /pending/0/smallIcon "icon_0"
expect notifications /pending/0/largeIcon "icon_1"
expect notifications /pending/1/title "Jejum Encerrado!"
expect notifications /pending/1/text "É hora de entregar o seu jejum"
expect notifications /pending/0/fireTime "2025-03-10T20:15:05.0000000"
expect notifications /pending/1/fireTime "2025-03-11T12:15:00.0000000"
expect notifications /channels/0/id "default_channel"
expect notifications /channels/0/importance 3
expect record /Jejum.dat /horas 16
expect record /Jejum.dat /totalJejum 1
expect record /Jejum.dat /totalHoras 16
wait 6
expect notifications /shown/0/title "Jejum Iniciado!"
expect get Timer /text "15:59:53"
call Voltar
wait 0.6
expect scene /scene "Home"
expect get btnJejum /active true
# The shortcut tells the time left, in one line, and follows the clock.
expect get JejumTxt /text "Jejum em andamento"
expect get JejumFalta /text "faltam 16h"
now 2025-03-11T09:55:30
wait 0.1
expect get JejumFalta /text "faltam 2h 20min"
