# A prayer session finished on a full disk: the toast says why, the totals' file and the history keep what
# they held, and the session's summary still shows.
fps 16
now 2025-03-10T20:15:00
start
wait 3.5
call CarregaCena "Santuario"
wait 2
call SelectMusic @Tracks/0
wait 44.9375
disk full on
call Finish
expect get toastAnim/0 /text "Atenção"
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect record /Oracao.dat /exists false
expect record /Historico.dat /exists false
expect anim PainelResumo /bools/Open true
expect get ResumoTempo /text "45 s"
