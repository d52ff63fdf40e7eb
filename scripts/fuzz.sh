#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: scripts/fuzz.sh [seconds per target, default 60]
# With 0 each target only runs once over its seeds, the hostile fixtures and its regressions (a replay).
#
# Builds build-fuzz/ (make fuzz), writes fresh seeds with kavra-fuzz-seeds, and runs each target on a
# copy of its seeds plus every file under any Tests/Fixtures/Hostile/ folder and Tools/Fuzz/Regressions/
# <target>/. The corpus a run grows, crash inputs and logs stay under build-fuzz/fuzz/. Exits non-zero when
# any target reports a crash, leak, time-out, out-of-memory or sanitizer finding.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds]" >&2; exit 2 ;;
esac
jobs="${JOBS:-3}"
dir=build-fuzz
work="$dir/fuzz"

make --no-print-directory fuzz JOBS="$jobs"

rm -rf "$work/seeds"
"$dir/Tools/Fuzz/kavra-fuzz-seeds" --seeds "$work/seeds"

# The garbage collector scans stacks; fake stacks hide live objects from it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=0:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Reports name functions and lines only with the symbolizer named by its real path: the runtime fails to
# start the llvm-symbolizer it finds on the path itself. Without one, binutils' addr2line.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v llvm-symbolizer >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(readlink -f "$(command -v llvm-symbolizer)")"
elif [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && command -v addr2line >/dev/null; then
  export ASAN_SYMBOLIZER_PATH="$(command -v addr2line)"
fi

targets=(serialized_file web_container stored_form preferences cache_info metadata occlusion_data procedural_package procedural_cache_file scene_settings metal_library
         blitter jpeg_source image_coding scene physics2d format shader_binary_cache cooked_mesh texture event_script
         info_plist json device_profile host_options engine_command_line www_connection web_api script_fields
         cloth_mesh shader_text shader_build device_draw scene_render mesh sprite compute_shader light_probes)
# FUZZ_TARGETS="a b" runs only those.
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
fi
failed=()
# Hostile fixtures anywhere in the tree (build trees and git data left out), found once for every target.
hostile=()
while IFS= read -r -d '' folder; do
  hostile+=("$folder")
done < <(find . \( -path './build*' -o -path ./.git \) -prune -o \
              -type d -path '*/Tests/Fixtures/Hostile' -print0)

for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  artifacts="$work/artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  if [ "$seconds" -eq 0 ]; then
    corpus="$work/seeds/$target"
  else
    cp -f "$work/seeds/$target"/* "$corpus"/ 2>/dev/null || true
  fi
  # Extra starting inputs: the hostile fixtures, and this target's committed regressions.
  extra=("${hostile[@]}")
  if [ -d "Tools/Fuzz/Regressions/$target" ]; then
    extra+=("Tools/Fuzz/Regressions/$target")
  fi
  if [ "$seconds" -eq 0 ]; then
    limit=(-runs=0)
    echo "== $target (replay)"
  else
    limit=(-max_total_time="$seconds")
    echo "== $target (${seconds}s)"
  fi
  if ! "$dir/Tools/Fuzz/fuzz_$target" "$corpus" "${extra[@]}" \
        "${limit[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$work/$target.log" 2>&1; then
    failed+=("$target")
    echo "   FAILED: see $work/$target.log and $artifacts/"
    grep -m 5 -E "ERROR:|runtime error:|SUMMARY:|fuzz:" "$work/$target.log" | sed 's/^/   /' || true
  else
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/$target.log" | sed 's/^/   /' || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}"
  exit 1
fi
echo "fuzz: no findings"
