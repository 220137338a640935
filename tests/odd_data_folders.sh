#!/bin/sh
# A data folder that is a mount point (here a 20 MB file system of its own): a restore swaps what it holds
# inside it and leaves it mounted; a backup larger than the room it has is refused before anything is
# unpacked, with the data unchanged; once it is full to the brim, or read-only, a note saved says the disk is
# full (or that it may not write there), stays in its tab, and the notes saved before are left whole. Needs a mount namespace of its own (unshare);
# skipped where there is none.
set -u
quorane="$1"
if [ "${2:-}" != "inside" ]; then
    unshare -rm true 2> /dev/null || { echo "no mount namespace here: skipped"; exit 77; }
    exec unshare -rm sh "$0" "$quorane" inside
fi
work=$(mktemp -d)
trap 'umount "$work/data" 2> /dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/big"
# The user's own installed Bibles (which other runs on this machine may be changing) stay out of these backups.
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
mount -t tmpfs -o size=20m tmpfs "$work/data" || { echo "cannot mount: skipped"; exit 77; }
note() { echo "{\"\$class\":\"ListaNotas\",\"notas\":[{\"\$class\":\"Note\",\"titulo\":\"$1\",\"texto\":null,\"idColor\":0,\"data\":\"2025-03-10T08:00:00\"}]}"; }
note "antes" | "$quorane" records encode "$work/data/Notas.dat" || exit 1
cp "$work/data/Notas.dat" "$work/before.dat"
"$quorane" backup "$work/before.zip" --data "$work/data" > /dev/null || { echo "the backup failed"; exit 1; }
note "depois" | "$quorane" records encode "$work/data/Notas.dat" || exit 1
"$quorane" restore "$work/before.zip" --data "$work/data" > "$work/out" 2>&1 || { echo "the restore failed:"; cat "$work/out"; exit 1; }
mountpoint -q "$work/data" || { echo "the data folder is no longer mounted"; exit 1; }
cmp -s "$work/data/Notas.dat" "$work/before.dat" || { echo "the restore did not bring the note back"; exit 1; }
ls -A "$work/data" | grep -q restore && { echo "the restore left its folders:"; ls -A "$work/data"; exit 1; }

# A backup of 30 MB of sounds does not fit in 20 MB.
note "grande" | "$quorane" records encode "$work/big/Notas.dat" || exit 1
mkdir -p "$work/big/Sons/Explorer"
head -c 31457280 /dev/urandom > "$work/big/Sons/Explorer/grande.mp3"
"$quorane" backup "$work/big.zip" --data "$work/big" > /dev/null || { echo "the large backup failed"; exit 1; }
if "$quorane" restore "$work/big.zip" --data "$work/data" 2> "$work/err"; then echo "a backup larger than the disk was restored"; exit 1; fi
grep -q "not enough free space" "$work/err" || { echo "the refusal said:"; cat "$work/err"; exit 1; }
cmp -s "$work/data/Notas.dat" "$work/before.dat" || { echo "the refused restore changed the data"; exit 1; }

# The file system full to the brim: the diary's save says so and loses nothing.
head -c 31457280 /dev/zero > "$work/data/filler" 2> /dev/null
cat > "$work/full.qs" << EOF
now 2025-03-10T20:15:00
start
wait 3.6
call CarregaCena "Diario"
wait 1.2
call NovaNota
type Titulo "Salmo 23"
type Texto "O Senhor é o meu pastor, nada me faltará."
call Salvar
expect get ToastAnim/0 /text "Atenção"
expect get ToastAnim/1 /text "Não foi possível salvar: o disco está cheio"
expect anim Abas /ints/Aba 1
expect get TitleTxt /text "Salmo 23"
EOF
"$quorane" script "$work/full.qs" --data "$work/data" > "$work/out" 2>&1 || { echo "on a full disk:"; tail -1 "$work/out"; exit 1; }
cmp -s "$work/data/Notas.dat" "$work/before.dat" || { echo "a save on a full disk changed the notes"; exit 1; }

# The file system read-only: the save says it may not write there, and loses nothing either.
rm -f "$work/data/filler"
mount -o remount,ro "$work/data" || { echo "cannot make it read-only: skipped"; exit 77; }
sed -e 's/o disco está cheio/sem permissão para escrever/' "$work/full.qs" > "$work/readonly.qs"
"$quorane" script "$work/readonly.qs" --data "$work/data" > "$work/out" 2>&1 || { echo "on a read-only disk:"; tail -1 "$work/out"; exit 1; }
cmp -s "$work/data/Notas.dat" "$work/before.dat" || { echo "a save on a read-only disk changed the notes"; exit 1; }
echo ok
