# Statistics with no record file: set-up texts, every achievement pending, only the first heading.
start
wait 3.6
call CarregaCena "Stats"
wait 0.6
expect scene /scene "Stats"
expect get TotalPray /text "0"
expect get TotalHoraPray /text "0 min"
expect get TotalJejumTxt /text "0"
expect get TotalHorasJejumTxt /text "0h"
expect get parentPendente /children 30
expect get parentConcluidos /children 0
expect get Divisor/0 /active true
expect get Divisor/1 /active false
expect get parentPendente/0 /name "00"
expect get parentPendente/29 /name "29"
expect get parentPendente/5/0/0 /text "Primeira oração"
expect get parentPendente/5/0/1 /text "Fazer 1 oração"
expect get parentPendente/6/0/1 /text "Fazer 7 orações"
expect get parentPendente/0/0/1 /text "Orar por 10 minutos no total"
expect get parentPendente/0/0/3/0 /active false
