#!/usr/bin/env bash
# The real program against a hostile process environment and hand-made
# files: standard error a pipe nobody reads, a 16 KB stack limit, options and
# profiles longer than the game reads or with a cut last block, a card set
# whose name a spreadsheet would run as a formula, a player who cannot be
# deleted from a read-only folder, and a demo replayed without the card set
# it was recorded with. The game plays on in every case and ends on SIGTERM
# with exit code 0; no byte of a file it did not read whole is lost.
# Usage: process_files.sh GAME DATA_PAK
set -u
game=$(realpath "$1")
pak=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
# As root, the read-only folder is a read-only bind mount in a mount
# namespace of this test's own (root may write anywhere else).
if [ "$(id -u)" -eq 0 ] && [ -z "${VQ_PRIVATE_MOUNTS:-}" ] && unshare -m true 2>/dev/null; then
    VQ_PRIVATE_MOUNTS=1 exec unshare -m bash "$0" "$@"
fi
. "$here/setup.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

# A fresh game folder $dir with the data.
fresh() {
    dir=$work/$1
    rm -rf "$dir" "$work/run"
    mkdir -p "$dir/save"
    mkdir -m 0700 "$work/run"
    ln -s "$pak" "$dir/data.pak"
}

# An unknown block of our format: tag "Zbig", version 1, $1 bytes of $2.
unknown_block() {
    printf 'Zbig\x01'
    printf "\\x$(printf %02x $(($1 >> 24 & 255)))\\x$(printf %02x $(($1 >> 16 & 255)))"
    printf "\\x$(printf %02x $(($1 >> 8 & 255)))\\x$(printf %02x $(($1 & 255)))"
    head -c "$1" /dev/zero | tr '\0' "$2"
}

# --- standard error a pipe whose reader has gone: the game plays on -----------------
# (SIGPIPE at the first message ended it with code 141.) Python ignores
# SIGPIPE itself; the game gets the default reaction, as from a shell.
case=closed-stderr-pipe
fresh "$case"
signal_and_wait TERM python3 -c '
import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe()
os.close(r)
os.dup2(w, 2)
os.execv(sys.argv[1], sys.argv[1:])' "$game" -changedir="$dir" -cards=/missing
[ "$rc" -eq 0 ] || fail "exit code $rc"

# --- a 16 KB stack: the game plays (it overflowed at start, code 139) ---------------
case=stack-16k
fresh "$case"
signal_and_wait TERM bash -c 'ulimit -s 16 && exec "$0" "$@"' "$game" -changedir="$dir"
[ "$rc" -eq 0 ] || fail "exit code $rc: $(cat "$work/stderr.txt")"

# --- options with a cut last block: kept byte for byte (29 bytes became 18) ---------
case=options-cut-block
fresh "$case"
printf '\x00\x14\x00\x28\x00\x03LANG\x01\x00\x00\x00\x03\x02deZzz1\x01\x00\x00\x01\x00\x07\x07' \
    >"$dir/options.opt"
before=$(hex "$dir/options.opt")
signal_and_wait TERM "$game" -changedir="$dir"
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ "$(hex "$dir/options.opt")" = "$before" ] || fail "options now $(hex "$dir/options.opt")"

# --- a 5 MiB profile: every byte past the 4 MiB the game reads stays ----------------
case=profile-5MiB
fresh "$case"
{
    profile 00 Anna 01
    printf 'BEST\x01' && head -c 30 /dev/zero  # no games yet
    for fill in a b c d e f; do unknown_block 1048000 "$fill"; done
} | head -c $((5 * 1024 * 1024)) >"$dir/save/Anna.usr"
tail -c +2 "$dir/save/Anna.usr" | md5sum >"$work/anna.rest"
signal_and_wait TERM "$game" -changedir="$dir"
[ "$rc" -eq 0 ] || fail "exit code $rc"
[ "$(stat -c %s "$dir/save/Anna.usr")" -eq $((5 * 1024 * 1024)) ] ||
    fail "size $(stat -c %s "$dir/save/Anna.usr")"
# Saved as current (the one player): its first byte, and nothing else, changed.
[ "$(head -c 1 "$dir/save/Anna.usr" | od -An -tx1 | tr -d ' ')" = 01 ] || fail "not saved"
tail -c +2 "$dir/save/Anna.usr" | md5sum | cmp -s - "$work/anna.rest" || fail "bytes changed"

# --- a demo replayed without the card set it was recorded with ----------------------
case=demo-card-set
fresh "$case"
mkdir -p "$work/sea"
python3 "$here/card_pictures.py" write "$work/sea" 12
signal_and_wait TERM "$game" -changedir="$dir" -cards="$work/sea" -record \
    -demofile="$work/sea.dmo"
[ "$rc" -eq 0 ] || fail "recording: exit code $rc"
replay() {
    rm -rf "$work/data/Vornique/_playback" "$work/run" && mkdir -m 0700 "$work/run"
    timeout 60 "$game" -changedir="$dir" -play=max -demofile="$work/sea.dmo" 2>"$work/err.txt"
    rc=$?
}
replay
[ "$rc" -eq 0 ] || fail "replay: exit code $rc: $(cat "$work/err.txt")"
grep -q "does not replay the recorded session" "$work/err.txt" &&
    fail "the same set was called another: $(cat "$work/err.txt")"
