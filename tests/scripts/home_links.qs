# Sharing the app (the copy is told in the app), the store link, the contact message (an address nothing
# can open is copied instead, and said so) and quitting.
start
wait 4.1
call SetAba 1
tap OptShare
expect system /shares/0/title "Quorane"
expect get ToastMsg /text "Texto copiado"
expect anim toastAnim /fired ["Toast"]
tap OptShare
expect system /shares/0/text "Baixe o app 'Quorane' e viva experiências gloriosas com o Senhor Jesus: https://play.google.com/store/apps/details?id=app.quorane"
tap OptRate
tap OptContact
expect system /urls ["https://play.google.com/store/apps/details?id=app.quorane","mailto:contato@quorane.app?subject=Fale%20conosco&body=%0a"]
open fail
tap OptContact
expect get ToastMsg /text "Não foi possível abrir. Endereço copiado."
expect system /copies ["contato@quorane.app"]
# The last row lies under the tab bar until the list is scrolled: drag it up first.
touch began 540 1500
touch moved 540 1100
touch ended 540 1100
tap OptQuit
expect system /quit true
