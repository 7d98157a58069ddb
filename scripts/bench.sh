#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them with repetitions in random order, then prints the
# medians as tables with the ratios to the floor, the peer, the bare exp and the limit, and the targets.
# Extra arguments go to the benchmark binary (e.g. --benchmark_filter=audio/processor).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BRASKO_BENCH_DIR:-build-bench}"
repetitions="${BRASKO_BENCH_REPETITIONS:-7}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRASKO_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target BraskoBenchmarks

# The editor cases draw offscreen and need no display. Without DISPLAY the framework would try ":0",
# which may be some other job's short-lived virtual display; point it at none instead.
DISPLAY=:65535 "$build/benchmarks/BraskoBenchmarks" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_min_time=0.05 \
    --benchmark_out="$build/bench.json" --benchmark_out_format=json \
    "$@" >/dev/null

lscpu | sed -n 's/^Model name: *\(.*\)/CPU: \1/p'
echo "Cores: $(nproc)"
python3 benchmarks/summarise.py "$build/bench.json"
