# The device sound library in "/Sons/Explorer/": imports through the picker under the file's own name, names cut
# to 15 characters, a second file of the same name replacing the first, a deletion that renumbers the list, a
# corrupt file that cannot start the session, and picked paths that give no file name.
fps 16
start
wait 3.5
call CarregaCena "Santuario"
wait 3.25
expect log /lines []
call Aba 1
expect field pathExplorer /value []
expect get parentMusicsExplorer /children 0
expect files /Sons/Explorer /files []

pick cancel
call AbrirBrowser
expect get toastAnim/0 /text "Cancelado"
expect get toastAnim/1 /text "Falha ao importar arquivo"
expect files /Sons/Explorer /files []

pick ../data/prayer/tone.mp3
call AbrirBrowser
expect get toastAnim/0 /text "Concluído"
expect get toastAnim/1 /text "Arquivo selecionado"
expect files /Sons/Explorer /files ["tone.mp3"]
expect get parentMusicsExplorer/0 /name "0"
expect get parentMusicsExplorer/0/1 /text "tone"
expect get parentMusicsExplorer/0/2 /text "Dispositivo"

pick "../data/prayer/Cantico de louvor ao amanhecer.mp3"
call AbrirBrowser
pick ../data/prayer/corrupt.mp3
tap btnImportar
expect get parentMusicsExplorer /children 3
expect get parentMusicsExplorer/0/1 /text "Cantico de louv"
expect get parentMusicsExplorer/1/1 /text "corrupt"
expect get parentMusicsExplorer/2 /name "2"
expect get parentMusicsExplorer/2/1 /text "tone"

# A picked path must end in a plain file name; anything else is refused and nothing is written.
pick /tmp/..
call AbrirBrowser
expect get toastAnim/0 /text "Cancelado"
pick /tmp/
call AbrirBrowser
expect get toastAnim/1 /text "Falha ao importar arquivo"
expect files /Sons/Explorer /files/0 "Cantico de louvor ao amanhecer.mp3"
expect files /Sons/Explorer /files/3 null

# The corrupt file: a toast, and no session.
tap parentMusicsExplorer/1
expect get toastAnim/0 /text "Erro ao Reproduzir"
expect get toastAnim/1 /text "Arquivo corrompido"
expect field Orando /value false
expect field idSoundExplorer /value 1
expect anim PainelSetup /bools/Open true
# A file that is gone: only the log hears of it.
call LoadAudioExplorer "/nonexistent/hino.mp3"
expect log /lines/2 "Erro: /nonexistent/hino.mp3: file not found"
expect field Orando /value false

# Deleting entry 0 of three: the other two become 0 and 1, and their paths follow.
tap parentMusicsExplorer/0/3
expect get toastAnim/0 /text "Removido"
expect get toastAnim/1 /text "Arquivo deletado"
expect files /Sons/Explorer /files ["corrupt.mp3","tone.mp3"]
expect get parentMusicsExplorer /children 2
expect get parentMusicsExplorer/0 /name "0"
expect get parentMusicsExplorer/0/1 /text "corrupt"
expect get parentMusicsExplorer/1 /name "1"
expect get parentMusicsExplorer/1/1 /text "tone"
tap parentMusicsExplorer/0
expect get toastAnim/1 /text "Arquivo corrompido"
expect field idSoundExplorer /value 0

# A second "tone.mp3" replaces the first: this one is corrupt.
pick ../data/prayer/replaced/tone.mp3
call AbrirBrowser
expect get parentMusicsExplorer /children 2
tap parentMusicsExplorer/1
expect get toastAnim/1 /text "Arquivo corrompido"
expect field Orando /value false

# The library is read again each time the screen opens; the good file plays and starts the session.
call VoltarIntro
call VoltarIntro
wait 0.5
expect scene /scene "Home"
call CarregaCena "Santuario"
wait 3.25
expect get parentMusicsExplorer /children 2
pick ../data/prayer/tone.mp3
call AbrirBrowser
call OpenMusic @parentMusicsExplorer/1
expect field Orando /value true
expect anim PainelSetup /bools/Open false
expect anim Waves /bools/On true
expect field idSoundExplorer /value 1
