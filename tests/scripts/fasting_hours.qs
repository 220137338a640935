# Choosing the hours: 1 to 99, "Hora" only at 1; a 1-hour fast's start text.
now 2025-03-10T08:00:00
start
wait 3.6
call SetTransition
call CarregaCena "AlertaJejum"
expect scene /scene "AlertaJejum"
call Add true
expect get HorasTxt /text "17"
expect get InfoHour /text "Horas"
# Up to 99 and no further.
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
call Add true
expect field hour /value 99
call Add true
expect field hour /value 99
expect get HorasTxt /text "99"
# Down to 1 and no further.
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
call Add false
expect field hour /value 1
expect get InfoHour /text "Hora"
call Add false
expect field hour /value 1
now 2025-03-10T08:00:00
call IniciarJejum
expect notifications /pending/0/text "1 hora de consagração"
expect get TerminoTxt /text "09:00"
