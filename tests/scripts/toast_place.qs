# A toast comes up at one place, near the bottom as set up, whatever control was tapped; it is opaque and above
# every other layer.
start
wait 3.6
call SetTransition
call CarregaCena "Leitura"
call Toast "Leitura" "sem toque"
wait 0.4
expect get toastAnim /rect/1 1548.6
expect get toastAnim /color/3 1
tap parent/0
wait 0.3
# The button to mark the passage is at the end of its text: scroll down to it.
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
touch began 540 1700
touch moved 540 1000
touch moved 540 300
touch ended 540 300
tap btnConcluir
wait 0.4
expect get toastAnim/0 /text "Leitura"
expect get toastAnim /rect/1 1548.6