python3 "$here/card_pictures.py" write "$work/sea" 11  # one picture fewer ...
cp "$work/sea/01.png" "$work/sea/12.png"               # ... and another in its place
replay
grep -q "the pictures of the card set \"sea\" in \"$work/sea\" differ from the recording's" \
    "$work/err.txt" || fail "a changed set not named: $(cat "$work/err.txt")"
rm -rf "$work/sea"
replay
[ "$rc" -eq 0 ] || fail "replay without the set: exit code $rc"
grep -q "the card set \"sea\" it was recorded with (\"$work/sea\") is missing here" \
    "$work/err.txt" || fail "a missing set not named: $(cat "$work/err.txt")"

# --- under a virtual X display, with keys: the CSV and a player who cannot go ------
if ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "SKIP [keys]: no Xvfb or xdotool here; the other cases ran"
else
    # Starts the game in $dir under a display of its own, runs the xdotool
    # lines read from standard input once its window is up, then ends it with
    # SIGTERM, which must give exit code 0.
    keys_under_x() {
        {
            echo "\"$game\" -changedir=\"$dir\" 2>\"$work/stderr.txt\" &"
            echo 'pid=$!'
            # Its window, then two seconds for the first frame; a slow
            # start (a cold font cache) must not eat the first keys.
            echo 'for _ in $(seq 100); do xdotool search --name "^Vornique\$" >/dev/null 2>&1 && break; sleep 0.2; done'
            echo 'sleep 2'
            cat
            echo 'kill -TERM $pid'
            echo 'wait $pid'
            echo "echo \$? >\"$work/rc\""
        } >"$work/keys.sh"
        (export -n SDL_VIDEODRIVER SDL_AUDIODRIVER && "$here/xvfb.sh" 1024x768x24 bash "$work/keys.sh")
        rc=$(cat "$work/rc")
        [ "$rc" -eq 0 ] || fail "exit code $rc"
    }

    # A history of two games: one with an own set named like a formula.
    case=csv-formula-names
    fresh "$case"
    formula='=HYPERLINK("http://example.org/",1)'
    python3 - "$dir/save/Anna.usr" "$formula" <<'EOF'
import struct, sys
path, name = sys.argv[1], ("own:" + sys.argv[2]).encode()
head = b"\x01Anna" + bytes(11) + b"\x00\x02" + b"BEST\x01" + bytes(30)
def entry(when, set_name):
    e = struct.pack(">QBBIH", when, 2, 3, 90, 20) + bytes([len(set_name)]) + set_name
    return bytes([len(e)]) + e
body = struct.pack(">H", 2) + entry(1796947200, b"") + entry(1796947300, name)
open(path, "wb").write(head + b"HIST\x01" + struct.pack(">I", len(body)) + body)
EOF
    keys_under_x <<'EOF'
# "Play", then the row: "Players", "Cards", "Options", "Statistics".
xdotool key Tab Tab Tab Tab Tab Return
sleep 1
# The dialog: "Easy", "Medium", "Hard", "Save as CSV".
xdotool key Tab Tab Tab Tab Return
sleep 1
EOF
    csv=$work/data/Vornique/Anna-history.csv
    grep -qF "\"'=HYPERLINK(\"\"http://example.org/\"\",1)\"" "$csv" ||
        fail "the formula is not kept as text: $(cat "$csv" 2>/dev/null)"
    grep -qF ',"Pictures",' "$csv" || fail "the other game: $(cat "$csv" 2>/dev/null)"

    # Bob cannot be deleted: the save folder is read-only. He stays, and the
    # game goes on (the message itself is checked by the game's own tests).
    case=delete-read-only
    fresh "$case"
    profile 01 Anna 01 >"$dir/save/Anna.usr"
    profile 00 Bob 01 >"$dir/save/Bob.usr"
    if [ -n "${VQ_PRIVATE_MOUNTS:-}" ]; then
        mount --bind "$dir/save" "$dir/save" && mount -o remount,bind,ro "$dir/save"
    else
        chmod a-w "$dir/save"
    fi
    keys_under_x <<'EOF'
# "Play", the four in the row, then "if you not Anna click here".
xdotool key Tab Tab Tab Tab Tab Tab Return
sleep 1
# Bob lit, then "Cancel", "Delete"; the question: "No", "Yes".
xdotool key Down Tab Tab Return
sleep 1
xdotool key Tab Tab Return
sleep 1
xdotool key F12
sleep 1
EOF
    [ "$(hex "$dir/save/Bob.usr")" = "$(profile 00 Bob 01 | od -An -tx1 -v | tr -d ' \n')" ] ||
        fail "Bob's profile changed"
    [ -s "$work/data/Vornique/_screenshots/screen1.png" ] || fail "no screenshot of the message"
    if [ -n "${VQ_SCREENS_DIR:-}" ]; then
        cp "$work/data/Vornique/_screenshots/screen1.png" "$VQ_SCREENS_DIR/delete-read-only.png"
    fi
    if [ -n "${VQ_PRIVATE_MOUNTS:-}" ]; then
        umount "$dir/save"
    else
        chmod u+w "$dir/save"
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures process and file case(s) failed"
    exit 1
fi
echo "all process and file cases passed"
