#!/bin/sh
# An MPI job across three hosts, each a network namespace of this machine
# joined to the others by a bridge (hosts_net.sh), started through Open
# MPI's rsh agent as a cluster's job would be. A 3-host scan must write the
# results file of one process byte for byte; then, for each fault (host 2's
# link cut mid-scan, rank 2 killed, rank 2 stopped), the job must end with
# one line naming rank 2 and its host within the silence limit and a few
# seconds, keep the checkpoint with what it had merged, remove its lock,
# leave the earlier results file, and resume on hosts 0 and 1 to the same
# results. Every namespace and process it makes is removed at its end.
#
#   mpi_hosts_test.sh EPIFRONT EPIFRONT_GENERATE PLAIN_EPIFRONT
set -eu
program=$1 generate=$2 plain=$3
here=$(cd "$(dirname "$0")" && pwd)
net="$here/hosts_net.sh"
silence=4
# The silence, Open MPI's abort and rank 0's grace for it (job_end.h), and
# room for a machine busy with other work.
bound=$((silence + 5 + 6))
prefix="efh$$"
work=$(mktemp -d)
cleanup() {
  "$net" down "$prefix" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
now() { date +%s.%N; }
seconds_since() { echo "$(now) $1" | awk '{ printf "%.1f", $1 - $2 }'; }

"$net" up "$prefix" 3
export EPIFRONT_HOSTS_PREFIX="$prefix"
cd "$work"
# Long enough that rank 2 is hit while it scores, even on two busy cores.
"$generate" --loci 8000 --samples 2000 --seed 41 --missing 0.01 > data.csv
base="dim_epi 2
alpha 0.05
infile data.csv
outfile results.txt
threads 1
progress 0
mpi_silence $silence"
printf '%s\n' "$base" > parameters.txt
"$plain" > alone.txt 2> /dev/null
mv results.txt alone.results
grep -v '^The total time' alone.txt > alone.masked

# A job on hosts 0 .. N-1, one rank per host, rank 0 on host 0 with mpirun;
# its console in console.txt, mpirun's notices in mpirun.txt.
job() {
  hosts=""
  k=0
  while [ "$k" -lt "$1" ]; do
    hosts="$hosts${hosts:+,}$("$net" address "$k")"
    k=$((k + 1))
  done
  "$net" on "$prefix" 0 mpirun --allow-run-as-root -q --mca plm_rsh_agent "$net agent" --host "$hosts" \
    -np "$1" --map-by node --bind-to none --mca btl tcp,self --mca btl_tcp_if_include eth0 \
    --mca oob_tcp_if_include eth0 "$program" > console.txt 2> mpirun.txt
}

# The process of the program on host K.
rank_on_host() {
  for pid in $(ip netns pids "$prefix-$1"); do
    [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$(basename "$program")" ] && echo "$pid" && return
  done
  return 0
}

echo "3 hosts, no fault"
echo EARLIER > results.txt
job 3 || fail "3 hosts: exit status $?"
cmp -s results.txt alone.results || fail "3 hosts: the results file differs from one process's"
grep -v '^The total time' console.txt | cmp -s - alone.masked || fail "3 hosts: the console differs from one process's"

printf '%s\ncheckpoint scan.ckpt\n' "$base" > parameters.txt
for fault in cut kill stop; do
  echo "$fault"
  rm -f scan.ckpt
  echo EARLIER > results.txt
  job 3 &
  started=$!
  # Into the scan, then the fault on host 2.
  until grep -q '^Computing K2 score' console.txt 2> /dev/null; do sleep 0.05; done
  sleep 1
  victim=$(rank_on_host 2)
  [ -n "$victim" ] || fail "$fault: no rank on host 2"
  at=$(now)
  case $fault in
  cut) "$net" cut "$prefix" 2 ;;
  kill) kill -KILL "$victim" ;;
  stop) kill -STOP "$victim" ;;
  esac
  status=0
  wait "$started" || status=$?
  took=$(seconds_since "$at")
  last=$(tail -n 1 console.txt)
  echo "  ended $took s after the fault, exit status $status: $last"
  awk -v t="$took" -v b="$bound" 'BEGIN { exit !(t <= b) }' || fail "$fault: the job took $took s, more than $bound"
  [ "$status" -ne 0 ] || fail "$fault: exit status 0"
  case $fault in
  kill) what="Lost: it fell silent and mpirun ended the job (a process of it died)" ;;
  *) what="Lost: nothing heard from it for $silence seconds" ;;
  esac
  case $last in
  "Rank 2 (host2): $what; the checkpoint \"scan.ckpt\" holds "*" of 31996000 pairs scored") ;;
  *) fail "$fault: the last line is not the loss of rank 2 with its checkpoint" ;;
  esac
  [ "$(grep -c '^Rank ' console.txt)" -eq 1 ] || fail "$fault: more than one line about a rank"
  [ -f scan.ckpt ] || fail "$fault: no checkpoint"
  [ ! -e .scan.ckpt.lock ] || fail "$fault: the checkpoint's lock is left"
  [ "$(cat results.txt)" = EARLIER ] || fail "$fault: the earlier results file was changed"
  leftovers=$(ls -A | grep '^\.' || true)
  [ -z "$leftovers" ] || fail "$fault: left $leftovers"
  "$net" mend "$prefix" 2

  # Resumed on the hosts that are left.
  status=0
  job 2 || status=$?
  [ "$status" -eq 0 ] || fail "$fault: the resumed job ended with $status"
  grep -q '^Resuming from the checkpoint "scan.ckpt": ' console.txt || fail "$fault: not resumed"
  cmp -s results.txt alone.results || fail "$fault: the resumed results differ from one process's"
done

[ "$failures" -eq 0 ] && echo "All held." || { echo "$failures failures"; exit 1; }
