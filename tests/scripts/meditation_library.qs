# The sound library of the meditation screen: download markers, category tabs, device sounds (30-character names, an
# import replacing a file, deleting row 2 of 4, what is not a regular file), downloads (the library not configured,
# a network failure left up with the partial file removed, a page stored as a sound then deleted on decode, a good
# sound stored and played) and the shared device folder.
fps 16
start
wait 3.6
call CarregaCena "Meditations"
wait 0.5
call OpenPainel
wait 0.5

# First open with nothing downloaded and no address for downloads: no row shows the download marker.
expect get parentMusics /children 12
expect get parentMusics/0/3 /active false
expect get parentMusics/5/3 /active false
expect get parentMusics/6/3 /active false
expect get parentMusics/11/3 /active false
expect get parentMusics/7/2 /text "Pacote de sons Quorane"
expect get parentMusics/7/2/0 /text "Riacho no bosque"
expect get parentMusics/7/0 /sprite "icon:forest"
expect files /Sons/Meditation /files []
# No folder of device sounds yet: the device list stays empty.
expect field pathExplorer /value []

# Tabs: 1 shows its own rows and hides the device list; 5 the device list alone; 0 everything.
tap parentAbas/1
expect get parentAbas/1 /sprite "img/tab_on"
expect get parentAbas/0 /sprite "img/tab_off"
expect get parentAbas/1/0 /color [1,1,1,1]
expect get parentMusics/1 /active true
expect get parentMusics/0 /active false
expect get parentMusics/7 /active true
expect get parentMusicsExplorer /active false
tap parentAbas/4
expect get parentMusics /active false
expect get parentMusicsExplorer /active true
tap parentAbas/0
expect get parentMusics /active true
expect get parentMusics/0 /active true
expect get parentMusicsExplorer /active true

# Device sounds: a name of 38 characters is cut to 30, one of 30 is shown whole.
pick "../data/meditation/Oração da manhã com cânticos suaves 01.mp3"
tap btnImportar
expect get toastAnim/0 /text "Concluído"
expect get toastAnim/1 /text "Arquivo selecionado"
pick "../data/meditation/Silêncio diante do Senhor 1234.mp3"
call AbrirBrowser
pick ../data/prayer/tone.mp3
call AbrirBrowser
pick ../data/prayer/corrupt.mp3
call AbrirBrowser
expect files /Sons/Explorer /files/0 "Oração da manhã com cânticos suaves 01.mp3"
expect files /Sons/Explorer /files/1 "Silêncio diante do Senhor 1234.mp3"
expect files /Sons/Explorer /files/2 "corrupt.mp3"
expect files /Sons/Explorer /files/3 "tone.mp3"
expect get parentMusicsExplorer /children 4
expect get parentMusicsExplorer/0/2 /text "Oração da manhã com cânticos s"
expect get parentMusicsExplorer/1/2 /text "Silêncio diante do Senhor 1234"
expect get parentMusicsExplorer/3/3 /text "Dispositivo"
# After an import the first tab is selected.
tap parentAbas/2
pick ../data/prayer/tone.mp3
call AbrirBrowser
expect get parentAbas/0 /sprite "img/tab_on"
expect get parentAbas/2 /sprite "img/tab_off"
expect get parentMusicsExplorer /children 4

# A corrupt device sound: a toast, the file stays; the clock runs since the choice.
tap parentMusicsExplorer/2
expect field idSoundExplorer /value 2
expect field Meditando /value true
expect get toastAnim/0 /text "Erro ao Reproduzir"
expect get toastAnim/1 /text "Arquivo corrompido"
expect files /Sons/Explorer /files/2 "corrupt.mp3"

# Importing the same name again replaces the file: one row, and now it does not play.
pick ../data/prayer/replaced/tone.mp3
call AbrirBrowser
expect get parentMusicsExplorer /children 4
call OpenMusic @parentMusicsExplorer/3
expect get toastAnim/1 /text "Arquivo corrompido"

# A picked folder is not a regular file: refused, nothing written.
pick ../data/meditation
call AbrirBrowser
expect get toastAnim/0 /text "Cancelado"
expect get toastAnim/1 /text "Falha ao importar arquivo"
expect files /Sons/Explorer /files/4 null

