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
# The machine may be shared: a bounded number of compile jobs (PAXTELL_BUILD_JOBS, default 3).
cmake --build "$build" -j "${PAXTELL_BUILD_JOBS:-3}" \
    --target $(cd "$root/bench" && ls *.cpp | sed 's/\.cpp$//; s/^/bench_/')

scratch="$(mktemp -d /tmp/paxtell-bench.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,runtime}
chmod 700 "$scratch/runtime"
for program in "$build"/bench/bench_*; do
    [[ -f "$program" && -x "$program" && "$(basename "$program")" == *"$filter"* ]] || continue
    # The machine is shared: the load during the run goes with its figures.
    echo "== $(basename "$program") (load average before: $(cut -d' ' -f1-3 /proc/loadavg))"
    # No program may reach the machine's D-Bus, and through it its Bonjour daemon.
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
        AVAHI_COMPAT_NOWARN=1 DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-bus" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
        unshare --net -- bash -c 'ip link set lo up && exec "$@"' - "$program" "$@"
    echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
