# Sharing the app (the copy is told in the app), the store link, the contact message (an address nothing
# can open is copied instead, and said so) and quitting; the addresses come from the settings, and without
# them each feature says so or keeps its built-in text.
start
wait 4.1
call SetAba 1
tap OptShare
expect system /shares/0/title "Quorane"
expect get ToastMsg /text "Texto copiado"
expect anim toastAnim /fired ["Toast"]
tap OptShare
expect system /shares/0/text "Baixe o app 'Quorane' e viva experiências gloriosas com o Senhor Jesus."
tap OptRate
expect get toastAnim/0 /text "Página da loja não configurada"
tap OptContact
expect system /urls ["mailto:?subject=Fale%20conosco&body=%0a"]
# Nothing opens it, and without a recipient there is nothing to copy: only the failure is told.
open fail
tap OptContact
expect get ToastMsg /text "Não foi possível abrir."
expect system /copies []
open ok
expect get Recado /text "Que a paz do Senhor esteja com você hoje. Novidades do Quorane aparecem aqui."

# With the settings in the environment, from the next start on.
env QUORANE_STORE_URL https://loja.example/app/quorane
env QUORANE_CONTACT_EMAIL contato@example.org
env QUORANE_FILES_BASE https://arquivos.example/
env QUORANE_NOTICES_FILE_ID avisos-01
net online
http https://arquivos.example/uc?export=download&id=avisos-01 200 ../data/notices.txt
restart
wait 4.1
expect get Recado /text "Culto de oração na sexta-feira."
call SetAba 1
tap OptShare
expect system /shares/0/text "Baixe o app 'Quorane' e viva experiências gloriosas com o Senhor Jesus: https://loja.example/app/quorane"
tap OptRate
tap OptContact
expect system /urls ["https://loja.example/app/quorane","mailto:contato@example.org?subject=Fale%20conosco&body=%0a"]
# A plain notices address wins over the base and id.
env QUORANE_NOTICES_URL https://avisos.example/avisos.txt
http https://avisos.example/avisos.txt 200 ../data/notices-plain.txt
restart
wait 4.1
expect get Recado /text "Avisos de outro endereço."
call SetAba 1
open fail
tap OptContact
expect get ToastMsg /text "Não foi possível abrir. Endereço copiado."
expect system /copies ["contato@example.org"]
open ok
# The last row lies under the tab bar until the list is scrolled: drag it up first.
touch began 540 1500
touch moved 540 1100
touch ended 540 1100
tap OptQuit
expect system /quit true
