# The meditation record "/Meditation.dat": meditations of 5 and 8 minutes in one visit make 2 and 13 minutes with
# a record of 8; a third of 6 leaves the record at 8; a later one exactly as long as the record keeps it. Frames of
# 1/16 s add up exactly, so the lengths below are exact.
fps 16
now 2025-03-10T07:00:00
start
wait 3.6
call CarregaCena "Meditations"
wait 0.5
expect record /Meditation.dat /exists false
expect field totalMed /value 0
expect get btnFinish /interactable false

# 5 minutes (the call runs one frame).
call OpenPainel
call SelectSound @parentMusics/0
wait 299.9375
call FinalizarMeditation
expect get toastAnim/0 /text "Concluída"
expect get toastAnim/1 /text "Sessão finalizada"
expect log /lines ["Recorde!"]
expect record /Meditation.dat /total 1
expect record /Meditation.dat /horas 3000000000
expect record /Meditation.dat /record 3000000000
expect record /Meditation.dat /last "2025-03-10T07:05:04.3125000"
expect get btnFinish /interactable false
expect get btnFinish/0 /sprite "icon:check"

# 8 minutes: a new meditation from 00:00.
call OpenPainel
call SelectSound @parentMusics/3
expect get TimerTxt /text "00:00"
expect get btnFinish /interactable true
expect get btnFinish/0 /sprite "icon:stop"
wait 479.9375
expect get TimerTxt /text "08:00"
call FinalizarMeditation
expect record /Meditation.dat /total 2
expect record /Meditation.dat /horas 7800000000
expect record /Meditation.dat /record 4800000000

# 6 minutes: counted, but no record.
call OpenPainel
call SelectSound @parentMusics/1
wait 359.9375
call FinalizarMeditation
expect log /lines ["Recorde!"]
expect record /Meditation.dat /total 3
expect record /Meditation.dat /horas 11400000000
expect record /Meditation.dat /record 4800000000
# Finishing again counts nothing more.
call FinalizarMeditation
expect record /Meditation.dat /total 3

# A later visit reads the totals; a meditation as long as the record keeps it.
call voltar
wait 0.6
call CarregaCena "Meditations"
wait 0.5
expect field totalMed /value 3
expect field recordMed /value 4800000000
call OpenPainel
call SelectSound @parentMusics/2
wait 479.9375
call FinalizarMeditation
expect log /lines []
expect record /Meditation.dat /total 4
expect record /Meditation.dat /horas 16200000000
expect record /Meditation.dat /record 4800000000

# Statistics read the same file.
call voltar
wait 0.6
call CarregaCena "Stats"
wait 0.5
expect get TotalMed /text "4"
expect get TotalHoraMed /text "27 min"
