#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs every target at once for the given number of seconds, each on its seed corpus.
# New inputs are kept in BUILD/corpus/<target> (so later runs go on from there), findings are
# written to BUILD/findings/<target>-crash-..., and each run's output to BUILD/logs/<target>.log.
#
# Usage: run_fuzzers.sh BUILD_DIR SECONDS [BUILD_JOBS]
set -euo pipefail

build=${1:?build directory}
seconds=${2:?seconds per target}
jobs=${3:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(configuration field_render status_file text_input number_text whole_run)
# The dictionaries of each target: fuzz/<target>.dict and, for some, those of another target.
declare -A more_dicts=([whole_run]=configuration)

compiler=$(command -v clang++-14 || command -v clang++ || true)
if [ -z "$compiler" ]; then
  echo "clang++ is needed for fuzzing (Debian packages clang-14 and libclang-rt-14-dev)" >&2
  exit 1
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" \
    -DSELVAN_SANITIZE=ON -DSELVAN_FUZZ=ON -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
fi
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings" "$build/logs" "$build/dicts"
pids=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  options=(-max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1
    -artifact_prefix="$build/findings/$target-")
  dict="$build/dicts/$target.dict"
  : >"$dict"
  for part in $target ${more_dicts[$target]:-}; do
    if [ -f "$root/fuzz/$part.dict" ]; then cat "$root/fuzz/$part.dict" >>"$dict"; fi
  done
  if [ -s "$dict" ]; then options+=(-dict="$dict"); fi
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$root/fuzz/corpus/$target" \
    >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" |
      grep -o '[0-9]*$' || echo '?')
    echo "fuzz_$target: no finding in ${seconds}s, $runs runs," \
      "corpus of $(find "$build/corpus/$target" -type f | wc -l) inputs"
  else
    echo "fuzz_$target: FINDING (log: $build/logs/$target.log)"
    tail -n 60 "$build/logs/$target.log"
    status=1
  fi
done
exit $status
