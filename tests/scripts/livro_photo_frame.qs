# A photo shows without the placeholder's round frame behind it; the default picture keeps the frame.
now 2025-03-10T08:30:00
start
wait 4
call CarregaCena "Livro"
wait 1
pick ../../docs/screenshots/photos/morning.png
call Novo
expect get FotoFrame /color/3 1
type Nome "Dona Lúcia"
call GetPhoto
settle
expect get FotoFrame /color null
call Salvar
wait 1.6
settle
expect get parent/0/0/2/0 /color null
call Novo
expect get FotoFrame /color/3 1
