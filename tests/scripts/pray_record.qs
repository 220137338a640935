# The prayer record: a first session of 45 s, then one exactly as long as the record and one shorter. Only a
# strictly longer session replaces the record; every session adds to the totals and the last date. Each
# finished session shows its summary, which calls none of them a new record: the first has nothing to beat.
fps 16
now 2025-03-10T20:15:00
start
wait 3.5
expect log /lines []
call CarregaCena "Santuario"
wait 2
expect scene /scene "Santuario"
expect get RecordTxt /text "-"
expect get UltimaOracaoTxt /text "-"
expect field totalPrayers /value 0
call SelectMusic @Tracks/0
wait 44.9375
expect get TimerTxt /text "00:45"
call Finish
expect get RecordTxt /text "45s"
expect get UltimaOracaoTxt /text "10/03"
expect log /lines ["Recorde!"]
expect record /Oracao.dat /total 1
expect record /Oracao.dat /horas 450000000
expect record /Oracao.dat /record 450000000
expect record /Oracao.dat /last "2025-03-10T20:15:50.6250000"
expect field totalPrayers /value 1
expect anim PainelResumo /bools/Open true
expect get ResumoTempo /text "45 s"
expect get ResumoRecorde /active false
expect get ResumoTotal /text "1 oração · 0h00 no total"
# Finishing again changes nothing: the button is off and the session is saved once.
call Finish
expect record /Oracao.dat /total 1

# As long as the record: the record stays, the totals grow.
call Voltar
wait 0.5
call CarregaCena "Santuario"
wait 2
expect get RecordTxt /text "45s"
expect get UltimaOracaoTxt /text "10/03"
call NoSound
wait 44.9375
call Finish
# No "Recorde!" after the one line of Home's notices, which asked the network again on the way.
expect log /lines/1 null
expect record /Oracao.dat /total 2
expect record /Oracao.dat /horas 900000000
expect record /Oracao.dat /record 450000000
expect get ResumoRecorde /active false
expect get ResumoTotal /text "2 orações · 0h01 no total"

# Shorter, on the next day: the record still stays.
call Voltar
wait 0.5
now 2025-03-11T07:00:00
call CarregaCena "Santuario"
wait 2
call SelectMusic @Tracks/5
wait 9.9375
call Finish
expect get RecordTxt /text "45s"
expect get UltimaOracaoTxt /text "11/03"
expect record /Oracao.dat /total 3
expect record /Oracao.dat /horas 1000000000
expect record /Oracao.dat /record 450000000
expect record /Oracao.dat /last "2025-03-11T07:00:12.0625000"
