#!/usr/bin/env bash
# Inspects the generated sounds: duration, size, peak and RMS level of every clip, and for each loop (Trilhas/,
# Sons/Ambient/) how its end joins its start once decoded.
#
# The join check decodes the last and first half second, puts them end to start and keeps the band above 3 kHz, where
# a click shows even under a loud low drone; it then compares the level of the 10 ms window centred on the join with
# the other windows. A clean join is no louder there than the loudest of them; a click stands several dB above. Exits non-zero when a clip clips, a loop is shorter than 60 s or a join jumps.
#
# Usage: scripts/audio/check-audio.sh [DIR]   (default: the resources folder of the source tree)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
dir=${1:-$(cd "$here/../.." && pwd)/resources}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorane-audio-check.XXXXXX")
trap 'rm -rf "$work"' EXIT
bad=0

stats() { sox "$1" -n stats 2>&1 | awk '/^Pk lev dB/ { pk = $4 } /^RMS lev dB/ { rms = $4 } END { print pk, rms }'; }

join() {
    local f=$1 n half=22050 win=441
    n=$(soxi -s "$f")
    sox "$f" "$work/tail.wav" trim "$((n - half))s"
    sox "$f" "$work/head.wav" trim 0 "${half}s"
    sox "$work/tail.wav" "$work/head.wav" -t dat - highpass 3000 | awk -v half="$half" -v win="$win" '
        /^;/ { next }
        {
            # 10 ms windows, one of them centred on the join; the first 0.1 s lets the filter settle
            i = k++
            if (i < 4410) next
            w = int((i - half + int(win / 2) + 100 * win) / win) - 100
            for (c = 2; c <= NF; c++) { ss[w] += $c * $c; cnt[w]++ }
        }
        END {
            m = 0; top = -999
            for (w in ss) {
                if (cnt[w] < win) continue
                db = 10 * log(ss[w] / cnt[w] + 1e-20) / log(10)
                if (w == 0) j = db
                else { v[++m] = db; if (db > top) top = db }
            }
            for (a = 2; a <= m; a++) { x = v[a]; for (b = a - 1; b > 0 && v[b] > x; b--) v[b + 1] = v[b]; v[b + 1] = x }
            med = v[int((m + 1) / 2)]
            printf "high band at the join %.1f dB, around it: median %.1f dB, loudest %.1f dB -> %+.1f dB over the loudest\n", j, med, top, j - top
            exit (j - top > 3)
        }'
}

printf '%-34s %8s %9s %8s %8s\n' file seconds bytes peak rms
total=0
while IFS= read -r f; do
    rel=${f#"$dir"/}
    d=$(soxi -D "$f")
    size=$(stat -c %s "$f")
    total=$((total + size))
    read -r pk rms < <(stats "$f")
    printf '%-34s %8.2f %9d %8s %8s\n' "$rel" "$d" "$size" "$pk" "$rms"
    if awk -v p="$pk" 'BEGIN { exit !(p > -0.1) }'; then echo "  CLIPS (peak $pk dBFS)"; bad=1; fi
    case $rel in
        Trilhas/* | Sons/Ambient/*)
            if awk -v d="$d" 'BEGIN { exit !(d < 60) }'; then echo "  SHORTER THAN 60 s"; bad=1; fi
            printf '  %s Hz, %s ch, %s samples; ' "$(soxi -r "$f")" "$(soxi -c "$f")" "$(soxi -s "$f")"
            join "$f" || { echo "  JOIN JUMPS"; bad=1; }
            ;;
    esac
done < <(find "$dir/Sons" "$dir/Trilhas" -name '*.ogg' 2>/dev/null | sort -V)
echo "total: $total bytes"
exit $bad
