#!/usr/bin/env bash
# Times the whole ferrolan process against the whole ngspice process on the same networks and
# sweeps: LC ladders and dense networks (every node coupled to every other) of 5, 10, 20 and
# 50 nodes, 202 frequencies from 1 MHz to 100.495 MHz. Each run of one program alternates with
# a run of the other, so that both see the same machine; the figures are medians.
#
#   tools/bench_vs_ngspice.sh [runs]        (default 30 runs of each program per network)
#
# Then the data files: a sweep of 20,001 points of the 50-node LC ladder written as a Touchstone
# file (SAve Touchstone) and as a CSV file (SAve CSv), each against the same analysis printing
# its table to a file (ANal, standard output into a file); the ratio is the export's time over
# the table's. For comparison also ANal with the tables copied to a file by SAve Resp (each
# of the 100 tables committed in turn).
#
# FERROLAN=path picks the program to time; otherwise a Release build is made in build-bench/.
# ngspice is installed with apt-get when it is missing.
set -euo pipefail

runs=${1:-30}
root=$(cd "$(dirname "$0")/.." && pwd)

if ! command -v ngspice >/dev/null 2>&1; then
  echo "installing ngspice" >&2
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq ngspice >/dev/null
fi

export TERM=h19  # ferrolan writes its console stream as it is, with no terminal to drive
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -z "${FERROLAN:-}" ]; then
  if ! { cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release \
           -DFERROLAN_TESTS=OFF -DFERROLAN_BENCH=ON &&
         cmake --build "$root/build-bench" -j"$(nproc)" --target ferrolan; } >"$work/build.log" 2>&1
  then
    cat "$work/build.log" >&2
    exit 1
  fi
  FERROLAN="$root/build-bench/ferrolan"
fi

# The network as typed ferrolan commands and as a SPICE deck. The sweep: LIn 1M to 100M in
# steps of 495k, which computes 202 points up to 100.495 MHz; ngspice gets the same points.
write_network() {  # kind nodes
  local kind=$1 n=$2 load=$2
  local typed="$work/$kind$n.txt" deck="$work/$kind$n.cir"
  [ "$kind" = dense ] && load=2
  {
    echo "RS 50"; echo "RL 50"; echo "SO 1"; echo "LO $load"; echo "A E"
  } >"$typed"
  {
    echo "$kind $n"; echo "Vi vin 0 AC 1"; echo "Rs vin n1 50"; echo "Rl n$load 0 50"
  } >"$deck"
  local count=0 a b
  if [ "$kind" = ladder ]; then
    for ((a = 1; a < n; a++)); do
      echo "IND L$a $a $((a + 1)) 100n" >>"$typed"
      echo "CAP C$a $((a + 1)) 0 40p" >>"$typed"
      echo "L$a n$a n$((a + 1)) 100n" >>"$deck"
      echo "C$a n$((a + 1)) 0 40p" >>"$deck"
    done
  else
    for ((a = 1; a <= n; a++)); do
      echo "RES G$a $a 0 $((1000 + a))" >>"$typed"
      echo "RG$a n$a 0 $((1000 + a))" >>"$deck"
      for ((b = a + 1; b <= n; b++)); do
        count=$((count + 1))
        if ((count % 2 == 0)); then
          echo "RES R$a.$b $a $b $((100 + a + b))" >>"$typed"
          echo "R$a.$b n$a n$b $((100 + a + b))" >>"$deck"
        else
          echo "CAP C$a.$b $a $b $((a + b))p" >>"$typed"
          echo "C$a.$b n$a n$b $((a + b))p" >>"$deck"
        fi
      done
    done
  fi
  { echo ""; echo "A F"; echo "LIN 1M 100M 495K"; echo ""; echo "AN"; echo "QUIT"; } >>"$typed"
  {
    echo ".ac lin 202 1meg 100.495meg"
    echo ".control"; echo "run"; echo "wrdata $work/$kind$n.out v(n$load)"; echo ".endc"
    echo ".end"
  } >>"$deck"
}

