#!/bin/sh
# `quorane backup` and `quorane restore` refuse while a running copy of the app holds the data folder (here the
# shell, holding its lock), say so, and change nothing; once it is gone they work.
set -u
quorane="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
echo '{"$class":"ListaNotas","notas":[]}' | "$quorane" records encode "$work/data/Notas.dat" || exit 1
cp "$work/data/Notas.dat" "$work/kept.dat"
"$quorane" backup "$work/before.zip" --data "$work/data" > /dev/null || { echo "the first backup failed"; exit 1; }
# This shell holds the lock as a running app would.
exec 9> "$work/data.lock"
flock -n 9 || { echo "cannot take the lock"; exit 1; }
for verb in backup restore; do
    if "$quorane" $verb "$work/before.zip" --data "$work/data" 2> "$work/err"; then
        echo "$verb ran under a running app"; exit 1
    fi
    grep -q "O Quorane já está aberto com estes dados." "$work/err" || { echo "$verb said:"; cat "$work/err"; exit 1; }
done
cmp -s "$work/data/Notas.dat" "$work/kept.dat" || { echo "the data changed"; exit 1; }
exec 9>&-
"$quorane" restore "$work/before.zip" --data "$work/data" > /dev/null || { echo "restore failed once free"; exit 1; }
echo ok
