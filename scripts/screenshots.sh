#!/usr/bin/env bash
# Builds the window-picture program and runs it on a virtual X display (Xvfb, installed when
# missing), saving one PNG per window into build/screenshots (or the folder given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/screenshots}"
"$root/scripts/install-deps.sh"
# A small window manager draws the title bars and frames, as on a desktop.
if ! command -v xvfb-run >/dev/null || ! command -v openbox >/dev/null || ! command -v xprop >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends xvfb xauth openbox x11-utils >/dev/null
fi
build="$root/build/test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAXTELL_WERROR=ON >/dev/null
cmake --build "$build" --target paxtell_screenshots
runtime="$(mktemp -d)"
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
# The pictures are taken once the window manager has taken the screen.
XDG_RUNTIME_DIR="$runtime" HOME="$runtime" QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24" sh -c '
        openbox & manager=$!
        until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
            sleep 0.1
        done
        "$0" "$1"; status=$?
        kill $manager
        exit $status' "$build/tests/screenshots/paxtell_screenshots" "$out"
