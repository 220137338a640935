# Screenshots of every screen, for the README and for review:
#   build/quorane script docs/screenshots/screens.qs
now 2025-03-10T08:30:00
start
wait 1.5
screenshot intro.png
wait 3
screenshot home.png
call SetAba 1
wait 1
screenshot options.png
call SetAba 0
wait 0.5
call CarregaCena "AlertaJejum"
wait 1.5
now 2025-03-10T08:30:00
call IniciarJejum
wait 1
screenshot fasting.png
call Voltar
wait 1
call CarregaCena "Stats"
wait 1.5
screenshot stats.png
call Voltar
wait 1
call SetAba 1
wait 0.6
call CarregaCena "Credits"
wait 1.5
screenshot credits.png
