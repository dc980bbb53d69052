# Shared by the benchmark scripts (sourced).  RUNS sets how many runs each
# measurement takes, the best counting (default 3).  When BENCH_ROWS names a
# file, each measurement is also added to it as a tab-separated row
#   group  case  kurvo-seconds  peer  peer-seconds  kurvo-cpu  peer-cpu
# from which bench/all prints its one table.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Best wall-clock seconds of RUNS runs of a command, its output discarded;
# a failing command fails the benchmark.
best_of() {
  local times
  times=$(best_times "$@") || return 1
  echo "${times%% *}"
}

# Best wall-clock and best CPU seconds (user + system) of RUNS runs of a
# command: "wall cpu".
best_times() { python3 "$bench_dir/timing.py" "${RUNS:-3}" "$@"; }

# Commands separated by `--`, taking turns in each of RUNS rounds (so that
# each meets the same load from other work on the machine): their best wall
# and CPU seconds, "wall cpu wall cpu ..." in the order given.
race() { python3 "$bench_dir/timing.py" "${RUNS:-3}" "$@"; }

# Adds a row for bench/all: group, case, kurvo wall seconds, peer name, peer
# wall seconds, kurvo CPU seconds, peer CPU seconds (all but the first three
# may be empty).  bench/all gives the ratio on CPU time where both are there.
bench_row() {
  [ -n "${BENCH_ROWS:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" "${5:-}" "${6:-}" "${7:-}" \
    >>"$BENCH_ROWS"
}

# a/b to three places.
ratio() { python3 -c "import sys; print(f'{float(sys.argv[1]) / float(sys.argv[2]):.3f}')" "$1" "$2"; }

# Runs build/bench/bench_NAME (built first) with the arguments; with
# BENCH_ROWS set, its results also go to "$BENCH_ROWS.NAME.json".
run_gbench() {
  local name=$1
  shift
  cmake --build "$bench_dir/../build" --target "bench_$name" >/dev/null
  local out=()
  [ -n "${BENCH_ROWS:-}" ] && out=(--benchmark_out="$BENCH_ROWS.$name.json" --benchmark_out_format=json)
  "$bench_dir/../build/bench/bench_$name" "${out[@]}" "$@"
}
