#!/usr/bin/env bash
# What the README's test command costs from nothing: scripts/measure-test-cost.sh [--cores N] [--keep]
#
# Clones this repository's committed HEAD into a fresh folder, switches the compiler cache off, and runs
# the steps of `make test` there one after another, each under /usr/bin/time: the package check, the
# configure step, the build, the tests (one ctest run, as `make test` makes, here split into the suite
# without the fuzz replays and the replays, label Fuzz). Prints each step's wall time and CPU minutes
# (user and system time of the step and every process it waited for) and the sums, then the build's
# job time by kind from Ninja's log.
#
#   --cores N   runs everything on the first N cores only (taskset) with N jobs, as on a small CI machine
#   --keep      leaves the clone (printed) instead of removing it
#
# A measurement, not a test: nothing fails on the figures. It fails only when a step fails.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"

cores=""
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="${2:-}"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores N] [--keep]" >&2; exit 2 ;;
  esac
done
case "$cores" in
  '') jobs="$(nproc)"; pin=() ;;
  *[!0-9]* | 0) echo "$0: --cores takes a positive number" >&2; exit 2 ;;
  *) jobs="$cores"; pin=(taskset -c "0-$((cores - 1))") ;;
esac
command -v /usr/bin/time >/dev/null || { echo "$0: needs /usr/bin/time (Debian package time)" >&2; exit 2; }

work="$(mktemp -d "${TMPDIR:-/tmp}/kavra-test-cost.XXXXXX")"
if [ "$keep" -eq 0 ]; then
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-local "$repo" "$work/kavra"
cd "$work/kavra"

# As the Makefile runs them, without the compiler cache.
export CCACHE_DISABLE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=0:detect_leaks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

results="$work/steps.txt"
: >"$results"
step() {
  local name="$1"
  shift
  echo "== $name: $*"
  if ! /usr/bin/time -o "$work/time.txt" -f "%e %U %S" "${pin[@]}" "$@" >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log"
    echo "$0: step $name failed (log: $work/$name.log)" >&2
    trap - EXIT
    exit 1
  fi
  echo "$name $(cat "$work/time.txt")" >>"$results"
}

step deps ./scripts/install-deps.sh
step configure cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug
step build cmake --build build -j "$jobs"
step tests ctest --test-dir build -j "$jobs" -LE Fuzz --output-on-failure --timeout 600
step replays ctest --test-dir build -j "$jobs" -L Fuzz --output-on-failure --timeout 600

echo
echo "make test from a fresh clone, compiler cache off, $jobs jobs${cores:+ on $cores cores}, $(date -u +%Y-%m-%d):"
awk '{ cpu = ($3 + $4) / 60; wall += $2; total += cpu
       printf "  %-10s %8.1f s wall %8.1f CPU-min\n", $1, $2, cpu }
     END { printf "  %-10s %8.1f s wall %8.1f CPU-min\n", "all", wall, total }' "$results"
grep -E "tests passed|tests failed" "$work/tests.log" "$work/replays.log" | sed 's/^[^:]*\///; s/^/  /'

# The build's job time by kind (wall time of each job as Ninja logged it; with every core busy, close to
# its CPU time).
echo "build jobs by kind (Ninja's log, job-minutes):"
awk -F '\t' '!/^#/ {
    seconds = ($2 - $1) / 1000; out = $4
    if (seen[$1 " " $2 " " $5]++) next   # one job with several outputs
    if (out ~ /\/Tests\/|TestObjects|TestSupport|Tests\.dir|Unity/ && out ~ /\.o$/) kind = "test objects"
    else if (out ~ /\.o$/) kind = "library and program objects"
    else if (out ~ /\.a$/) kind = "archives"
    else kind = "links and test lists"
    time[kind] += seconds; count[kind]++
  }
  END { for (k in time) printf "  %-28s %7.1f min  %5d jobs\n", k, time[k] / 60, count[k] }' build/.ninja_log |
  sort -k1,1
if [ "$keep" -eq 1 ]; then
  echo "clone kept: $work/kavra"
fi
