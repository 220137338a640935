# The names book and the goals on a full disk: the new entry stays in its open tab and in the list held, a
# goal's concluded mark is not taken as saved, and the next save once there is room holds everything.
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Livro"
wait 0.6
call Novo
type Nome "Ana"
type Pedido "Saúde da família"
disk full on
call Salvar
expect get toastAnim/0 /text "Atenção"
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect anim Abas /ints/Aba 1
expect field listNames /value/nomes/0/nome "Ana"
expect record /Livro.dat /exists false
disk full off
call Salvar
expect get toastAnim/1 /text "Atualizado"
expect anim Abas /ints/Aba 0
expect record /Livro.dat /nomes/0/nome "Ana"
expect record /Livro.dat /nomes/0/pedido "Saúde da família"
expect record /Livro.dat /nomes/1 null
wait 1.1
call Voltar
wait 0.6
call CarregaCena "Metas"
wait 0.6
call Novo
type Meta "Bondade"
call Salvar
wait 1.1
expect record /Metas.dat /metas/0/Concluida false
# Concluding cannot be saved: the mark stays off, no confetti, the toast says why.
disk full on
call Concluir @parentMetas/0/0/2
expect get toastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect get parentMetas/0/0/2/0/0/0 /active false
expect field listMetas /value/metas/0/Concluida false
expect particles confetti /playing false
disk full off
call Concluir @parentMetas/0/0/2
expect get toastAnim/1 /text "Toque aqui para desfazer"
expect record /Metas.dat /metas/0/Concluida true
