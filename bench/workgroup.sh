#!/usr/bin/env bash
# Starts workgroups of whole programs and reports how they converge and what they cost: for each
# size given (default 20 30), a fresh private network namespace with only loopback up, N programs
# on 127.0.0.x by their own start-up (UDP and encryption on), the figures of bench/workgroup.cpp.
# Builds the program and the benchmark optimised (build/bench) first.
# usage: bench/workgroup.sh [size...]      e.g. bench/workgroup.sh 20 30 60
# A group of 60 runs 60 programs at once: mind others on a shared machine.
# PAXTELL_KEEP_HOMES=1 keeps each group's program folders (logs, directories) in /tmp;
# PAXTELL_BENCH_LOG_LEVEL=n has the programs log up to level n there;
# PAXTELL_BENCH_IDLE_MINUTES=n sets the idle span measured after the changes (default 5).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PAXTELL_BENCH_BUILD:-$root/build/bench}"
sizes=("$@")
((${#sizes[@]})) || sizes=(20 30)
if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j "${PAXTELL_BUILD_JOBS:-3}" --target paxtell bench_workgroup

scratch="$(mktemp -d /tmp/paxtell-workgroup.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,runtime}
chmod 700 "$scratch/runtime"
# Root gets a namespace of its own; anyone else maps himself to root in a user namespace first.
isolate=(unshare --net --)
((EUID == 0)) || isolate=(unshare -Urn --)
for size in "${sizes[@]}"; do
    echo "== workgroup of $size"
    # No program may reach the machine's D-Bus, and through it its Bonjour daemon.
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen \
        AVAHI_COMPAT_NOWARN=1 DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-bus" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-bus" \
        "${isolate[@]}" bash -c 'ip link set lo up && exec "$@"' - \
        "$build/bench/bench_workgroup" --benchmark_filter="BM_Workgroup/$size/" \
        --benchmark_counters_tabular=true
done
