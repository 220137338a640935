# Toasts are neither queued nor cancelled: a second one 3 s after the first replaces the texts at once and
# goes when the first one's 5 s end.
start
wait 3.6
call SetTransition
call CarregaCena "Santuario"
expect scene /scene "Santuario"
call Toast "Primeiro" "um"
expect anim toastAnim /bools/On true
expect get toastAnim/0 /text "Primeiro"
wait 3
call Toast "Segundo" "dois"
expect get toastAnim/0 /text "Segundo"
expect get toastAnim/1 /text "dois"
wait 1.9
expect anim toastAnim /bools/On true
wait 0.1
expect anim toastAnim /bools/On false
# CloseToast hides at once.
call Toast "Terceiro" "três"
expect anim toastAnim /bools/On true
call CloseToast
expect anim toastAnim /bools/On false
