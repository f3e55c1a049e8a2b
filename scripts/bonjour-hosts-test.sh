#!/bin/bash
# Two hosts with their own Bonjour daemons (mdns-hosts.sh): Ann on host 1 and Bob on host 2 find
# each other available at each other's address by Bonjour alone; Ann then closes, and Bob marks
# her unavailable. Exit 77 (skipped) when the hosts cannot be made.
# usage: bonjour-hosts-test.sh PATH-OF-bonjourPeer
set -uo pipefail
peer=$1
here="$(cd "$(dirname "$0")" && pwd)"
skip() { echo "SKIPPED: $*"; exit 77; }

[ "$(id -u)" = 0 ] || skip "needs root to make network namespaces"
for tool in avahi-daemon dbus-daemon dbus-send ip unshare; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done
work=$(mktemp -d /tmp/paxtell-bonjour.XXXXXX)
export MDNS_DIR="$work/hosts" MDNS_PREFIX="pxb$$"
hosts="$here/mdns-hosts.sh"
trap '"$hosts" down >/dev/null 2>&1; rm -rf "$work"' EXIT
"$hosts" up 2 > "$work/up.log" 2>&1 || { cat "$work/up.log"; skip "the Bonjour hosts did not start"; }
mkdir -p "$work/ann" "$work/bob"

"$hosts" exec 2 "$peer" Bob "$work/bob" Ann 10.201.0.1 stay > "$work/bob.out" 2>&1 &
bob=$!
"$hosts" exec 1 "$peer" Ann "$work/ann" Bob 10.201.0.2 leave > "$work/ann.out" 2>&1
annResult=$?
wait $bob
bobResult=$?
echo "Ann: $(tr '\n' ' ' < "$work/ann.out")(exit $annResult)"
echo "Bob: $(tr '\n' ' ' < "$work/bob.out")(exit $bobResult)"
if grep -q "no Bonjour" "$work/ann.out" "$work/bob.out"; then
  cat "$MDNS_DIR"/h*/avahi.log
  exit 1
fi
[ $annResult = 0 ] && [ $bobResult = 0 ] && grep -q found "$work/bob.out" && grep -q gone "$work/bob.out"
