#!/usr/bin/env bash
# Plays ROUNDS rounds between two copies of the game in two network namespaces joined by a
# veth pair, each namespace dropping LOSS_PERCENT (10 unless given) of what it sends at random
# (an nftables numgen rule), and checks that the two tables agree after every round.
# Everything it makes (namespaces, rules, processes, files) goes away when it ends, however it
# ends.
#   lossy_link.sh PEER_PROGRAM ROUNDS [LOSS_PERCENT]
set -uo pipefail
peer=$1
rounds=${2:-200}
loss=${3:-10}

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIPPED: the lossy-link test needs root to make network namespaces"
    exit 77
fi
for tool in ip nft; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIPPED: '$tool' is not installed (packages iproute2 and nftables)"
        exit 77
    fi
done

# LOSSY_TAG (a few letters) marks the namespaces of one run apart from those of others.
tag=zvl${LOSSY_TAG:-}$$
host_ns=${tag}h
player_ns=${tag}p
work=$(mktemp -d)
pids=()

cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null
    done
    for ns in "$host_ns" "$player_ns"; do
        ip netns exec "$ns" nft delete table inet zvnloss 2>/dev/null
        ip netns del "$ns" 2>/dev/null
    done
    # Left in this namespace only when a step failed before it was moved.
    ip link del "${tag}a" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A signal ends the script through its exit, and so through the cleanup.
trap 'exit 1' INT TERM HUP

step() {
    if ! "$@"; then
        echo "FAILED: $*"
        exit 1
    fi
}

step ip netns add "$host_ns"
step ip netns add "$player_ns"
step ip link add "${tag}a" type veth peer name "${tag}b"
step ip link set "${tag}a" netns "$host_ns"
step ip link set "${tag}b" netns "$player_ns"
step ip -n "$host_ns" addr add 10.231.7.1/24 dev "${tag}a"
step ip -n "$player_ns" addr add 10.231.7.2/24 dev "${tag}b"
for ns in "$host_ns" "$player_ns"; do
    step ip -n "$ns" link set lo up
done
step ip -n "$host_ns" link set "${tag}a" up
step ip -n "$player_ns" link set "${tag}b" up
for pair in "$host_ns ${tag}a" "$player_ns ${tag}b"; do
    set -- $pair
    step ip netns exec "$1" nft -f - <<RULES
table inet zvnloss {
    chain out {
        type filter hook output priority 0; policy accept;
        oifname "$2" numgen random mod 100 < $loss counter drop
    }
}
RULES
done

# Each side gives up on its own after 30 s without progress; this bounds the whole run well
# inside the test's time-out, so that the cleanup always runs.
limit=$((60 + rounds * 2))
export QT_QPA_PLATFORM=offscreen
timeout -s KILL "$limit" ip netns exec "$host_ns" "$peer" host 2001 "$rounds" "$work/host.log" >"$work/host.out" 2>&1 &
pids+=($!)
timeout -s KILL "$limit" ip netns exec "$player_ns" "$peer" player 10.231.7.1 2001 "$rounds" "$work/player.log" >"$work/player.out" 2>&1 &
pids+=($!)

status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
pids=()
cat "$work/host.out" "$work/player.out"
dropped=$(for ns in "$host_ns" "$player_ns"; do ip netns exec "$ns" nft list table inet zvnloss; done |
          grep -o 'packets [0-9]*' | awk '{n += $2} END {print n + 0}')
[ "$status" -eq 0 ] || { echo "FAILED: a side did not finish its rounds"; exit 1; }

# A win on one table is a loss on the other, a tie a tie on both, after every round.
if ! paste -d' ' "$work/host.log" "$work/player.log" | awk -v rounds="$rounds" '
    NF != 10 || $1 != $6 || $2 != $8 || $3 != $7 || $4 != $9 || $5 != $1 || $10 != $1 {
        print "FAILED: the tables disagree after round " $1 ": host " $2 "/" $3 "/" $4 "/" $5 \
              ", player " $7 "/" $8 "/" $9 "/" $10
        bad = 1; exit 1
    }
    END { if (!bad && NR != rounds) { print "FAILED: " NR " rounds logged"; exit 1 } }'; then
    exit 1
fi
echo "$rounds rounds, tables agree after each; packets dropped: ${dropped:-unknown}"
