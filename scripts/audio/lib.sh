# shellcheck shell=bash
# Shared helpers for generate-audio.sh (sourced, not run).
#
# Everything works on 44.1 kHz 32-bit float WAV files in $WORK and uses sox in repeatable mode (-R), so the same
# script on the same Debian packages makes the same files.
#
# Seamless loops: a loop of L samples is built as a signal whose every layer repeats with period L (events placed on
# a circular timeline, sines and modulators with a whole number of periods in L, noise generated L samples long).
# The effects (filters, tremolo, phaser, reverb) then run over three copies and the middle copy is kept, which is the
# steady state of the effects on the periodic signal: its end joins its start exactly.

SR=44100
FLOAT=(-e floating-point -b 32)

sx() { sox -R -V1 "$@"; }

# Samples in a duration given in seconds (decimal).
samples() { awk -v s="$1" -v r="$SR" 'BEGIN { printf "%d", s * r + 0.5 }'; }

# Frequency in Hz of a note name such as A4, C#3 or Bb2 (equal temperament, A4 = 440 Hz).
hz() {
    awk -v n="$1" 'BEGIN {
        base["C"] = -9; base["D"] = -7; base["E"] = -5; base["F"] = -4; base["G"] = -2; base["A"] = 0; base["B"] = 2
        l = substr(n, 1, 1); rest = substr(n, 2); acc = 0
        if (substr(rest, 1, 1) == "#") { acc = 1; rest = substr(rest, 2) }
        else if (substr(rest, 1, 1) == "b") { acc = -1; rest = substr(rest, 2) }
        if (!(l in base) || rest !~ /^-?[0-9]+$/) { print "bad note " n > "/dev/stderr"; exit 1 }
        printf "%.6f", 440 * 2 ^ ((base[l] + acc + (rest - 4) * 12) / 12)
    }'
}

# Frequency of a note rounded to a whole number of periods in a loop of $2 seconds (so a sine held through the whole
# loop ends in phase with its start). The rounding moves a note by at most 1/(2 L) Hz, far below hearing.
hzl() { awk -v f="$(hz "$1")" -v l="$2" -v m="${3:-1}" 'BEGIN { printf "%.6f", int(f * m * l + 0.5) / l }'; }

# A rate in Hz rounded to a whole number of cycles in a loop of $2 seconds (at least one cycle).
ratel() { awk -v f="$1" -v l="$2" 'BEGIN { k = int(f * l + 0.5); if (k < 1) k = 1; printf "%.6f", k / l }'; }

# fold IN OUT L_SECONDS: wrap a timeline onto a circle of L seconds. Whatever runs past the end (the ring of the last
# events) is added onto the start; a shorter timeline is padded with silence.
fold() {
    local in=$1 out=$2 n len
    n=$(samples "$3")
    len=$(soxi -s "$in")
    if [ "$len" -le "$n" ]; then
        sx "$in" "${FLOAT[@]}" "$out" pad 0 "$((n - len))s"
    else
        [ "$((len - n))" -le "$n" ] || { echo "fold: $in is more than twice the loop" >&2; return 1; }
        sx "$in" "${FLOAT[@]}" "$WORK/fold-head.wav" trim 0 "${n}s"
        sx "$in" "${FLOAT[@]}" "$WORK/fold-tail.wav" trim "${n}s"
        sx -m -v 1 "$WORK/fold-head.wav" -v 1 "$WORK/fold-tail.wav" "${FLOAT[@]}" "$out"
        rm -f "$WORK/fold-head.wav" "$WORK/fold-tail.wav"
    fi
}

# loopfx IN OUT EFFECT...: run effects over a periodic signal of exactly one loop and keep their steady state.
loopfx() {
    local in=$1 out=$2 n
    shift 2
    n=$(soxi -s "$in")
    sx "$in" "${FLOAT[@]}" "$out" repeat 2 "$@" trim "${n}s" "${n}s"
}

# mixdown OUT IN...: sum the inputs without scaling (inputs may be files or "|sox ... -p" pipes).
mixdown() {
    local out=$1 args=()
    shift
    if [ $# -eq 1 ]; then
        sx "$1" "${FLOAT[@]}" "$out"
        return
    fi
    for i in "$@"; do args+=(-v 1 "$i"); done
    sx -m "${args[@]}" "${FLOAT[@]}" "$out"
}

# Level in dBFS of a file: "peak rms" over all channels (the loudest channel's figures).
levels() {
    sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ { pk = $4 } /^RMS lev dB/ { rms = $4 } END { print pk, rms }'
}

# level IN OUT TARGET_RMS_DB PEAK_CEILING_DB: set the RMS level, lowered if needed so the peak stays under the
# ceiling.
level() {
    local in=$1 out=$2 target=$3 ceiling=$4 pk rms gain
    read -r pk rms < <(levels "$in")
    gain=$(awk -v t="$target" -v c="$ceiling" -v p="$pk" -v r="$rms" 'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')
    sx "$in" "${FLOAT[@]}" "$out" gain "$gain"
}

# encode IN OUT QUALITY: Ogg Vorbis at the given quality (-q).
encode() {
    mkdir -p "$(dirname "$2")"
    sx "$1" -C "$3" "$2"
}

# report FILE: one line on what was made.
report() {
    local f=$1 d pk rms
    d=$(soxi -D "$f")
    read -r pk rms < <(levels "$f")
    printf '  %-34s %7.2f s %7d bytes  peak %6s dBFS  rms %6s dBFS\n' "${f#"$OUT"/}" "$d" "$(stat -c %s "$f")" "$pk" "$rms"
}
