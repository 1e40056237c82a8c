#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 and runs each for a bounded time on a copy of its corpus.
# Usage: scripts/fuzz.sh [seconds per fuzzer]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMLOR_FUZZ=ON \
    -DZEMLOR_BUILD_GUI=OFF -DZEMLOR_WERROR=ON -DZEMLOR_SANITIZE=
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
shopt -s nullglob
for fuzzer in build-fuzz/bin/*_fuzz; do
    name=$(basename "$fuzzer")
    # The seeds lie in the folder "corpus" beside the CMakeLists.txt that declares the fuzzer.
    declared=$(grep -rl "zemlor_fuzzer($name" tests --include=CMakeLists.txt | head -n1)
    seeds=$(dirname "$declared")/corpus
    work=build-fuzz/corpus/$name
    mkdir -p "$work"
    [ -d "$seeds" ] && cp -n "$seeds"/* "$work"/ 2>/dev/null || true
    echo "== $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work"
done
