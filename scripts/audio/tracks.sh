# shellcheck shell=bash
# Background tracks and ambient loops for generate-audio.sh (sourced, not run). Needs lib.sh.
#
# Each track_N function writes one loop as a float WAV, periodic with its loop length (see lib.sh), stereo, 44.1 kHz.

# ---- building blocks -------------------------------------------------------------------------------------------------

# noise OUT SECONDS CHANNELS EFFECT...: white noise of exactly one loop, shaped by effects run in their steady state.
# A jump from the last noise sample to the first is no different from any other step of white noise; the filters
# after it make it smooth. Two channels share most of their noise (NOISE_SIDE sets how much differs): wide enough,
# and much cheaper to encode than two unrelated channels.
NOISE_SIDE=${NOISE_SIDE:-0.3}
noise() {
    local out=$1 secs=$2 ch=$3 width=()
    shift 3
    if [ "$ch" = 2 ]; then
        width=(remix "1v$(awk -v s="$NOISE_SIDE" 'BEGIN { print 1 - s }'),2v$NOISE_SIDE" \
            "1v$NOISE_SIDE,2v$(awk -v s="$NOISE_SIDE" 'BEGIN { print 1 - s }')")
    fi
    sx -r "$SR" -c "$ch" -n "${FLOAT[@]}" "$WORK/noise-raw.wav" synth "$(samples "$secs")s" whitenoise "${width[@]}"
    loopfx "$WORK/noise-raw.wav" "$out" "$@"
    rm -f "$WORK/noise-raw.wav"
}

