#!/usr/bin/env bash
# The chat's call-for-attention chime: two plucked notes, E5 then B5, with a little room.
# Usage: scripts/audio/chime.sh [OUT_DIR]   (default: resources)
set -euo pipefail
out=${1:-"$(dirname "$0")/../../resources"}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 1 "$tmp/e.wav" synth 1.2 pluck E5 fade q 0.005 1.2 1.0
sox -n -r 44100 -c 1 "$tmp/b.wav" synth 1.2 pluck B5 fade q 0.005 1.2 1.0
sox -m "$tmp/e.wav" "|sox $tmp/b.wav -p pad 0.18" "$tmp/chime.wav" gain -n -6 reverb 30
mkdir -p "$out/Sons/Chat"
sox "$tmp/chime.wav" -C 3 "$out/Sons/Chat/chime.ogg"
echo "made $out/Sons/Chat/chime.ogg ($(soxi -D "$out/Sons/Chat/chime.ogg") s)"
