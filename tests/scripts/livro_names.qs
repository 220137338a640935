# The names book: the new-name tab, the sorted list, one prayer per opening, the random draw and deleting.
now 2025-03-10T20:15:00
seed 4
start
wait 3.6
call CarregaCena "Livro"
wait 0.6
expect problems /problems []
expect get noData /active true
expect get btnRandom /active false
expect anim LoadAnim /bools/Load false
# A new name: "-" for both figures, no prayer or delete button, the default picture.
call Novo
expect anim Abas /ints/Aba 1
expect get LastTxt /text "-"
expect get CountTxt /text "-"
expect get btnOrar /active false
expect get btnDeletar /active false
expect get Foto /sprite "icon:person"
expect get Foto /picture null
wait 0.1
expect get PedidoTxt /text "..."
call Salvar
expect get toastAnim/0 /text "Nome para Oração"
expect get toastAnim/1 /text "Preencha os campos"
expect anim Abas /ints/Aba 1
expect record /Livro.dat /exists false
# Saved as bruno, Ana and Álvaro, listed Álvaro, Ana, bruno; the random draw from three names on.
type Nome "bruno"
call Salvar
expect get toastAnim/1 /text "Adicionado"
expect record /Livro.dat /nomes/0/pedido null
expect record /Livro.dat /nomes/0/pathPhoto null
call Novo
type Nome "Ana"
type Pedido "Saúde da família"
wait 0.1
expect get PedidoTxt /text "Saúde da família"
call Salvar
wait 1.1
expect get btnRandom /active false
call Novo
type Nome "Álvaro"
call Salvar
wait 1.1
expect get parent/0/0/0 /text "Álvaro"
expect get parent/1/0/0 /text "Ana"
expect get parent/2/0/0 /text "bruno"
expect get btnRandom /active true
# Opening Ana: never prayed for; one prayer, and a second press records nothing.
call AbrirNome @parent/1
expect field idNome /value 1
expect get Pedido /text "Saúde da família"
expect get LastTxt /text "-"
expect get CountTxt /text "0"
expect get btnOrar /active true
expect get btnDeletar /active true
tap btnOrar
expect get CountTxt /text "1"
expect get LastTxt /text "10/03"
expect get btnOrar /interactable false
call Orar
expect anim Abas /ints/Aba 1
wait 1.1
expect record /Livro.dat /nomes/1/prayers 1
expect get parent/1/0/1/1 /text "1"
expect field idNome /value 1
# Editing with the request emptied keeps the stored request.
type Pedido ""
type Nome "Ana Clara"
call Salvar
expect get toastAnim/1 /text "Atualizado"
expect anim Abas /ints/Aba 0
expect record /Livro.dat /nomes/1/nome "Ana Clara"
expect record /Livro.dat /nomes/1/pedido "Saúde da família"
expect record /Livro.dat /nomes/1/ultimaOracao "2025-03-10T20:15:06.8333337"
wait 1.3
# The random draw opens its panel; praying from it opens the drawn name.
tap btnRandom
expect anim painelOracao /bools/Open true
expect field idNome /value 2
expect get NomePrayTxt /text "bruno"
call OrarRandom
expect anim painelOracao /bools/Open false
expect anim Abas /ints/Aba 1
expect get Nome /text "bruno"
expect get btnOrar /interactable true
call Voltar
expect anim Abas /ints/Aba 0
expect scene /scene "Livro"
call OpenSelos
expect anim painelSelos /bools/Open true
call OpenSelos
expect anim painelSelos /bools/Open false
# Deleting asks first; back to two names, the random draw goes.
call AbrirNome @parent/0
call Delete
expect anim painelConfirmar /bools/Open true
expect get ConfirmTxt /text "Apagar este nome?"
call Confirmar
expect get toastAnim/1 /text "Removido"
expect record /Livro.dat /nomes/0/nome "Ana Clara"
wait 1.1
expect get parent /children 2
expect get btnRandom /active false
call Voltar
wait 0.6
expect scene /scene "Home"
