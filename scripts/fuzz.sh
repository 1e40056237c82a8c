#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 and runs each for a bounded time. New inputs go to a
# scratch folder that comes first; the checked-in seeds are only read.
# Usage: scripts/fuzz.sh [seconds per fuzzer]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMLOR_FUZZ=ON \
    -DZEMLOR_BUILD_GUI=OFF -DZEMLOR_WERROR=ON -DZEMLOR_SANITIZE=
cmake --build build-fuzz -j"$(nproc)" --target fuzzers
while IFS='=' read -r name seeds; do
    [ -n "$name" ] || continue
    work=build-fuzz/corpus/$name
    mkdir -p "$work"
    echo "== $name for ${seconds}s"
    (cd build-fuzz && "bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$PWD/crash-$name-" "corpus/$name" "$seeds")
done < build-fuzz/fuzzers.txt
