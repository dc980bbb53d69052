# Shared by the benchmark scripts (sourced).  RUNS sets how many runs each
# measurement takes, the best counting (default 3).  When BENCH_ROWS names a
# file, each measurement is also added to it as a tab-separated row
#   group  case  kurvo-seconds  peer  peer-seconds
# from which bench/all prints its one table.

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Best wall-clock seconds of RUNS runs of a command, its output discarded;
# a failing command fails the benchmark.
best_of() {
  python3 - "${RUNS:-3}" "$@" <<'PY'
import subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
best = float("inf")
for _ in range(max(runs, 1)):
    s = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    best = min(best, time.perf_counter() - s)
print(f"{best:.3f}")
PY
}

# Adds a row for bench/all: group, case, kurvo seconds, peer name, peer
# seconds (the last two may be empty).
bench_row() {
  [ -n "${BENCH_ROWS:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" "${5:-}" >>"$BENCH_ROWS"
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
