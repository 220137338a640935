# The search: lower-case "sal" finds titles that start with Salmo and references that start with Salmos, hides
# the rest, and an empty text shows every entry again.
start
wait 4.25
call SetTransition
call CarregaCena "Leitura"
expect get parent/0 /active true
type Search "sal"
expect get parent/0 /active false
# "Salomão pede sabedoria" (1 Reis 3:1-15) by its title, "Os dois caminhos" (Salmos 1:1-6) by its reference.
expect get parent/66/BoxTitle /text "Salomão pede sabedoria"
expect get parent/66 /active true
expect get parent/94/BoxReff /text "Salmos 1:1-6"
expect get parent/94 /active true
expect get parent/7 /active false
type Search "SALMOS 23"
expect get parent/94 /active false
expect get parent/99/BoxReff /text "Salmos 23:1-6"
expect get parent/99 /active true
type Search ""
expect get parent/0 /active true
expect get parent/94 /active true
expect get parent/366 /active true
# Accents are upper-cased too: "êxodo" finds "Êxodo".
type Search "êxodo"
expect get parent/19 /active true
expect get parent/0 /active false
# Without accents too: "exodo" finds "Êxodo", "salomao" finds "Salomão"; a search that finds nothing says so.
expect get noResult /active false
type Search "exodo"
expect get parent/19 /active true
expect get parent/0 /active false
type Search "salomao"
expect get parent/66 /active true
type Search "xyzzy"
expect get parent/66 /active false
expect get noResult /active true
expect get noResult /text "Nenhum resultado"
type Search ""
expect get noResult /active false
expect get parent/66 /active true
