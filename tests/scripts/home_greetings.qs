# 04:00 is morning in every language; English says good morning until noon.
now 2025-03-10T04:00:00
start
wait 3.6
expect get SaudacaoTxt /text "Bom dia!"
call TrocarIdioma
expect get SaudacaoTxt /text "Good morning!"
call TrocarIdioma
expect get SaudacaoTxt /text "¡Buenos días!"
now 2025-03-10T11:59:00
call LoadDate
expect get SaudacaoTxt /text "¡Buenos días!"
call TrocarIdioma
call TrocarIdioma
expect get SaudacaoTxt /text "Good morning!"
now 2025-03-10T12:00:00
call LoadDate
expect get SaudacaoTxt /text "Good afternoon!"
now 2025-03-10T18:00:00
call TrocarIdioma
call TrocarIdioma
expect get SaudacaoTxt /text "Boa noite!"
