# Greetings by hour and language, and the title of a tab other than the first.
now 2025-03-10T03:59:00
start
wait 3.6
expect get SaudacaoTxt /text "Boa madrugada!"
call TrocarIdioma
expect get SaudacaoTxt /text "Good morning!"
expect get TxtIdioma /text "English"
expect get ImgFlag /sprite "img/flag_us"
expect get TitleTop /text "Home"
expect get TransitionTxt /text "On"
call TrocarIdioma
expect get SaudacaoTxt /text "¡Buenas noches!"
expect get TitleTop /text "Inicio"
call SetAba 1
expect get TitleTop /text "Opciones"
call TrocarIdioma
expect hub /idIdioma 0
expect get TitleTop /text "Opções"
expect get TxtIdioma /text "Português"
# The translatable labels follow.
expect get OptQuit/1 /text "Sair"
call TrocarIdioma
expect get OptQuit/1 /text "Quit"
# A screen opened later shows the new language.
call CarregaCena "Credits"
wait 0.6
expect scene /scene "Credits"
expect get Header/1 /text "Credits"
