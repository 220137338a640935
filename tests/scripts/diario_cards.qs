# The diary's cards carry their titles, the preview its colours, and the check mark reads on every swatch.
now 2025-03-10T08:30:00
start
wait 4
call CarregaCena "Diario"
wait 1
call NovaNota
type Titulo "Gratidão"
type Texto "Senhor, obrigado por este dia."
tap parentColors/5
wait 0.3
expect get PreviewCard /color [0.24705882370471954,0.30588236451148987,0.5490196347236847,1.0]
expect get TitleTxt /textColor [1.0,1.0,1.0,1.0]
expect get parentColors/5/0 /color [1.0,1.0,1.0,1.0]
call Salvar
wait 1.6
call NovaNota
type Texto "Uma nota sem título"
call Salvar
wait 1.6
expect get parent/0/0/2 /text "Gratidão"
expect get parent/0/0/2 /active true
expect get parent/1/0/2 /active false
