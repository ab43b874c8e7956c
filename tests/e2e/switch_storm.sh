#!/usr/bin/env bash
# Keys still reach the game after a storm of window switches, without a
# window manager: 30 Alt+Enter (each makes the window anew) with resizes of
# whatever window the game has beside them, then F12 writes a screenshot, a
# second F12 writes another, and SIGTERM ends the game with 0 within 2 s.
# The screenshots are waited for at most 10 s each: what is checked is that
# the keys arrive at all, not how fast (scripts/bench.sh measures that).
# Usage: switch_storm.sh GAME DATA_PAK
VQ_XVFB=$(cd "$(dirname "$0")" && pwd)/xvfb.sh
set -u
game=$1
pak=$2

if [ -n "${VQ_STORM_INSIDE:-}" ]; then
    . "$(dirname "$0")/setup.sh" "$pak"
    case=switch-storm
    mkdir -p "$work/game/save"
    printf '\x01Storm\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01' >"$work/game/save/Storm.usr"
    SDL_AUDIODRIVER=none "$game" -changedir="$work/game" 2>"$work/stderr.txt" &
    pid=$!
    wait_until_running
    shots=$XDG_DATA_HOME/Vornique/_screenshots
    # Screenshot number $1 written (at most 10 s).
    shot_written() {
        for _ in $(seq 1 100); do
            [ -s "$shots/screen$1.png" ] && return 0
            sleep 0.1
        done
        return 1
    }
    (
        end=$((SECONDS + 3))
        while [ $SECONDS -lt $end ]; do
            for window in $(xdotool search --name Vornique 2>/dev/null); do
                xdotool windowsize "$window" $((320 + RANDOM % 900)) $((240 + RANDOM % 700)) \
                    2>/dev/null
            done
        done
    ) &
    resizer=$!
    switches=()
    for _ in $(seq 1 30); do
        switches+=(key alt+Return sleep 0.0$((RANDOM % 10)))
    done
    xdotool "${switches[@]}"
    wait "$resizer"
    xdotool key F12
    shot_written 1 || fail "no screenshot after the storm"
    sleep 1
    xdotool key F12
    shot_written 2 || fail "no second screenshot"
    kill -TERM "$pid"
    end_within "$pid" 2000
    [ "$rc" -eq 0 ] || fail "exit code $rc after SIGTERM; the game said: $(cat "$work/stderr.txt")"
    [ $failures -eq 0 ] && echo "[$case] keys arrive after 30 switches and resizes"
    exit $((failures > 0))
fi

VQ_STORM_INSIDE=1 "$VQ_XVFB" 1280x1024x24 "$0" "$game" "$pak"
