#!/usr/bin/env bash
# Installs what is missing, builds everything (warnings are errors) and runs the whole test suite
# inside a private network namespace with only loopback up, with a throw-away home folder: every
# test alone, then every test program whole in three shuffled orders (run-tests-isolated.sh).
# With --sanitize it builds in build/sanitize with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the suite there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/test"
options=()
if [[ "${1:-}" == --sanitize ]]; then
    build="$root/build/sanitize"
    options=(-DPAXTELL_SANITIZE=ON -DPAXTELL_BENCH=OFF)
fi
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPAXTELL_WERROR=ON \
    "${options[@]}" >/dev/null
cmake --build "$build"
exec unshare --net -- "$root/scripts/run-tests-isolated.sh" "$build"