# Microseconds of one run of the command, its input from the file, its output dropped.
elapsed_us() {  # input command...
  local input=$1 t0 t1
  shift
  t0=$EPOCHREALTIME
  "$@" <"$input" >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  echo $((10#${t1/./} - 10#${t0/./}))
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

printf "%-10s %6s %14s %14s %8s\n" network nodes "ferrolan ms" "ngspice ms" ratio
for kind in ladder dense; do
  for n in 5 10 20 50; do
    write_network "$kind" "$n"
    : >"$work/f.times"
    : >"$work/s.times"
    for ((r = 0; r < runs; r++)); do
      elapsed_us "$work/$kind$n.txt" "$FERROLAN" >>"$work/f.times"
      elapsed_us /dev/null ngspice -b "$work/$kind$n.cir" >>"$work/s.times"
    done
    f=$(median <"$work/f.times")
    s=$(median <"$work/s.times")
    awk -v k="$kind" -v n="$n" -v f="$f" -v s="$s" \
      'BEGIN {printf "%-10s %6d %14.2f %14.2f %8.1f\n", k, n, f / 1000, s / 1000, s / f}'
  done
done

# The data files. Frequency entries take at most 200 steps: 99 LIn entries of 201 points and one
# of 102, from 1 MHz up in steps of 5 kHz, are the 20,001 points.
data_network() {
  local a i start stop
  echo "RS 50"; echo "RL 50"; echo "SO 1"; echo "LO 50"; echo "A E"
  for ((a = 1; a < 50; a++)); do
    echo "IND L$a $a $((a + 1)) 100n"
    echo "CAP C$a $((a + 1)) 0 40p"
  done
  echo ""; echo "A F"
  for ((i = 0; i < 100; i++)); do
    start=$((1000000 + i * 201 * 5000))
    if ((i < 99)); then stop=$((start + 199 * 5000)); else stop=$((start + 100 * 5000)); fi
    echo "LIN $start $stop 5000"
  done
  echo ""
}
data_network >"$work/data.net"
export FERROLAN_DRIVE_A="$work"  # the files are written there
{ cat "$work/data.net"; echo "AN"; echo "QUIT"; } >"$work/data_table.txt"
{ cat "$work/data.net"; echo "SAVE RESP A:LADDER"; echo "AN"; echo "QUIT"; } >"$work/data_resp.txt"
{ cat "$work/data.net"; echo "SAVE T A:LADDER"; echo "QUIT"; } >"$work/data_touchstone.txt"
{ cat "$work/data.net"; echo "SAVE CS A:LADDER"; echo "QUIT"; } >"$work/data_csv.txt"

# Microseconds of one run, its standard output into a file.
elapsed_to_file_us() {  # input
  local t0 t1
  t0=$EPOCHREALTIME
  "$FERROLAN" <"$1" >"$work/data.out" 2>&1 || true
  t1=$EPOCHREALTIME
  echo $((10#${t1/./} - 10#${t0/./}))
}

echo ""
printf "%-34s %8s %12s %8s\n" "20,001 points, 50-node ladder" points "median ms" ratio
: >"$work/table.times"
: >"$work/resp.times"
: >"$work/touchstone.times"
: >"$work/csv.times"
for ((r = 0; r < runs; r++)); do
  elapsed_to_file_us "$work/data_table.txt" >>"$work/table.times"
  elapsed_to_file_us "$work/data_resp.txt" >>"$work/resp.times"
  elapsed_to_file_us "$work/data_touchstone.txt" >>"$work/touchstone.times"
  elapsed_to_file_us "$work/data_csv.txt" >>"$work/csv.times"
done
table=$(median <"$work/table.times")
rows=$(grep -c '^[0-9]' "$work/LADDER.CSV" || true)
for what in table resp touchstone csv; do
  t=$(median <"$work/$what.times")
  case $what in
    table) label="ANal, table into a file" ;;
    resp) label="ANal, SAve Resp copy" ;;
    touchstone) label="SAve Touchstone" ;;
    csv) label="SAve CSv" ;;
  esac
  awk -v l="$label" -v n="$rows" -v t="$t" -v b="$table" \
    'BEGIN {printf "%-34s %8d %12.2f %8.2f\n", l, n, t / 1000, t / b}'
done
