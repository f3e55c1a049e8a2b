#!/bin/bash
# Hosts with real Bonjour, all inside this machine: each host is a network namespace with its own
# D-Bus system bus and its own avahi-daemon (in a private mount namespace, so /run/avahi-daemon is
# not shared); the hosts are joined by veth pairs to a bridge in a namespace of its own. Host I
# has the address 10.201.0.I/24. Nothing touches a real interface. Needs root, avahi-daemon,
# dbus-daemon and iproute2.
# usage: mdns-hosts.sh up N | exec I cmd... | down     (MDNS_DIR, MDNS_PREFIX may be set)
set -euo pipefail
DIR=${MDNS_DIR:-/tmp/paxtell-mdns}; P=${MDNS_PREFIX:-ptx}; SW=$P-sw
bus() { echo "unix:path=$DIR/h$1/system_bus_socket"; }

start_host() {
  local i=$1 h=$P-h$1 d=$DIR/h$1
  mkdir -p "$d"
  ip netns add "$h"; ip -n "$h" link set lo up
  ip link add "$P-v$i" type veth peer name "$P-p$i"
  ip link set "$P-v$i" netns "$h"; ip link set "$P-p$i" netns "$SW"
  ip -n "$h" link set "$P-v$i" name eth0
  ip -n "$h" addr add "10.201.0.$i/24" dev eth0; ip -n "$h" link set eth0 up
  ip -n "$h" route add default dev eth0 # any broadcast reaches the bridge, nothing more
  ip -n "$SW" link set "$P-p$i" master br0; ip -n "$SW" link set "$P-p$i" up
  ip netns exec "$h" dbus-daemon --system --address="$(bus "$i")" --nopidfile --fork \
    --print-pid > "$d/dbus.pid"
  cat > "$d/avahi.conf" <<CONF
[server]
host-name=h$i
use-ipv4=yes
use-ipv6=no
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
  ip netns exec "$h" env DBUS_SYSTEM_BUS_ADDRESS="$(bus "$i")" unshare -m --propagation private \
    sh -c 'mount -t tmpfs -o mode=0755 tmpfs /run && mkdir /run/avahi-daemon &&
           exec avahi-daemon --no-drop-root --no-chroot --no-proc-title -f "$1"' \
    sh "$d/avahi.conf" > "$d/avahi.log" 2>&1 < /dev/null &
  echo $! > "$d/avahi.pid"
}

# Ready when org.freedesktop.Avahi has an owner on the host's bus (at most 10 s).
wait_ready() {
  for _ in $(seq 100); do
    dbus-send --bus="$(bus "$1")" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Avahi 2>/dev/null |
      grep -q 'boolean true' && return 0
    sleep 0.1
  done
  return 1
}

case "$1" in
up)
  mkdir -p "$DIR"
  ip netns add "$SW"; ip -n "$SW" link set lo up
  ip -n "$SW" link add br0 type bridge; ip -n "$SW" link set br0 up
  for i in $(seq 1 "$2"); do start_host "$i"; done
  for i in $(seq 1 "$2"); do wait_ready "$i"; done ;;
exec)
  i=$2; shift 2
  exec ip netns exec "$P-h$i" env DBUS_SYSTEM_BUS_ADDRESS="$(bus "$i")" AVAHI_COMPAT_NOWARN=1 "$@" ;;
down)
  for d in "$DIR"/h*; do
    for f in avahi.pid dbus.pid; do
      [ -f "$d/$f" ] && kill "$(cat "$d/$f")" 2>/dev/null || true
    done
  done
  for d in "$DIR"/h*; do for f in avahi.pid dbus.pid; do  # until each is gone or a zombie (5 s)
    [ -f "$d/$f" ] || continue; pid=$(cat "$d/$f")
    for _ in $(seq 50); do
      [ -r "/proc/$pid/stat" ] && [ "$(awk '{print $3}' "/proc/$pid/stat")" != Z ] || break
      sleep 0.1
    done
  done; done
  for ns in $(ip netns list | awk '{print $1}' | grep "^$P-" || true); do ip netns del "$ns"; done
  rm -rf "$DIR" ;;
esac
