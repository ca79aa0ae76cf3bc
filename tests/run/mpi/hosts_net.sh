#!/bin/sh
# Hosts made of network namespaces on this machine, for MPI jobs that cross
# a network: namespace PREFIX-sw holds a bridge, each host PREFIX-K
# (K = 0 .. N-1) has one veth link to it and the address 10.231.77.(K+1)/24.
# Nothing is added to the namespace this is started in: the bridge and the
# links live in the namespaces made here, and traffic stays on them.
#
#   hosts_net.sh up PREFIX N     make the namespaces, the bridge and the links
#   hosts_net.sh down PREFIX     end every process in them and remove them all
#   hosts_net.sh cut PREFIX K    take host K's link down (its cable pulled)
#   hosts_net.sh mend PREFIX K   end every process on host K, its link up again
#   hosts_net.sh address K       host K's address
#   hosts_net.sh agent ...       Open MPI's rsh agent (plm_rsh_agent): runs the
#                                command on the host whose address is given
#   hosts_net.sh on PREFIX K CMD...  runs CMD on host K (hostname hostK)
set -e

address() { echo "10.231.77.$(($1 + 1))"; }

# The host of an address given to mpirun.
host_of_address() { echo "$(($(echo "$1" | sed 's/.*\.//') - 1))"; }

# Runs "$@" inside host K's namespace, under a host name of its own, as a
# node of a cluster would have.
on_host() {
  prefix=$1 k=$2
  shift 2
  exec ip netns exec "$prefix-$k" unshare --uts sh -c 'hostname "$0"; exec "$@"' "host$k" "$@"
}

case "$1" in
up)
  prefix=$2 count=$3
  ip netns add "$prefix-sw"
  ip -n "$prefix-sw" link add br0 type bridge
  ip -n "$prefix-sw" link set br0 up
  k=0
  while [ "$k" -lt "$count" ]; do
    ip netns add "$prefix-$k"
    ip -n "$prefix-sw" link add "port$k" type veth peer name eth0 netns "$prefix-$k"
    ip -n "$prefix-sw" link set "port$k" master br0 up
    ip -n "$prefix-$k" addr add "$(address "$k")/24" dev eth0
    ip -n "$prefix-$k" link set eth0 up
    ip -n "$prefix-$k" link set lo up
    k=$((k + 1))
  done
  ;;
down)
  prefix=$2
  for ns in $(ip netns list | sed 's/ .*//' | grep "^$prefix-"); do
    for pid in $(ip netns pids "$ns"); do kill -KILL "$pid" 2>/dev/null || true; done
  done
  # Processes that were stopped or are in the kernel go at the next moment.
  sleep 0.2
  for ns in $(ip netns list | sed 's/ .*//' | grep "^$prefix-"); do
    for pid in $(ip netns pids "$ns"); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$ns" || true
  done
  ;;
cut)
  ip -n "$2-sw" link set "port$3" down
  ;;
mend)
  for pid in $(ip netns pids "$2-$3"); do kill -KILL "$pid" 2>/dev/null || true; done
  ip -n "$2-sw" link set "port$3" up
  ;;
address)
  address "$2"
  ;;
on)
  shift
  on_host "$@"
  ;;
agent)
  # Called as ssh would be: options, the host, then the command as words.
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
    -*) shift ;;
    *) break ;;
    esac
  done
  host=$1
  shift
  [ -n "$EPIFRONT_HOSTS_PREFIX" ] || { echo "EPIFRONT_HOSTS_PREFIX is not set" >&2; exit 1; }
  on_host "$EPIFRONT_HOSTS_PREFIX" "$(host_of_address "$host")" sh -c "$*"
  ;;
*)
  echo "usage: $0 up PREFIX N | down PREFIX | cut PREFIX K | address K | on PREFIX K CMD... | agent HOST CMD..." >&2
  exit 2
  ;;
esac