# tones OUT SECONDS VOICE...: a sum of held sines, each VOICE "note:weight[:rate:depth]" (tremolo of rate Hz and depth %
# when given). Frequencies and rates are rounded to whole cycles in the loop, so the sum is periodic as it stands.
# A note may carry a multiplier ("D2*3" is the third harmonic of D2) or an offset in Hz ("D2+0.125").
tones() {
    local out=$1 secs=$2 n pipes=() voice note w rate depth f mult off fx
    shift 2
    n=$(samples "$secs")
    for voice in "$@"; do
        IFS=: read -r note w rate depth <<<"$voice"
        mult=1 off=0
        if [[ $note == *\** ]]; then mult=${note#*\*}; note=${note%\**}; fi
        if [[ $note == *+* ]]; then off=${note#*+}; note=${note%+*}; fi
        f=$(awk -v f="$(hzl "$note" "$secs" "$mult")" -v o="$off" 'BEGIN { printf "%.6f", f + o }')
        fx=(vol "$w")
        if [ -n "${rate:-}" ]; then fx=(tremolo "$(ratel "$rate" "$secs")" "$depth" "${fx[@]}"); fi
        pipes+=("|sox -R -V1 -r $SR -c 1 -n -p synth ${n}s sine $f ${fx[*]}")
    done
    mixdown "$out" "${pipes[@]}"
}

# chord OUT SECONDS FADE BASS NOTE...: one held pad chord that fades in and out over FADE seconds (quarter-sine, so two
# overlapping chords keep an even loudness). Each upper note is a sine with a slightly detuned triangle beside it; the
# bass is a plain sine an octave or two below.
chord() {
    local out=$1 secs=$2 fade=$3 bass=$4 synth=() mix=() ch=1 f
    shift 4
    synth=(sine "$(hz "$bass")")
    mix=("1v0.32")
    for note in "$@"; do
        f=$(hz "$note")
        synth+=(sine "$f" triangle "$(awk -v f="$f" 'BEGIN { printf "%.4f", f * 1.0035 }')")
        mix+=("$((ch + 1))v0.16" "$((ch + 2))v0.05")
        ch=$((ch + 2))
    done
    local IFS=,
    sx -r "$SR" -c "$ch" -n "${FLOAT[@]}" "$out" synth "$secs" "${synth[@]}" remix -m "${mix[*]}" \
        lowpass 2400 fade q "$fade" "$secs" "$fade"
}

# arpeggio OUT STEP RING NOTE...: plucked notes one STEP apart, each left to ring RING seconds (a plucked string
# dies away by itself, about 10 dB a second, so it is far below hearing when cut).
arpeggio() {
    local out=$1 step=$2 ring=$3 synth=() delays=() mix=() k=0
    shift 3
    for note in "$@"; do
        synth+=(pluck "$(hz "$note")")
        delays+=("$(awk -v s="$step" -v k="$k" 'BEGIN { printf "%.4f", s * k }')")
        k=$((k + 1))
        mix+=("${k}v0.45")
    done
    local IFS=,
    sx -r "$SR" -c "$k" -n "${FLOAT[@]}" "$out" synth "$ring" "${synth[@]}" delay "${delays[@]}" remix -m "${mix[*]}" \
        lowpass 3200
}

# bell OUT NOTE SECONDS: a soft chime (a few inharmonic partials) dying away over SECONDS; three stacked linear
# fades give a (1 - t)^3 envelope, close to the quick-then-slow decay of a struck bell.
bell() {
    local f
    f=$(hz "$2")
    sx -r "$SR" -c 3 -n "${FLOAT[@]}" "$1" synth "$3" sine "$f" sine "$(awk -v f="$f" 'BEGIN { print f * 2.76 }')" \
        sine "$(awk -v f="$f" 'BEGIN { print f * 5.40 }')" remix -m 1v0.5,2v0.14,3v0.05 lowpass 5000 \
        fade t 0.004 "$3" "$(awk -v s="$3" 'BEGIN { print s - 0.004 }')" fade t 0 "$3" "$3" fade t 0 "$3" "$3"
}

# timeline OUT SECONDS OFFSET:FILE...: place events on a circular timeline of one loop (see fold).
timeline() {
    local out=$1 secs=$2 pipes=() ev
    shift 2
    for ev in "$@"; do pipes+=("|sox -R -V1 ${ev#*:} -p pad ${ev%%:*}"); done
    mixdown "$WORK/timeline.wav" "${pipes[@]}"
    fold "$WORK/timeline.wav" "$out" "$secs"
    rm -f "$WORK/timeline.wav"
}

# progression OUT SECONDS STEP FADE "BASS NOTE..."...: pad chords one STEP apart, each held STEP + FADE seconds, so
# that each fades out while the next fades in; the last one fades out over the start of the loop.
progression() {
    local out=$1 secs=$2 step=$3 fade=$4 i=0 evs=() c
    shift 4
    for c in "$@"; do
        # shellcheck disable=SC2086
        chord "$WORK/chord-$i.wav" "$(awk -v s="$step" -v f="$fade" 'BEGIN { print s + f }')" "$fade" $c
        evs+=("$(awk -v s="$step" -v i="$i" 'BEGIN { print s * i }'):$WORK/chord-$i.wav")
        i=$((i + 1))
    done
    timeline "$out" "$secs" "${evs[@]}"
    rm -f "$WORK"/chord-*.wav
}

stereo() { sx "$1" "${FLOAT[@]}" "$2" channels 2; }

# finish NAME SECONDS OUT LAYER...: mix stereo layers of one loop, add the room, set the level and encode.
finish() {
    local out=$1 secs=$2 room=$3
    shift 3
    mixdown "$WORK/mix.wav" "$@"
    # shellcheck disable=SC2086
    loopfx "$WORK/mix.wav" "$WORK/wet.wav" highpass 35 $room
    level "$WORK/wet.wav" "$WORK/level.wav" "$TRACK_RMS" "$TRACK_PEAK"
    encode "$WORK/level.wav" "$out" "$TRACK_QUALITY"
    rm -f "$WORK"/*.wav
    report "$out"
}

# ---- the tracks ------------------------------------------------------------------------------------------------------

# 0: warm pad in C major, eight chords of 8 s.
track_0() {
    local L=64
    progression "$WORK/pad.wav" $L 8 3 \
        "C2 G3 B3 D4 E4" "E2 G3 B3 D4 E4" "A1 E3 G3 C4 E4" "F2 A3 C4 E4 G4" \
        "D2 F3 A3 C4 E4" "G2 D3 G3 C4 D4" "F2 C4 E4 A4" "G2 B3 D4 G4"
    loopfx "$WORK/pad.wav" "$WORK/pad2.wav" tremolo "$(ratel 0.11 $L)" 12 channels 2
    tones "$WORK/air.wav" $L "C5:0.08:0.05:90" "G5:0.06:0.08:90" "E6:0.03:0.03:100"
    stereo "$WORK/air.wav" "$WORK/air2.wav"
    finish "$1" $L "reverb 85 60 100 100 30" "$WORK/pad2.wav" "$WORK/air2.wav"
}

# 1: soft rain with a low A minor drone.
track_1() {
    local L=64
    noise "$WORK/rain.wav" $L 2 highpass 600 lowpass 7000 equalizer 3500 1.5q -4 tremolo "$(ratel 0.047 $L)" 25 vol 0.22
    noise "$WORK/patter.wav" $L 2 highpass 2500 lowpass 9000 tremolo "$(ratel 0.078 $L)" 60 vol 0.14
    noise "$WORK/rumble.wav" $L 2 lowpass 300 lowpass 300 vol 0.5
    tones "$WORK/drone.wav" $L "A2:0.03:0.031:50" "E3:0.02:0.047:70" "A3:0.014:0.078:80" "C4:0.009:0.11:90"
    loopfx "$WORK/drone.wav" "$WORK/drone2.wav" channels 2 reverb 70 50 100 100 20
    finish "$1" $L "reverb 30 60 60 100 0 -6" "$WORK/rain.wav" "$WORK/patter.wav" "$WORK/rumble.wav" "$WORK/drone2.wav"
}

# 2: wind with distant chimes (D major pentatonic).
track_2() {
    local L=64 evs=() t note i=0
    noise "$WORK/wind.wav" $L 2 bandpass 500 1.2o phaser 0.8 0.74 3 0.5 "$(ratel 0.125 $L)" -s \
        tremolo "$(ratel 0.047 $L)" 60 vol 0.9
    noise "$WORK/gust.wav" $L 2 bandpass 1100 0.8o tremolo "$(ratel 0.078 $L)" 80 vol 0.35
    noise "$WORK/low.wav" $L 2 lowpass 180 lowpass 180 vol 0.6
    for t in 2.0:D5 5.5:A5 7.0:F#5 13.0:B5 17.5:E5 19.0:A5 26.0:D6 31.0:F#5 34.5:B5 41.0:A5 44.0:E5 49.5:D5 \
             53.0:F#5 58.5:A5; do
        note=${t#*:}
        bell "$WORK/bell-$i.wav" "$note" 7
        evs+=("${t%%:*}:$WORK/bell-$i.wav")
        i=$((i + 1))
    done
    timeline "$WORK/bells.wav" $L "${evs[@]}"
    loopfx "$WORK/bells.wav" "$WORK/bells2.wav" vol 0.2 channels 2 reverb 80 40 100 100 40
    finish "$1" $L "reverb 40 60 80 100 0 -6" "$WORK/wind.wav" "$WORK/gust.wav" "$WORK/low.wav" "$WORK/bells2.wav"
}

# 3: slow plucked arpeggio over Am - F - C - G, with a soft pad beneath.
track_3() {
    local L=64 evs=() i=0 bar pattern
    local -a bars=(
        "A2 E3 A3 C4 E4 C4 A3 E3" "A2 E3 A3 C4 E4 B4 A4 E4"
        "F2 C3 F3 A3 C4 A3 F3 C3" "F2 C3 F3 A3 C4 G4 E4 C4"
        "C3 G3 C4 E4 G4 E4 C4 G3" "C3 G3 C4 E4 G4 D5 C5 G4"
        "G2 D3 G3 B3 D4 B3 G3 D3" "G2 D3 G3 B3 D4 A4 G4 D4"
    )
    for bar in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do
        pattern=${bars[$((bar % 8))]}
        # shellcheck disable=SC2086
        arpeggio "$WORK/bar-$bar.wav" 0.5 6.5 $pattern
        evs+=("$((bar * 4)):$WORK/bar-$bar.wav")
    done
    timeline "$WORK/arp.wav" $L "${evs[@]}"
    loopfx "$WORK/arp.wav" "$WORK/arp2.wav" vol 3 channels 2 echo 0.8 0.6 375 0.2
    progression "$WORK/pad.wav" $L 8 2.5 "A1 E3 A3 C4" "F1 C3 F3 A3" "C2 G3 C4 E4" "G1 D3 G3 B3" \
        "A1 E3 A3 C4" "F1 C3 F3 A3" "C2 G3 C4 E4" "G1 D3 G3 B3"
    loopfx "$WORK/pad.wav" "$WORK/pad2.wav" vol 0.09 lowpass 1200 channels 2
    finish "$1" $L "reverb 65 50 90 100 20" "$WORK/arp2.wav" "$WORK/pad2.wav"
}

# 4: meditative drone on D with slowly rising and falling overtones.
track_4() {
    local L=64
    tones "$WORK/drone.wav" $L "D2:0.30" "D2+0.125:0.20" "A2:0.16:0.047:30" "D3:0.12:0.031:40" \
        "D2*3:0.06:0.031:100" "D2*4:0.05:0.047:100" "D2*5:0.035:0.062:100" "D2*6:0.03:0.094:100" \
        "D2*8:0.018:0.11:100" "D2*10:0.01:0.039:100"
    loopfx "$WORK/drone.wav" "$WORK/drone2.wav" lowpass 3000 channels 2 reverb 90 50 100 100 40
    noise "$WORK/breath.wav" $L 2 bandpass 350 1.5o tremolo "$(ratel 0.075 $L)" 90 vol 0.6
    finish "$1" $L "reverb 50 60 100 100 0 -6" "$WORK/drone2.wav" "$WORK/breath.wav"
}

# 5: sea waves with a high, gentle pad in F major, four chords of 16 s.
track_5() {
    local L=64
    noise "$WORK/waves.wav" $L 2 lowpass 900 highpass 80 tremolo "$(ratel 0.11 $L)" 85 vol 0.5
    noise "$WORK/foam.wav" $L 2 highpass 1800 lowpass 6000 tremolo "$(ratel 0.11 $L)" 95 delay 0.8 0.9 vol 0.13
    progression "$WORK/pad.wav" $L 16 4 "F2 A3 C4 E4 A4" "D2 F3 A3 C4 F4" "Bb1 F3 A3 D4 F4" "C2 G3 C4 F4 G4"
    loopfx "$WORK/pad.wav" "$WORK/pad2.wav" vol 0.09 lowpass 1600 channels 2 reverb 80 60 100 100 30
    finish "$1" $L "reverb 30 60 60 100 0 -6" "$WORK/waves.wav" "$WORK/foam.wav" "$WORK/pad2.wav"
}

# Ambient 0: night sky, airy noise, high soft tones and far crickets.
ambient_0() {
    local L=64
    noise "$WORK/air.wav" $L 2 bandpass 5000 1.2o tremolo "$(ratel 0.031 $L)" 40 vol 0.12
    tones "$WORK/shimmer.wav" $L "E2:0.04:0.031:30" "B2:0.028:0.047:50" "E5:0.012:0.062:100" "B5:0.008:0.094:100" \
        "F#6:0.005:0.078:100"
    loopfx "$WORK/shimmer.wav" "$WORK/shimmer2.wav" channels 2 reverb 90 50 100 100 40
    tones "$WORK/cricket.wav" $L "C#8:0.5"
    loopfx "$WORK/cricket.wav" "$WORK/cricket2.wav" tremolo "$(ratel 30 $L)" 100 tremolo "$(ratel 2.5 $L)" 100 \
        tremolo "$(ratel 0.14 $L)" 100 vol 0.32 lowpass 6000 remix 1v0.8 1v0.4 reverb 50 50 100 100 10
    finish "$1" $L "" "$WORK/air.wav" "$WORK/shimmer2.wav" "$WORK/cricket2.wav"
}

# ---- the sound pack --------------------------------------------------------------------------------------------------
# Downloadable sounds of the meditation library (generate-audio.sh pack): the same building blocks in other keys and
# colours, one file per library id.

# quorane-aurora: a dawn pad in G major, six chords of 8 s, with a high shimmer.
pack_aurora() {
    local L=48
    progression "$WORK/pad.wav" $L 8 3 \
        "G2 D3 B3 D4 G4" "E2 G3 B3 D4 G4" "C2 G3 C4 E4 G4" "D2 F#3 A3 D4 A4" "B1 D3 G3 B3 D4" "C2 E3 G3 C4 E4"
    loopfx "$WORK/pad.wav" "$WORK/pad2.wav" tremolo "$(ratel 0.083 $L)" 10 channels 2
    tones "$WORK/air.wav" $L "D5:0.06:0.042:90" "B5:0.04:0.063:90" "G6:0.02:0.021:100"
    stereo "$WORK/air.wav" "$WORK/air2.wav"
    finish "$1" $L "reverb 90 60 100 100 30" "$WORK/pad2.wav" "$WORK/air2.wav"
}

# quorane-riacho: a brook, quick bright water over a soft low stream, and a faint drone on E.
pack_riacho() {
    local L=48
    noise "$WORK/water.wav" $L 2 highpass 1200 lowpass 8000 tremolo "$(ratel 3.1 $L)" 50 tremolo "$(ratel 0.21 $L)" 40 \
        vol 0.2
    noise "$WORK/stream.wav" $L 2 bandpass 400 1.5o tremolo "$(ratel 0.125 $L)" 40 vol 0.5
    tones "$WORK/drone.wav" $L "E2:0.03:0.042:50" "B2:0.02:0.063:70" "E3:0.012:0.083:80"
    loopfx "$WORK/drone.wav" "$WORK/drone2.wav" channels 2 reverb 70 50 100 100 20
    finish "$1" $L "reverb 25 60 60 100 0 -6" "$WORK/water.wav" "$WORK/stream.wav" "$WORK/drone2.wav"
}

# quorane-noite: a still night, far crickets over a low, slowly breathing chord on F.
pack_noite() {
    local L=48
    tones "$WORK/low.wav" $L "F2:0.05:0.042:40" "C3:0.035:0.063:50" "A3:0.015:0.083:90" "C5:0.006:0.104:100"
    loopfx "$WORK/low.wav" "$WORK/low2.wav" channels 2 reverb 90 50 100 100 40
    tones "$WORK/cricket.wav" $L "D8:0.4"
    loopfx "$WORK/cricket.wav" "$WORK/cricket2.wav" tremolo "$(ratel 28 $L)" 100 tremolo "$(ratel 1.9 $L)" 100 \
        tremolo "$(ratel 0.104 $L)" 100 vol 0.25 lowpass 6000 remix 1v0.4 1v0.8 reverb 50 50 100 100 10
    noise "$WORK/air.wav" $L 2 bandpass 4000 1.2o tremolo "$(ratel 0.042 $L)" 40 vol 0.08
    finish "$1" $L "" "$WORK/low2.wav" "$WORK/cricket2.wav" "$WORK/air.wav"
}

# quorane-harpa: a harp-like arpeggio over D - Bm - G - A.
pack_harpa() {
    local L=48 evs=() bar pattern
    local -a bars=("D3 A3 D4 F#4 A4 F#4 D4 A3" "B2 F#3 B3 D4 F#4 D4 B3 F#3" "G2 D3 G3 B3 D4 B3 G3 D3"
        "A2 E3 A3 C#4 E4 C#4 A3 E3")
    for bar in 0 1 2 3 4 5 6 7 8 9 10 11; do
        pattern=${bars[$((bar % 4))]}
        # shellcheck disable=SC2086
        arpeggio "$WORK/bar-$bar.wav" 0.5 6.5 $pattern
        evs+=("$((bar * 4)):$WORK/bar-$bar.wav")
    done
    timeline "$WORK/arp.wav" $L "${evs[@]}"
    loopfx "$WORK/arp.wav" "$WORK/arp2.wav" vol 3 channels 2 echo 0.8 0.6 420 0.2
    finish "$1" $L "reverb 70 50 90 100 20" "$WORK/arp2.wav"
}

# quorane-monte: a mountain drone on A with slow overtones and a breath of wind.
pack_monte() {
    local L=48
    tones "$WORK/drone.wav" $L "A1:0.30" "A1+0.125:0.2" "E2:0.16:0.042:30" "A2:0.12:0.021:40" \
        "A1*3:0.06:0.021:100" "A1*4:0.05:0.042:100" "A1*5:0.035:0.063:100" "A1*6:0.025:0.083:100"
    loopfx "$WORK/drone.wav" "$WORK/drone2.wav" lowpass 2500 channels 2 reverb 90 50 100 100 40
    noise "$WORK/breath.wav" $L 2 bandpass 300 1.5o tremolo "$(ratel 0.063 $L)" 90 vol 0.5
    finish "$1" $L "reverb 50 60 100 100 0 -6" "$WORK/drone2.wav" "$WORK/breath.wav"
}

# quorane-brisa: a breeze over a field, with far chimes (G major pentatonic).
pack_brisa() {
    local L=48 evs=() t i=0
    noise "$WORK/wind.wav" $L 2 bandpass 700 1.2o tremolo "$(ratel 0.063 $L)" 60 vol 0.7
    noise "$WORK/leaves.wav" $L 2 highpass 3000 lowpass 8000 tremolo "$(ratel 0.104 $L)" 80 vol 0.08
    for t in 3.0:G5 8.5:D6 12.0:B5 19.5:E6 24.0:A5 30.5:G5 36.0:D6 41.5:B5; do
        bell "$WORK/bell-$i.wav" "${t#*:}" 6
        evs+=("${t%%:*}:$WORK/bell-$i.wav")
        i=$((i + 1))
    done
    timeline "$WORK/bells.wav" $L "${evs[@]}"
    loopfx "$WORK/bells.wav" "$WORK/bells2.wav" vol 0.18 channels 2 reverb 80 40 100 100 40
    finish "$1" $L "reverb 40 60 80 100 0 -6" "$WORK/wind.wav" "$WORK/leaves.wav" "$WORK/bells2.wav"
}

# The pack's ids, in the library's order (entries 6 to 11).
PACK_IDS=(quorane-aurora quorane-riacho quorane-noite quorane-harpa quorane-monte quorane-brisa)
