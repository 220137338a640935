# Notes an earlier version kept in the stored settings: slots 0 to the count inclusive, an empty slot skipped,
# an empty title made "[...]", every key deleted, one save and one toast.
now 2025-03-10T20:15:00
setting int countName 2
setting string id[0] "0"
setting string nome[0] ""
setting string pedido[0] "Orar pela cura"
setting string DataNote[0] "01/02/2020"
setting string nome[1] "sem presença"
setting string id[2] "2"
setting string nome[2] "Gratidão"
setting string pedido[2] "Pelo emprego"
setting string DataNote[2] "03/02/2020"
setting string QtdOracoes "fica"
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
expect get ToastAnim/0 /text "Backup"
expect get ToastAnim/1 /text "Notas resgatadas"
expect settings "" {"QtdOracoes":{"type":"string","value":"fica"}}
expect record /Notas.dat /notas/0/titulo "[...]"
expect record /Notas.dat /notas/0/texto "Orar pela cura"
expect record /Notas.dat /notas/0/idColor 0
expect record /Notas.dat /notas/1/titulo "Gratidão"
expect record /Notas.dat /notas/2 null
wait 1.1
expect get parent /children 2
# Gone after one import.
call Voltar
wait 0.6
call CarregaCena "Diario"
wait 0.6
wait 1.1
expect get parent /children 2
expect record /Notas.dat /notas/2 null
# A count of 0 still imports slot 0; the imported note joins those already saved.
setting int countName 0
setting string id[0] "0"
setting string nome[0] "Novo"
call Voltar
wait 0.6
call CarregaCena "Diario"
wait 0.6
expect record /Notas.dat /notas/2/titulo "Novo"
expect settings "" {"QtdOracoes":{"type":"string","value":"fica"}}
wait 1.1
expect get parent /children 3
# A negative count imports nothing and touches no slot, but the count key goes.
setting int countName -1
setting string id[0] "0"
setting string nome[0] "Não vem"
call Voltar
wait 0.6
call CarregaCena "Diario"
wait 0.6
expect record /Notas.dat /notas/3 null
expect settings /countName null
expect settings /nome[0]/value "Não vem"
# A count as large as an int holds: the scan stops at the last slot that has keys, so this opens at once.
setting int countName 2147483647
setting string id[0] "0"
setting string nome[0] "Primeira"
setting string id[7] "7"
setting string nome[7] "Sétima"
setting string DataNote[9] "sem nota"
call Voltar
wait 0.6
call CarregaCena "Diario"
wait 0.6
expect record /Notas.dat /notas/3/titulo "Primeira"
expect record /Notas.dat /notas/4/titulo "Sétima"
expect record /Notas.dat /notas/5 null
expect settings "" {"QtdOracoes":{"type":"string","value":"fica"}}
