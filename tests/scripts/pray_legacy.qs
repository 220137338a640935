# The prayer totals an earlier version kept in the stored settings: read once, at the first save, added to the
# record and deleted with their three companion keys. Other keys stay.
fps 16
setting int QtdOracoes 12
setting float MinutoOração 90
setting int Hora 7
setting int Minuto 30
setting string UltimaOracao "2019-05-01"
setting int countName 2
start
wait 3.5
call CarregaCena "Santuario"
wait 2
expect get RecordTxt /text "-"
expect field totalPrayers /value 0
call SelectMusic @Tracks/2
wait 599.9375
expect settings /QtdOracoes/value 12
call Finish
expect get RecordTxt /text "10 min"
expect record /Oracao.dat /total 13
expect record /Oracao.dat /horas 60000000000
expect record /Oracao.dat /record 6000000000
expect settings "" {"countName":{"type":"int","value":2}}
expect field totalPrayers /value 13
