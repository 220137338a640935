# A save that cannot be written (a full disk) says so, and loses nothing: the note tab stays open with what
# was typed, the list held keeps the entry, and the next save once there is room writes everything.
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
call NovaNota
type Titulo "Salmo 23"
type Texto "O Senhor é o meu pastor"
disk full on
call Salvar
expect get ToastAnim/0 /text "Atenção"
expect get ToastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect anim Abas /ints/Aba 1
expect get TitleTxt /text "Salmo 23"
expect get TextoTxt /text "O Senhor é o meu pastor"
expect record /Notas.dat /exists false
expect field listNotes /value/notas/0/titulo "Salmo 23"
expect field Atualizar /value true
# Saving again while the disk is still full tries again, and holds the note once.
call Salvar
expect get ToastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect field listNotes /value/notas/1 null
disk full off
call Salvar
expect get ToastAnim/0 /text "Nota"
expect get ToastAnim/1 /text "Atualizada"
expect anim Abas /ints/Aba 0
expect record /Notas.dat /notas/0/titulo "Salmo 23"
expect record /Notas.dat /notas/0/texto "O Senhor é o meu pastor"
expect record /Notas.dat /notas/1 null
wait 1.1
expect get parent /children 1
# A deletion that cannot be saved keeps the note, shown and held.
call AbrirNota @parent/0
call Deletar
disk full on
call Confirmar
expect get ToastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect anim Abas /ints/Aba 1
expect field listNotes /value/notas/0/titulo "Salmo 23"
expect get parent /children 1
expect record /Notas.dat /notas/0/titulo "Salmo 23"
disk full off
