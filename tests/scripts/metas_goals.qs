# The goals: the title rule, concluding from the list (in place, confetti and the panel), the order after a
# reload, and a goal prayed for after the list was re-sorted under its open tab.
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Metas"
wait 0.6
expect problems /problems []
expect particles confetti /playing false
expect get noData /active true
call Novo
expect get LastTxt /text "-"
expect get CountTxt /text "-"
expect get btnOrar /active false
expect get btnDeletar /active false
call Salvar
expect get toastAnim/0 /text "Atenção!"
expect get toastAnim/1 /text "Preencha os campos"
expect anim Abas /ints/Aba 1
# The first character upper-cased on every save; one already capital is left as it is.
type Meta "estudar a bíblia"
call Salvar
expect get toastAnim/0 /text "Meta"
expect get toastAnim/1 /text "Adicionada"
expect record /Metas.dat /metas/0/title "Estudar a bíblia"
expect record /Metas.dat /metas/0/texto null
expect record /Metas.dat /metas/0/Concluida false
call Novo
type Meta "Bondade"
type Nota "Um gesto por dia"
wait 0.1
expect get NotaTxt /text "Um gesto por dia"
call Salvar
call Novo
type Meta "ênfase na oração"
call Salvar
call Novo
type Meta "D"
call Salvar
wait 1.1
expect record /Metas.dat /metas/2/title "Ênfase na oração"
# Concluding D in place: confetti, the information panel, the toast that undoes it; the list keeps its order
# until a reload.
call Concluir @parentMetas/3/0/2
expect get parentMetas/3/0/2/0/0/0 /active true
expect particles confetti /playing true
expect anim painelInfo /bools/Open true
expect get toastAnim/0 /text "Meta alcançada"
expect get toastAnim/1 /text "Toque aqui para desfazer"
expect record /Metas.dat /metas/3/Concluida true
call OpenInfo
# A, B, C open and D concluded read A, B, C, D; concluding B and reopening gives A, C, B, D.
call Concluir @parentMetas/1/0/2
expect get parentMetas/1/0/1/0 /text "Bondade"
expect record /Metas.dat /metas/1/Concluida true
call OpenInfo
wait 3.5
call Voltar
wait 0.6
call CarregaCena "Metas"
wait 1.7
expect get parentMetas/0/0/1/0 /text "Estudar a bíblia"
expect get parentMetas/1/0/1/0 /text "Ênfase na oração"
expect get parentMetas/2/0/1/0 /text "Bondade"
expect get parentMetas/3/0/1/0 /text "D"
expect get parentMetas/2/0/2/0/0/0 /active true
expect get parentMetas/0/0/2/0/0/0 /active false
# Unmarking: "Desmarcada", no confetti.
call Concluir @parentMetas/2
expect get toastAnim/1 /text "Desmarcada"
expect particles confetti /playing false
expect anim painelInfo /bools/Open false
expect record /Metas.dat /metas/2/Concluida false
# The unsorted list under an open tab: "Estudar" concluded in place, opened and prayed for; the reload puts it
# after the open goals, and the tab goes on with it, so saving and deleting act on "Estudar".
call Concluir @parentMetas/0
call OpenInfo
wait 0.3
call AbrirMeta @parentMetas/0
expect get Meta /text "Estudar a bíblia"
call Orar
expect get CountTxt /text "1"
expect get LastTxt /text "10/03"
wait 1.1
expect field idMeta /value 2
expect field listMetas /value/metas/2/title "Estudar a bíblia"
type Nota "graças"
call Salvar
expect get toastAnim/1 /text "Atualizada"
expect record /Metas.dat /metas/2/texto "graças"
expect record /Metas.dat /metas/2/prayers 1
expect record /Metas.dat /metas/2/Concluida true
wait 1.1
# An emptied note keeps the stored one; the title rule applies again on the edit.
call AbrirMeta @parentMetas/2
type Nota ""
type Meta "estudar mais"
call Salvar
expect record /Metas.dat /metas/2/title "Estudar mais"
expect record /Metas.dat /metas/2/texto "graças"
wait 1.1
call AbrirMeta @parentMetas/2
call Delete
call Confirmar
expect get toastAnim/1 /text "Removida"
expect record /Metas.dat /metas/2/title "D"
expect record /Metas.dat /metas/3 null
