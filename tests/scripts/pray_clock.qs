# The session clock counts frame time: "mm:ss" up to 59:59, "hh:mm:ss" from the hour on; time in the background
# does not count. A session of 1 h 5 min shows as the record "01h5".
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 2
expect get TimerTxt /text "00:00"
call SelectMusic @Tracks/4
expect get TimerTxt /text "00:00"
wait 3598.9375
expect get TimerTxt /text "59:59"
wait 0.9375
expect get TimerTxt /text "59:59"
frames 1
expect get TimerTxt /text "01:00:00"
# Ten minutes away from the app add nothing.
away 600
frames 1
expect get TimerTxt /text "01:00:00"
wait 299.875
expect get TimerTxt /text "01:04:59"
frames 1
expect get TimerTxt /text "01:05:00"
call Finish
expect get RecordTxt /text "01h5"
expect record /Oracao.dat /record 39000000000
