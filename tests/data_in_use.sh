#!/bin/sh
# `quorane backup` and `quorane restore` refuse while a running copy of the app holds the data folder (here the
# shell, holding its lock), say so, and change nothing (a restore's folder under way included, which a
# second copy of the app leaves alone too); once it is gone they work. Where the lock cannot be taken at all,
# the app still opens, but a restore refuses and the start leaves a restore's folder alone.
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
# A restore under way: its unpacked folder beside the data folder is its own while it holds the lock.
mkdir -p "$work/data.restore-new" && echo "being unpacked" > "$work/data.restore-new/Notas.dat"
if "$quorane" script - --data "$work/data" < /dev/null 2> "$work/err"; then echo "a second copy started"; exit 1; fi
grep -q "O Quorane já está aberto com estes dados." "$work/err" || { echo "the second copy said:"; cat "$work/err"; exit 1; }
[ -f "$work/data.restore-new/Notas.dat" ] || { echo "the start of a second copy removed the restore's folder"; exit 1; }
for verb in backup restore; do
    if "$quorane" $verb "$work/before.zip" --data "$work/data" 2> "$work/err"; then
        echo "$verb ran under a running app"; exit 1
    fi
    grep -q "O Quorane já está aberto com estes dados." "$work/err" || { echo "$verb said:"; cat "$work/err"; exit 1; }
done
cmp -s "$work/data/Notas.dat" "$work/kept.dat" || { echo "the data changed"; exit 1; }
exec 9>&-
"$quorane" restore "$work/before.zip" --data "$work/data" > /dev/null || { echo "restore failed once free"; exit 1; }
[ ! -e "$work/data.restore-new" ] || { echo "a restore's folder that no copy holds was left"; exit 1; }

# A folder where the lock file goes: nothing can lock these data.
rm -f "$work/data.lock" && mkdir "$work/data.lock"
mkdir -p "$work/data.restore-new" && echo "being unpacked" > "$work/data.restore-new/Notas.dat"
cp "$work/data/Notas.dat" "$work/kept.dat"
if "$quorane" restore "$work/before.zip" --data "$work/data" 2> "$work/err"; then
    echo "a restore ran without the lock"; exit 1
fi
grep -q "refused, nothing changed: the data folder cannot be locked" "$work/err" || { echo "restore said:"; cat "$work/err"; exit 1; }
printf 'start\nwait 4\nexpect scene /scene "Home"\n' | "$quorane" script - --data "$work/data" > "$work/out" 2> "$work/err" ||
    { echo "the app did not open without the lock:"; cat "$work/out" "$work/err"; exit 1; }
grep -q "warning: cannot open the lock file" "$work/err" || { echo "the app said:"; cat "$work/err"; exit 1; }
[ -f "$work/data.restore-new/Notas.dat" ] || { echo "a start without the lock removed a restore's folder"; exit 1; }
cmp -s "$work/data/Notas.dat" "$work/kept.dat" || { echo "the data changed"; exit 1; }
echo ok
