# The background music service under the swipe cards: the sound crosses as 16-bit bytes through the six Android
# calls in their order; pause and resume follow the app to the background and back; the note button stops it, and
# so does leaving the screen.
start
wait 3.6
expect android /calls []
call CarregaCena "Cards"
wait 0.6
# 4410 samples of -1, -0.98, -0.96 ...: 8820 bytes, -32767 first (01 80), then -32111 (91 82).
expect android /calls [{"args":[],"class":"android.app.Activity","method":"<current>"},{"args":[{"object":"android.app.Activity"},"com.example.MusicService"],"class":"android.content.Intent","method":"<init>"},{"args":["audioData",{"bytes":8820,"head":[1,128,145,130,32,133,176,135]}],"class":"android.content.Intent","method":"putExtra"},{"args":[{"object":"android.content.Intent"}],"class":"android.app.Activity","method":"startService"},{"args":[],"class":"com.example.MusicService","method":"<init>"},{"args":[],"class":"com.example.MusicService","method":"resumeMusic"}]

away 30
expect android /calls [{"args":[],"class":"com.example.MusicService","method":"pauseMusic"},{"args":[],"class":"com.example.MusicService","method":"resumeMusic"}]

tap btnMusica
expect android /calls [{"args":[],"class":"com.example.MusicService","method":"stopSelf"}]
away 5
expect android /calls []

# Leaving with the music on stops it.
restart
wait 3.6
call CarregaCena "Cards"
wait 0.6
expect android /calls/5/method "resumeMusic"
call Voltar
wait 0.1
expect scene /scene "Home"
expect android /calls [{"args":[],"class":"com.example.MusicService","method":"stopSelf"}]
