#!/usr/bin/env bash
# Runs the test suite in the current (private) network namespace with a temporary home. Called by
# test.sh. First CTest runs every test in a process of its own; then every test program runs
# whole, its tests in three shuffled orders, so that no test depends on the ones before it. The
# seeds are printed: a failing order comes back with --gtest_shuffle --gtest_random_seed=SEED.
# PAXTELL_TEST_JOBS sets how many run at once (default: one per processor);
# PAXTELL_SHUFFLE_SEEDS gives the seeds instead of three drawn at random.
set -euo pipefail
build="$1"
jobs="${PAXTELL_TEST_JOBS:-$(nproc)}"
ip link set lo up

scratch="$(mktemp -d /tmp/paxtell-tests.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,state,runtime,whole}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen AVAHI_COMPAT_NOWARN=1
# A network namespace does not cut the machine's D-Bus socket: no test may reach its Bonjour
# daemon. Only the hosts the Bonjour test makes get a bus of their own.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-bus"
# Read only by a build with the sanitizers (test.sh --sanitize).
export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/lsan-suppressions.txt"

failed=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" || failed=1

# One program in one order: its output is kept, and shown only when it fails.
runWhole() {
    local program="$1" seed="$2" log
    log="$scratch/whole/$(basename "$program").$seed.log"
    if timeout 1200 "$program" --gtest_shuffle --gtest_random_seed="$seed" >"$log" 2>&1; then
        echo "passed whole: $(basename "$program") seed $seed"
    else
        echo "FAILED whole: $program --gtest_shuffle --gtest_random_seed=$seed"
        tail -n 80 "$log"
        return 1
    fi
}
export -f runWhole
export scratch

seed() { echo $((RANDOM % 99999 + 1)); }
seeds="${PAXTELL_SHUFFLE_SEEDS:-$(seed) $(seed) $(seed)}"
echo "Every test program whole, shuffled with the seeds $seeds"
while read -r program; do
    for seed in $seeds; do
        echo "$program" "$seed"
    done
done <"$build/test-programs.txt" | xargs -P "$jobs" -L 1 bash -c 'runWhole "$0" "$1"' ||
    failed=1

if ((failed)); then
    echo "The test suite failed." >&2
fi
exit "$failed"
