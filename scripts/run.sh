#!/usr/bin/env bash
# Installs what is missing, builds Paxtell (release) and starts it.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DPAXTELL_TESTS=OFF -DPAXTELL_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target paxtell
exec "$root/build/release/app/paxtell" "$@"
