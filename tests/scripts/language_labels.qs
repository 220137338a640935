# Every label follows the language chosen on Home, on the screens opened afterwards: the fasting screen's
# button and unit, the diary's search hint, Home's transitions switch, the Spanish greeting.
now 2025-03-10T09:00:00
start
wait 3.6
call SetTransition
call TrocarIdioma
expect get TransitionTxt /text "Off"
call CarregaCena "AlertaJejum"
expect get StartLabel /text "Start fast"
expect get InfoHour /text "hours"
call Add false
expect get InfoHour /text "hours"
call Voltar
call CarregaCena "Diario"
expect get Search /placeholder "Search the notes"
call Voltar
call TrocarIdioma
expect get SaudacaoTxt /text "¡Buenos días!"
expect get TransitionTxt /text "Desactivadas"
call CarregaCena "Santuario"
expect get WelcomeTitle /text "Bienvenido al Santuario"
expect get TopTitle /text "Santuario"
expect get VoiceTxt /text "Activada"
call Voltar
call CarregaCena "PropositoRelogio"
expect get TitleTop /text "Modelo"
tap btnProximoModelo
expect get TitleTop /text "Oraciones"
