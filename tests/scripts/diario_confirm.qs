# Deleting a note asks first; leaving a note with unsaved changes asks whether to drop them.
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
call NovaNota
type Titulo "Vigília"
type Texto "Orar às três da manhã"
call Salvar
wait 1.1
# The question, and "Cancelar" keeps the note and the open tab.
call AbrirNota @parent/0
call Deletar
expect anim painelConfirmar /bools/Open true
expect get ConfirmTxt /text "Apagar esta nota?"
expect get ConfirmLabel /text "Apagar"
expect anim Abas /ints/Aba 1
tap btnCancelar
expect anim painelConfirmar /bools/Open false
expect record /Notas.dat /notas/0/titulo "Vigília"
# "Sim" deletes it.
call Deletar
tap btnConfirmar
expect get ToastAnim/1 /text "Removida"
expect anim Abas /ints/Aba 0
expect record /Notas.dat /notas []
# A new note with nothing typed, or an opened note left as it was: the back control asks nothing.
call NovaNota
call Voltar
expect anim painelConfirmar /bools/Open false
expect anim Abas /ints/Aba 0
call NovaNota
type Titulo "Salmo 23"
call Salvar
wait 1.1
call AbrirNota @parent/0
call Voltar
expect anim painelConfirmar /bools/Open false
expect anim Abas /ints/Aba 0
# A changed text, or another colour: asked; "Cancelar" stays on the note with what was typed.
call AbrirNota @parent/0
type Texto "O Senhor é meu pastor"
call Voltar
expect anim painelConfirmar /bools/Open true
expect get ConfirmTxt /text "Descartar as alterações?"
expect get ConfirmLabel /text "Descartar"
expect anim Abas /ints/Aba 1
call Cancelar
expect anim Abas /ints/Aba 1
expect get Texto /text "O Senhor é meu pastor"
call Voltar
call Confirmar
expect anim Abas /ints/Aba 0
expect record /Notas.dat /notas/0/texto ""
wait 0.3
call AbrirNota @parent/0
tap parentColors/2
call Voltar
expect anim painelConfirmar /bools/Open true
call Confirmar
expect record /Notas.dat /notas/0/idColor 0
# A new note has nothing to delete.
call NovaNota
call Deletar
expect anim painelConfirmar /bools/Open false