# Deleting row 2 of 4: the file goes and the list is rebuilt with rows 0 to 2.
tap parentMusicsExplorer/2/4
expect get toastAnim/0 /text "Removido"
expect get toastAnim/1 /text "Arquivo deletado"
expect files /Sons/Explorer /files/1 "Silêncio diante do Senhor 1234.mp3"
expect files /Sons/Explorer /files/2 "tone.mp3"
expect files /Sons/Explorer /files/3 null
expect get parentMusicsExplorer /children 3
expect get parentMusicsExplorer/2 /name "2"
expect get parentMusicsExplorer/2/2 /text "tone"
expect field pathExplorer /value/3 null

# A good device sound plays.
call OpenMusic @parentMusicsExplorer/1
expect anim PainelSetup /bools/Open false
expect field Finalizado /value false
call OpenPainel

# Downloads with no address configured: the library says it is not available.
tap parentMusics/6
expect get toastAnim/0 /text "Biblioteca indisponível"
expect files /Sons/Meditation /files []

# With the hosting service's base address set (here from the next start on).
env QUORANE_FILES_BASE https://arquivos.example/
http https://arquivos.example/uc?export=download&id=quorane-riacho 200 ../data/prayer/tone.mp3
http https://arquivos.example/uc?export=download&id=quorane-noite 200 ../data/meditation/page.html
http https://arquivos.example/uc?export=download&id=quorane-harpa 404 ../data/meditation/page.html
restart
wait 3.6
call CarregaCena "Meditations"
wait 0.5
call OpenPainel
wait 0.5
# Downloads configured: the sounds still to download show the marker.
expect get parentMusics/6/3 /active true
expect get TimerLabel /text "em silêncio"
# The device sounds are read from the folder again.
expect get parentMusicsExplorer /children 3

# No network: the failure toast stays up until it is closed; nothing is stored.
tap parentMusics/7
expect get toastAnim/0 /text "Falha no download"
expect get toastAnim/1 /text "Verifique sua conexão"
wait 6
expect anim toastAnim /bools/On true
expect files /Sons/Meditation /files []
call CloseToast
expect anim toastAnim /bools/On false
# The clock ran since the choice; with no sound to finish, the finish button only stops it.
expect field Meditando /value true
call OpenPainel
wait 0.5
tap btnFinish
expect field Meditando /value false
expect get btnFinish /interactable false
expect record /Meditation.dat /exists false
call OpenPainel
wait 0.5

# A good download: stored under the entry's number, its marker hidden, and it plays.
net online
tap parentMusics/7
expect files /Sons/Meditation /files ["7.mp3"]
expect get parentMusics/7/3 /active false
expect anim toastAnim /bools/On false
expect anim PainelSetup /bools/Open false
expect field idSound /value 7
expect field Finalizado /value false
expect get TimerLabel /text "com som"
# Chosen again, the stored file is played without a download.
net offline
call OpenPainel
tap parentMusics/7
expect anim toastAnim /bools/On false
expect anim PainelSetup /bools/Open false

# A download that fails at the network level removes what is stored for its entry.
call DownloadFile "https://arquivos.example/uc?export=download&id=quorane-riacho" "Sons/Meditation/" "7.mp3"
expect get toastAnim/0 /text "Falha no download"
expect files /Sons/Meditation /files []
call CloseToast

# A page instead of a sound (whatever the status): stored, then deleted when it does not decode, so the next
# choice downloads it again; the marker shows again when the rows are filled.
net online
call OpenPainel
expect log /lines/1 "Erro: no address for the sound library"
tap parentMusics/8
expect files /Sons/Meditation /files []
expect log /lines/1 "Deletado"
expect get parentMusics/8/3 /active false
tap parentAbas/0
expect get parentMusics/8/3 /active true
tap parentMusics/9
expect files /Sons/Meditation /files []
expect log /lines/1 "Deletado"

# A plain address with the id in it (any static host can serve the sound pack so) wins over the base.
env QUORANE_SOUNDS_URL http://127.0.0.1:8080/sons/{id}.mp3
http http://127.0.0.1:8080/sons/quorane-brisa.mp3 200 ../data/prayer/tone.mp3
tap parentMusics/11
expect files /Sons/Meditation /files ["11.mp3"]

# A sound imported here is listed on the prayer screen too.
call OpenPainel
call voltar
wait 0.6
call CarregaCena "Santuario"
wait 3.25
expect get parentMusicsExplorer /children 3
expect get parentMusicsExplorer/2/1 /text "tone"
