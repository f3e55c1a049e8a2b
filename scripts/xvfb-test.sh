#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own (Xvfb), for what only a real display
# shows: what is on the screen. Exits 77 (skipped) when the machine has no Xvfb.
set -euo pipefail
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is not installed: skipped" >&2
    exit 77
fi
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
