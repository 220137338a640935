# The last step of a new prayer clock promises a reminder at each hour only where the device can show one;
# without a notification service it says that none will appear.
now 2025-03-10T20:15:00
start
wait 3.6
call SetTransition
wait 1
tap ToolRelogio
expect scene /scene "PropositoRelogio"
tap btnProximoModelo
tap btnProximoOracoes
expect anim Abas /ints/idAba 2
expect get PromessaLembretes /text "Você receberá um lembrete em cada horário."
expect get AvisoLembretes /active false
call Voltar
wait 1
notify off
tap ToolRelogio
tap btnProximoModelo
tap btnProximoOracoes
expect get PromessaLembretes /text "Este aparelho não mostra notificações: os lembretes não vão aparecer. Volte ao app em cada horário."
expect get AvisoLembretes /active false
