# The search over the whole Bible, from the reader's search button: the index made as the screen first
# opens, the text searched as it is typed (letter case and accents aside, the whole query first, the matched
# words marked), 200 verses at a time, no result said so, and a tap on a verse opening the reader there,
# whose back control returns to the search as it was left.
now 2025-03-10T08:30:00
start
wait 4.25
call SetTransition
call CarregaCena "Biblia"
wait 0.1
tap btnBuscar
wait 0.1
expect scene /scene "BuscaBiblia"
expect problems /problems []
settle
expect field indice /value "pronto"
expect get Situacao /text "Todas as palavras, em qualquer ordem; uma frase entre aspas."

type Busca "DIOS ES AMOR"
expect get Situacao /text "10 versículos"
expect field resultados /value/0 "1 Juan 4:8"
expect field resultados /value/1 "1 Juan 4:16"
expect get parentResultados/0/ResultadoRef /text "1 Juan 4:8"
expect get parentResultados/0/ResultadoTexto /text "El que no ama, no conoce á <b><color=#B5651D>Dios</color></b>; porque <b><color=#B5651D>Dios</color></b> <b><color=#B5651D>es</color></b> <b><color=#B5651D>amor</color></b>."
expect get btnMais /active false

# Without its accent, a word of a verse in five: 200 at once, 200 more at each "more".
type Busca "jehova"
expect get Situacao /text "200 de 5.795 versículos"
expect get parentResultados /children 200
expect get btnMais /active true
tap btnMais
expect get Situacao /text "400 de 5.795 versículos"
expect get parentResultados /children 400
expect field resultados /value/0 "Génesis 2:4"

type Busca "xyzzy"
expect get noResult /active true
expect get noResult /text "Nenhum resultado"
expect get parentResultados /children 0
expect get btnMais /active false

# A phrase, typed with curly quotes; a tap opens the reader at its verse.
type Busca "“de tal manera amó Dios”"
expect get noResult /active false
expect get Situacao /text "1 versículo"
expect get parentResultados/0/ResultadoRef /text "Juan 3:16"
tap parentResultados/0
wait 0.1
expect scene /scene "Biblia"
expect get TituloTxt /text "Juan 3"
expect field livro /value 43
expect field capitulo /value 3
expect field destaque /value 16
expect field volta /value "BuscaBiblia"
tap btnVoltar
wait 0.1
expect scene /scene "BuscaBiblia"
expect get Busca /text "“de tal manera amó Dios”"
expect get parentResultados/0/ResultadoRef /text "Juan 3:16"
tap btnVoltar
wait 0.1
expect scene /scene "Biblia"
