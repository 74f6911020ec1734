# Shared by the benchmarks of bench/: absolute paths, the built programs,
# timed runs and the per-round ratios. Sourced, not run.
#
# A comparison runs its two sides in interleaved rounds (which side goes
# first alternates), so that a slow moment of the machine falls on both;
# each round gives one ratio, program time over peer time, and a line shows
# the median of those ratios with their spread (lowest to highest), beside
# the median times of either side. Where perf can read the CPU times of a
# run (perf stat's user_time and system_time), the ratio of user plus system
# time is shown too: on a machine shared with other work it moves less
# than the wall time does. BENCH_PERF=0 leaves perf out.

# An absolute path of $1, taken from the directory the benchmark was
# started in (before any cd), whether or not it exists yet.
absolute() { realpath -m -- "$1"; }

# The folder of the built programs: BIN_DIR, else build/bin of the source
# tree, built when missing.
bench_bin() {
  local root=$1
  shift
  local bin
  bin=$(absolute "${BIN_DIR:-$root/build/bin}")
  local program
  for program in "$@"; do
    if [ ! -x "$bin/$program" ]; then
      if [ -n "${BIN_DIR:-}" ]; then echo "no $program in $bin (BIN_DIR)" >&2; exit 1; fi
      (cd "$root" && scripts/setup.sh >/dev/null && scripts/build.sh build >/dev/null)
      break
    fi
  done
  echo "$bin"
}

bench_times=$(mktemp -d)
bench_perf=0
if [ "${BENCH_PERF:-1}" != 0 ] && perf stat -x, -e duration_time,user_time,system_time -o "$bench_times/probe" true 2>/dev/null &&
  grep -q user_time "$bench_times/probe"; then
  bench_perf=1
fi

# elapsed START END NAME: the seconds from START to END (the shell's
# EPOCHREALTIME) added to the list of NAME.
elapsed() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.6f\n", e - s }' >>"$bench_times/$3"; }

# timed NAME COMMAND...: runs it once with its output thrown away, and adds
# its wall time in seconds to the list of NAME and its user plus system
# time to the list cpu.NAME. With perf the wall time is the run's own
# (perf's duration_time, from its start to its end, without perf's own
# start), else the shell's microsecond clock around it. The command must
# succeed.
timed() {
  local name=$1
  shift
  if [ "$bench_perf" = 1 ]; then
    perf stat -x, -e duration_time,user_time,system_time -o "$bench_times/stat" "$@" </dev/null >/dev/null ||
      { echo "failed: $*" >&2; exit 1; }
    awk -F, '$3 == "duration_time" { printf "%.6f\n", $1 / 1e9 }' "$bench_times/stat" >>"$bench_times/$name"
    awk -F, '$3 == "user_time" || $3 == "system_time" { ns += $1 } END { printf "%.6f\n", ns / 1e9 }' \
      "$bench_times/stat" >>"$bench_times/cpu.$name"
    return
  fi
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null || { echo "failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed "$start" "$end" "$name"
}

# quick NAME COMMAND...: as timed, for runs of a millisecond: no perf in
# the way, only the wall time.
quick() {
  local name=$1
  shift
  local start=$EPOCHREALTIME
  "$@" </dev/null >/dev/null || { echo "failed: $*" >&2; exit 1; }
  local end=$EPOCHREALTIME
  elapsed "$start" "$end" "$name"
}

# The median and the spread of a list of numbers on standard input.
median_of() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else printf "%.4f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread_of() { sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { if (NR) printf "%.3f-%.3f", low, high }'; }

# Round by round, the times of NAME over those of PEER.
ratios() { paste -d' ' "$bench_times/$1" "$bench_times/$2" | awk '$2 > 0 { printf "%.6f\n", $1 / $2 }'; }

# versus LABEL NAME PEER_LABEL PEER GOAL: the median times of both sides
# and the median and spread of their per-round ratios.
versus() {
  local label=$1 name=$2 peer_label=$3 peer=$4 goal=$5
  local rounds
  rounds=$(wc -l <"$bench_times/$name")
  printf '  %-44s %9s s\n' "$label" "$(median_of <"$bench_times/$name")"
  printf '  %-44s %9s s\n' "$peer_label" "$(median_of <"$bench_times/$peer")"
  printf '  %-44s %9s    (spread %s, %d rounds; goal: %s)\n' "ratio, median of the rounds" \
    "$(ratios "$name" "$peer" | median_of)" "$(ratios "$name" "$peer" | spread_of)" "$rounds" "$goal"
  if [ -s "$bench_times/cpu.$name" ] && [ -s "$bench_times/cpu.$peer" ]; then
    printf '  %-44s %9s    (spread %s)\n' "ratio of user+system time" \
      "$(ratios "cpu.$name" "cpu.$peer" | median_of)" "$(ratios "cpu.$name" "cpu.$peer" | spread_of)"
  fi
}

# DVPARM.DAT in the current directory with bounds that take in every
# record of a section-join's input.
bench_parameters() {
  printf '%-8s%-3s%09d%09d%-8s%-3s%09d1\r' FILSEC1 DAT 0 999999999 REBUILT DAT 0 >DVPARM.DAT
}

# The rounds of a comparison: ROUNDS, at least 10 (default 11).
bench_rounds() {
  local rounds=${ROUNDS:-11}
  if [ "$rounds" -lt 10 ]; then
    echo "ROUNDS=$rounds: at least 10 rounds make a median of ratios worth reading; using 10" >&2
    rounds=10
  fi
  echo "$rounds"
}

# The machine the figures come from.
machine() {
  local model
  model=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  echo "machine: $(nproc) processors, ${model:-unknown CPU}; load average $(cut -d' ' -f1-3 /proc/loadavg)"
}
