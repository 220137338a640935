# The diary's notes: an empty first opening, adding, the empty save, editing in place and deleting, each save
# written to "/Notas.dat".
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 0.6
expect scene /scene "Diario"
expect get noData /active true
expect anim LoadAnim /bools/Load false
expect record /Notas.dat /exists false
# Nothing typed: a toast, nothing saved, the note tab stays open.
call NovaNota
expect anim Abas /ints/Aba 1
expect get btnDeletar /active false
expect get Data /active false
expect get TitleTxt /text "Título"
expect get TextoTxt /text "..."
call Salvar
expect get ToastAnim/0 /text "Atenção"
expect get ToastAnim/1 /text "Digite alguma coisa"
expect anim Abas /ints/Aba 1
expect record /Notas.dat /exists false
# A note with only a text is titled "[...]"; its box shows the text and the date in the chosen colours.
type Texto "Senhor, obrigado por este dia."
expect get TextoTxt /text "Senhor, obrigado por este dia."
call SetColor @parentColors/3
expect field idColorAtual /value 3
expect get parentColors/3/0 /active true
expect get parentColors/0/0 /active false
now 2025-03-10T20:15:00
call Salvar
expect get ToastAnim/0 /text "Nota"
expect get ToastAnim/1 /text "Adicionada"
expect anim Abas /ints/Aba 0
expect record /Notas.dat /notas/0/titulo "[...]"
expect record /Notas.dat /notas/0/texto "Senhor, obrigado por este dia."
expect record /Notas.dat /notas/0/idColor 3
expect record /Notas.dat /notas/0/data "2025-03-10T20:15:00.0000000"
expect get noData /active false
expect anim LoadAnim /bools/Load true
wait 1.1
expect anim LoadAnim /bools/Load false
expect get parent /children 1
expect get parent/0 /color [0.8901960849761963,0.9450980424880981,0.9176470637321472,1.0]
expect get parent/0/0/0 /text "Senhor, obrigado por este dia."
expect get parent/0/0/0 /color [0.18431372940540314,0.41960784792900085,0.30980393290519714,1.0]
expect get parent/0/0/1/0 /text "10/03"
# A note with only a title: an empty text in its box. Two saves within one reload pause show each note once.
call NovaNota
expect get parentColors/0/0 /active true
expect get parentColors/3/0 /active false
type Titulo "Salmo 23"
call Salvar
call NovaNota
type Titulo "Vigília"
type Texto "Orar às três da manhã"
call Salvar
wait 1.1
expect get parent /children 3
expect get parent/1/0/0 /text ""
expect get parent/2/0/0 /text "Orar às três da manhã"
expect record /Notas.dat /notas/1/texto ""
# Opening the first note: its title "[...]", its colour and the date of its save. Saved again unchanged
# later, with the text field emptied: title and text kept, the date moved, the place unchanged.
call AbrirNota @parent/0
expect field idNota /value 0
expect get Titulo /text "[...]"
expect get Texto /text "Senhor, obrigado por este dia."
expect get Data/0/0 /text "10/03 | 20:15"
expect get btnDeletar /active true
expect get parentColors/3/0 /active true
expect get TitleTxt /text "[...]"
type Texto ""
call SetColor @parentColors/1
now 2025-03-11T07:05:00
call Salvar
expect get ToastAnim/1 /text "Atualizada"
expect record /Notas.dat /notas/0/titulo "[...]"
expect record /Notas.dat /notas/0/texto "Senhor, obrigado por este dia."
expect record /Notas.dat /notas/0/idColor 1
expect record /Notas.dat /notas/0/data "2025-03-11T07:05:00.0000000"
expect record /Notas.dat /notas/1/titulo "Salmo 23"
wait 1.1
expect get parent/0/0/1/0 /text "11/03"
# Deleting the middle note; the boxes are renamed by their new positions.
call AbrirNota @parent/1
call Deletar
call Confirmar
expect get ToastAnim/1 /text "Removida"
expect anim Abas /ints/Aba 0
expect record /Notas.dat /notas/1/titulo "Vigília"
expect record /Notas.dat /notas/2 null
wait 1.1
expect get parent /children 2
expect get parent/1/0/0 /text "Orar às três da manhã"
call AbrirNota @parent/0
call Deletar
call Confirmar
wait 1.1
call AbrirNota @parent/0
call Deletar
call Confirmar
wait 1.1
expect get parent /children 0
expect get noData /active true
expect record /Notas.dat /notas []
