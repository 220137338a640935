# The language is chosen from a list that marks the one in use; a tap beside the list changes nothing.
now 2025-03-10T08:30:00
start
wait 3.6
call SetAba 1
wait 0.5
tap OptLanguage
wait 0.5
expect get painelIdioma /active true
expect get Idioma0Marca /active true
expect get Idioma1Marca /active false
tap Idioma2
wait 0.5
expect hub /idIdioma 2
expect get TxtIdioma /text "Español"
expect get painelIdioma /active false
tap OptLanguage
wait 0.5
expect get Idioma2Marca /active true
expect get Idioma0Marca /active false
tap painelIdioma
wait 0.5
expect get painelIdioma /active false
expect hub /idIdioma 2
