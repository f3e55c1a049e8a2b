#!/usr/bin/env bash
# Builds the benchmarks (optimised, with debug information for profilers) and runs them, each
# program in a fresh private network namespace with only loopback up and a throw-away home.
# usage: scripts/bench.sh [program-name-part] [Google Benchmark flags...]
#   scripts/bench.sh netConnections --benchmark_filter=sendPlain
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/bench"
filter="${1:-}"
shift || true
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target $(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//; s/^/bench_/')

scratch="$(mktemp -d /tmp/paxtell-bench.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,runtime}
chmod 700 "$scratch/runtime"
for program in "$build"/bench/bench_*; do
    [[ -f "$program" && -x "$program" && "$(basename "$program")" == *"$filter"* ]] || continue
    # The machine is shared: the load during the run goes with its figures.
    echo "== $(basename "$program") (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
        unshare --net -- bash -c 'ip link set lo up && exec "$@"' - "$program" "$@"
    echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
