#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Generates the app's built-in sounds from Debian's espeak-ng and sox, as Ogg Vorbis:
#   Sons/Pray/Audios/N, Sons/Pray/{intro,inicio,noSequence,fim}/N   spoken prompts of the prayer session
#   Sons/Respiracao/{iniciada,inspire,segure,expire,finalizada}/N    spoken cues of the breathing exercise
#   Trilhas/0 .. Trilhas/5                                           background tracks, seamless loops of 64 s
#   Sons/Ambient/0                                                   ambient loop of the sky screen
#   soundpack/ID.mp3                                                 the sound pack: the meditation library's
#                                                                    downloadable sounds, as MP3 (not by default)
# The texts are in scripts/audio/prompts.tsv and the tracks in scripts/audio/tracks.sh. Fixed texts, parameters and
# sox's repeatable mode make a re-run give the same files.
#
# Usage: scripts/generate-audio.sh [--out DIR] [voice|tracks|ambient|pack ...]
#   --out DIR   where Sons/, Trilhas/ and soundpack/ are written (default: the resources folder of the source tree)
#   voice, tracks, ambient, pack   make only these groups (default: voice, tracks and ambient; the build makes the
#               pack into build/soundpack/, ready for any static web host)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OUT=$(cd "$here/.." && pwd)/resources
groups=()
while [ $# -gt 0 ]; do
    case $1 in
        --out) OUT=$2; shift 2 ;;
        voice | tracks | ambient | pack) groups+=("$1"); shift ;;
        -h | --help) sed -n '3,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "generate-audio: unknown argument '$1'" >&2; exit 2 ;;
    esac
done
[ ${#groups[@]} -gt 0 ] || groups=(voice tracks ambient)

for tool in espeak-ng sox soxi awk; do
    command -v "$tool" >/dev/null || { echo "generate-audio: '$tool' is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis' || {
    echo "generate-audio: this sox cannot write Ogg Vorbis" >&2
    exit 1
}

mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/quorane-audio.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8

. "$here/audio/lib.sh"
. "$here/audio/tracks.sh"

# Speech: espeak-ng's Brazilian Portuguese voice with a calm male variant, slower and a little lower than its default,
# then softened with sox: the low rumble and the hard top cut, the harsh presence band lowered, a little warmth, a
# compressor that tames the synthesiser's sharp onsets so the words carry at an even level (about -17 dBFS RMS while
# speaking), a small room, and the peak set to -3 dBFS. Mono 22.05 kHz is plenty for a voice.
VOICE=roa/pt-BR+Henrique
VOICE_RATE=130       # words per minute (espeak's default is 175)
VOICE_PITCH=40       # 0-99 (default 50)
VOICE_GAP=3          # extra pause between words, in 10 ms units
VOICE_PEAK=-3        # dBFS
VOICE_QUALITY=3      # Vorbis -q

# Tracks sit under the voice, about 5 dB below the spoken prompts' level, so a prompt stays clear over a track at
# full volume.
TRACK_RMS=-22        # dBFS
TRACK_PEAK=-3        # dBFS, never above
TRACK_QUALITY=2      # Vorbis -q

speak() {
    local name=$1 text=$2 out="$OUT/Sons/$1.ogg"
    espeak-ng -v "$VOICE" -s "$VOICE_RATE" -p "$VOICE_PITCH" -g "$VOICE_GAP" -w "$WORK/speech.wav" -- "$text"
    sx "$WORK/speech.wav" "${FLOAT[@]}" "$WORK/voice.wav" rate -v 44100 pad 0.25 1.0 \
        highpass 90 lowpass 7000 equalizer 3200 1.2q -3 bass 2 150 \
        compand 0.0003,0.08 6:-80,-80,-40,-25,-20,-13,0,-10 0 -90 0.003 \
        reverb 35 60 40 0 10 -4 rate -v 22050 gain -n "$VOICE_PEAK"
    encode "$WORK/voice.wav" "$out" "$VOICE_QUALITY"
    # Lossy coding can push a sharp onset above the normalised peak: lower the clip by the excess and encode again.
    local pk over
    read -r pk _ < <(levels "$out")
    over=$(awk -v p="$pk" -v t="$VOICE_PEAK" 'BEGIN { d = p - t; if (d > 0.3) printf "%.2f", d }')
    if [ -n "$over" ]; then
        sx "$WORK/voice.wav" "${FLOAT[@]}" "$WORK/voice2.wav" gain "-$over"
        encode "$WORK/voice2.wav" "$out" "$VOICE_QUALITY"
    fi
    rm -f "$WORK/voice2.wav"
    rm -f "$WORK/speech.wav" "$WORK/voice.wav"
    report "$out"
    printf '      "%s"\n' "$text"
}

for group in "${groups[@]}"; do
    case $group in
        voice)
            echo "generate-audio: spoken clips ($VOICE, $VOICE_RATE wpm) into $OUT/Sons"
            while IFS=$'\t' read -r name text; do
                case $name in '' | '#'*) continue ;; esac
                speak "$name" "$text"
            done <"$here/audio/prompts.tsv"
            ;;
        tracks)
            echo "generate-audio: background tracks into $OUT/Trilhas"
            for n in 0 1 2 3 4 5; do "track_$n" "$OUT/Trilhas/$n.ogg"; done
            ;;
        ambient)
            echo "generate-audio: ambient loops into $OUT/Sons/Ambient"
            ambient_0 "$OUT/Sons/Ambient/0.ogg"
            ;;
        pack)
            # MP3 at 96 kbit/s (sox's -C is the bit rate for MP3): about 600 KB a sound.
            echo "generate-audio: the sound pack into $OUT/soundpack"
            sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* mp3' || {
                echo "generate-audio: this sox cannot write MP3 (libsox-fmt-mp3)" >&2
                exit 1
            }
            for id in "${PACK_IDS[@]}"; do TRACK_QUALITY=96 "pack_${id#quorane-}" "$OUT/soundpack/$id.mp3"; done
            ;;
    esac
done

total=$({ find "$OUT/Sons" "$OUT/Trilhas" "$OUT/soundpack" \( -name '*.ogg' -o -name '*.mp3' \) -printf '%s\n' 2>/dev/null || true; } | awk '{ s += $1 } END { print s + 0 }')
echo "generate-audio: done; all generated sounds together: $total bytes"
