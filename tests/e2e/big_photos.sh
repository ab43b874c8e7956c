#!/usr/bin/env bash
# Big photo folders in the real program: an album of photos of 4000 x 3000
# (about 4 MB each) given with "-cards=" is checked on a worker thread with
# peak memory under 400 MiB, and a termination signal ends the program
# within 2 s with exit code 0 while the check runs and after it; 60 such
# photos in cards/ cost no decoding at start (only names are read); 137
# folders that cannot be used give no message box. The photos are made once
# into FIXTURE (under the build folder) and kept.
# Usage: big_photos.sh GAME DATA_PAK MAKE_PHOTOS FIXTURE
VQ_XVFB=$(cd "$(dirname "$0")" && pwd)/xvfb.sh
set -u
game=$1
pak=$2
make_photos=$3
fixture=$4
if [ -z "${VQ_UNDER_XVFB:-}" ]; then
    VQ_UNDER_XVFB=1 exec "$VQ_XVFB" 1280x1024x24 bash "$0" "$@"
fi
. "$(dirname "$0")/setup.sh" "$pak"
"$make_photos" "$fixture/album" 250 || { echo "FAIL: the photos cannot be made"; exit 1; }
cache=$XDG_DATA_HOME/Vornique/cardcache
limit_kib=$((400 * 1024))

windows() { xwininfo -root -tree | grep -c '^ *0x[0-9a-f]* "Vornique"'; }
peak_kib() { awk '$1 == "VmHWM:" { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Starts the game with "$@" (a player on the start screen), its standard
# error in $work/err.txt; sets $pid.
start() {
    rm -rf "$work/run"
    mkdir -m 0700 "$work/run"
    mkdir -p "$work/game/save"
    printf '\x01Ann\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02' >"$work/game/save/Ann.usr"
    "$game" -changedir="$work/game" "$@" 2>"$work/err.txt" &
    pid=$!
    for _ in $(seq 1 200); do
        [ -S "$work/run/NotifyVornique.sock" ] && break
        sleep 0.05
    done
}
stop() {
    kill -TERM "$pid"
    end_within "$pid" 2000
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM: $(tail -3 "$work/err.txt")"
}
checked() { ls "$cache"/*.check >/dev/null 2>&1; }

# --- SIGTERM while the chosen set is checked ---------------------------------------
case=signal-during-check
rm -rf "$cache"
start -cards="$fixture/album"
# Once the first picture is kept, the check runs (60 photos take seconds).
deadline=$((SECONDS + 60))
until ls "$cache"/*.card >/dev/null 2>&1 || ((SECONDS > deadline)); do
    sleep 0.05
done
ls "$cache"/*.card >/dev/null 2>&1 || fail "nothing decoded within 60 s: the check did not start"
[ "$(windows)" -ge 1 ] || fail "no window while the set is checked"
checked && fail "the check ended before the signal: no signal during a check was tried"
stop

# --- the whole check: memory bounded, the set played ------------------------------
case=whole-check
rm -rf "$cache"
start -cards="$fixture/album"
deadline=$((SECONDS + 240))
until checked || ((SECONDS > deadline)); do
    sleep 0.2
done
checked || fail "the check did not end within 240 s"
peak=$(peak_kib "$pid")
echo "[$case] peak memory $((peak / 1024)) MiB"
[ "$peak" -lt "$limit_kib" ] || fail "peak memory $((peak / 1024)) MiB"
grep -q "cannot be used" "$work/err.txt" && fail "refused: $(cat "$work/err.txt")"
stop

# --- 60 photos in cards/: nothing decoded at start ---------------------------------
case=sixty-in-cards
rm -rf "$cache"
mkdir -p "$work/game/cards/holiday"
for f in $(ls "$fixture/album" | head -60); do
    ln "$fixture/album/$f" "$work/game/cards/holiday/$f" 2>/dev/null ||
        cp "$fixture/album/$f" "$work/game/cards/holiday/$f"
done
start
sleep 2
[ "$(windows)" -eq 1 ] || fail "no window, or a box beside it"
ls "$cache"/*.card >/dev/null 2>&1 && fail "pictures were decoded at start"
peak=$(peak_kib "$pid")
echo "[$case] peak memory $((peak / 1024)) MiB"
[ "$peak" -lt "$limit_kib" ] || fail "peak memory $((peak / 1024)) MiB"
stop
rm -rf "$work/game/cards"

# --- 137 folders that cannot be used: no box --------------------------------------
case=many-refused
for i in $(seq -w 1 137); do
    mkdir -p "$work/game/cards/album-$i"
    touch "$work/game/cards/album-$i/1.jpg" "$work/game/cards/album-$i/2.jpg"
done
start
sleep 2
[ "$(windows)" -eq 1 ] || fail "a message box came up beside the window"
[ "$(grep -c "cards/album-.*: it holds 2 face pictures" "$work/err.txt")" -eq 137 ] ||
    fail "the folders are not named on standard error: $(head -3 "$work/err.txt")"
stop

[ "$failures" -eq 0 ] && echo "big photos: all cases passed"
exit $((failures > 0))
