# The background volume in tenths: ten steps down from full read 90% ... 0% and stop the waves; one more stays at
# 0%; a step up brings them back. The toast stays until 3 s after the last step.
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 3.25
call SelectMusic @Tracks/0
expect anim Waves /bools/On true
expect audio /events/6 {"clip":"Trilhas/0","op":"play","player":"Fundo","t":6.875,"value":null}
call Volume false
expect get toastAnim/0 /text "Volume"
expect get toastAnim/1 /text "90%"
expect anim toastAnim /bools/On true
call Volume false
expect get toastAnim/1 /text "80%"
call Volume false
expect get toastAnim/1 /text "70%"
call Volume false
expect get toastAnim/1 /text "60%"
call Volume false
expect get toastAnim/1 /text "50%"
call Volume false
expect get toastAnim/1 /text "40%"
call Volume false
expect get toastAnim/1 /text "30%"
call Volume false
expect get toastAnim/1 /text "20%"
call Volume false
expect get toastAnim/1 /text "10%"
expect anim Waves /bools/On true
call Volume false
expect get toastAnim/1 /text "0%"
expect anim Waves /bools/On false
expect audio /events/9 {"clip":"Trilhas/0","op":"volume","player":"Fundo","t":7.5,"value":0}
call Volume false
expect get toastAnim/1 /text "0%"
expect anim Waves /bools/On false
expect audio /events/0/value 0
wait 2.875
expect anim toastAnim /bools/On true
frames 1
expect anim toastAnim /bools/On false
call Volume true
expect get toastAnim/1 /text "10%"
expect anim Waves /bools/On true
