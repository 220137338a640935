# The night veil that lifts off the sky as it opens lets a tap through to the sky.
fps 16
start
wait 4.25
tap ToolCeu
wait 2.3
expect scene /scene "Ceu"
expect get Fade /active true
tap Night
expect anim Block /bools/On true
