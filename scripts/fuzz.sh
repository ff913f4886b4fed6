#!/usr/bin/env bash
# Builds the codec fuzzer with clang and runs it: scripts/fuzz.sh SECONDS [WORKERS]
# (TARVO_FUZZ_BUILD: build folder, TARVO_FUZZ_MAXLEN: largest input tried).
# Exit status is non-zero when the fuzzer finds a fault (the reproducer is left in the build folder).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
workers="${2:-1}"
build="${TARVO_FUZZ_BUILD:-$root/build-fuzz}"
maxlen="${TARVO_FUZZ_MAXLEN:-65536}"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
corpus="$build/corpus"
mkdir -p "$corpus"
cp -n "$root"/fuzz/seeds/* "$corpus"/
cd "$build"
status=0
pids=()
for ((w = 0; w < workers; ++w)); do
  ./fuzz_codec -max_total_time="$seconds" -max_len="$maxlen" -print_final_stats=1 -seed=$((w + 1)) \
    -artifact_prefix="$build/finding-" "$corpus" >"$build/worker-$w.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
total=0
for ((w = 0; w < workers; ++w)); do
  n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/worker-$w.log" | grep -o '[0-9]*$' || echo 0)
  total=$((total + ${n:-0}))
done
echo "fuzz_codec: $total executions in ${seconds}s with $workers worker(s)"
if [ "$status" -ne 0 ]; then
  echo "fuzz_codec: FINDING, see $build/worker-*.log and $build/finding-*" >&2
  tail -n 40 "$build"/worker-*.log >&2
fi
exit "$status"
