#!/bin/sh
# A small internet in network namespaces, for the namespace test:
#
#   home A 192.168.1.10 -- 192.168.1.1 router A 203.0.113.2 --+
#                                                              +-- bridge 203.0.113.1,
#   home B 192.168.2.10 -- 192.168.2.1 router B 203.0.113.3 --+   directory 198.51.100.10
#
# Each router forwards and translates the homes' addresses (nftables masquerade) and
# has an empty chain "forward_in" in which its forwarding service puts its rules.
# Everything lives in the namespaces made here; "down" removes them.
#
#   simulated_internet.sh up|down SUFFIX
set -e
action=$1
s=$2
inet=ksi-$s; ra=ksra-$s; rb=ksrb-$s; ha=ksha-$s; hb=kshb-$s

remove() { # the programs left in a namespace, then the namespace
    for pid in $(ip netns pids "$1" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
    ip netns del "$1" 2>/dev/null || true
}

if [ "$action" = down ]; then
    for ns in $ha $hb $ra $rb $inet; do remove "$ns"; done
    exit 0
fi

# What a run that was killed before it could clean up left behind.
for ns in $(ip netns list | awk '{print $1}' | grep -E '^ks(i|ra|rb|ha|hb)-[0-9]+$'); do
    [ -d "/proc/${ns##*-}" ] || remove "$ns"
done

for ns in $inet $ra $rb $ha $hb; do
    ip netns add "$ns"
    ip -n "$ns" link set lo up
done
ip -n $inet link add name net0 type bridge
ip -n $inet link set net0 up
ip -n $inet addr add 203.0.113.1/24 dev net0
ip -n $inet addr add 198.51.100.10/24 dev net0

router() { # namespace home wan-address lan-net
    r=$1; h=$2; wan=$3; net=$4
    ip link add name wan netns "$r" type veth peer name "up$net" netns $inet
    ip -n $inet link set "up$net" master net0 up
    ip -n "$r" addr add "$wan/24" dev wan
    ip -n "$r" link set wan up
    ip -n "$r" route add default via 203.0.113.1
    ip link add name lan netns "$r" type veth peer name lan netns "$h"
    ip -n "$r" addr add "192.168.$net.1/24" dev lan
    ip -n "$r" link set lan up
    ip -n "$r" link set lan multicast on
    ip -n "$h" addr add "192.168.$net.10/24" dev lan
    ip -n "$h" link set lan up
    ip -n "$h" route add default via "192.168.$net.1"
    ip netns exec "$r" sysctl -qw net.ipv4.ip_forward=1
    ip netns exec "$r" nft -f - <<NFT
table ip kestrun_router {
    chain forward_in { type nat hook prerouting priority -100; }
    chain translate { type nat hook postrouting priority 100; oifname "wan" masquerade; }
}
NFT
}
router $ra $ha 203.0.113.2 1
router $rb $hb 203.0.113.3 2
