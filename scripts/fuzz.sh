#!/usr/bin/env bash
# Builds the libFuzzer targets with clang 16 and runs them side by side, one per processor, each
# for a bounded time. New inputs go to a scratch folder that comes first; the checked-in seeds are
# only read. Each fuzzer writes its output to build-fuzz/logs/<name>.log; a failing one's end is
# printed.
# Usage: scripts/fuzz.sh [seconds per fuzzer]      build, then run every fuzzer
#        scripts/fuzz.sh build                     only build
#        scripts/fuzz.sh run [seconds per fuzzer]  only run what was built
# FUZZ_JOBS sets how many run at once, FUZZ_BUILD_JOBS how many compile at once (both default to
# the number of processors). FUZZ_SEED fixes the random seed of every fuzzer, so that a run is the
# same run again on the same commit, only longer or shorter: CI sets it, so that what it finds a
# developer finds with the same seed; unset, each run takes a seed of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
step=all
case "${1:-}" in
    build|run) step=$1; shift ;;
esac
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}

if [ "$step" != run ]; then
    CXX=clang++-16 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG= -DZEMLOR_FUZZ=ON \
        -DZEMLOR_BUILD_GUI=OFF -DZEMLOR_BUILD_BENCH=OFF -DZEMLOR_WERROR=ON -DZEMLOR_SANITIZE= -DZEMLOR_UNITY=ON
    cmake --build build-fuzz -j"${FUZZ_BUILD_JOBS:-$(nproc)}" --target fuzzers
fi
[ "$step" != build ] || exit 0

mkdir -p build-fuzz/logs
# Leaks inside the system's libraries that no call of ours can free are named there, not hidden
# by turning leak detection off.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/support/leak_suppressions.txt}
run_one() {
    local name=$1 seeds=$2 max_len=${3:-65536}
    local seed=()
    if [ -n "${FUZZ_SEED:-}" ]; then
        # The same run again: from the checked-in seeds alone, and nothing read back from the
        # scratch folder at a moment the clock chooses.
        rm -rf "build-fuzz/corpus/$name"
        seed=(-seed="$FUZZ_SEED" -reload=0)
    fi
    mkdir -p "build-fuzz/corpus/$name"
    (cd build-fuzz && "bin/$name" "${seed[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
        -print_final_stats=1 -artifact_prefix="$PWD/crash-$name-" "corpus/$name" "$seeds") \
        > "build-fuzz/logs/$name.log" 2>&1
}

declare -A running=()
failed=()
finish() {
    # Waits for one fuzzer to end and reports it.
    local pid status=0 name
    wait -n -p pid "${!running[@]}" || status=$?
    name=${running[$pid]}
    unset "running[$pid]"
    local stats
    stats=$(grep -E '^#[0-9]+' "build-fuzz/logs/$name.log" | tail -1 | grep -oE '(cov|ft|corp|exec/s): [^ ]+' | tr '\n' ' ' || true)
    if [ "$status" -eq 0 ]; then
        echo "   $name: ok, $stats"
    else
        echo "   $name: FAILED ($status), $stats"
        failed+=("$name")
    fi
}

count=$(grep -c '=' build-fuzz/fuzzers.txt)
echo "== $count fuzzers, ${seconds}s each, $jobs at a time${FUZZ_SEED:+, seed $FUZZ_SEED}"
# A line is name=seeds=longest input, the last empty for the default.
while IFS='=' read -r name seeds max_len; do
    [ -n "$name" ] || continue
    while [ "${#running[@]}" -ge "$jobs" ]; do
        finish
    done
    run_one "$name" "$seeds" "$max_len" &
    running[$!]=$name
done < build-fuzz/fuzzers.txt
while [ "${#running[@]}" -gt 0 ]; do
    finish
done

for name in "${failed[@]}"; do
    echo "== $name failed; the end of build-fuzz/logs/$name.log:"
    tail -n 60 "build-fuzz/logs/$name.log"
done
[ "${#failed[@]}" -eq 0 ]
