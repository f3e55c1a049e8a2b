#!/usr/bin/env bash
# Runs CTest in the current (private) network namespace with a temporary home. Called by test.sh.
set -euo pipefail
build="$1"
ip link set lo up

scratch="$(mktemp -d /tmp/paxtell-tests.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{home,config,data,cache,state,runtime}
chmod 700 "$scratch/runtime"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_STATE_HOME="$scratch/state"
export XDG_RUNTIME_DIR="$scratch/runtime"
export QT_QPA_PLATFORM=offscreen AVAHI_COMPAT_NOWARN=1
# A network namespace does not cut the machine's D-Bus socket: no test may reach its Bonjour
# daemon. Only the hosts the Bonjour test makes get a bus of their own.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-bus"

ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)"
