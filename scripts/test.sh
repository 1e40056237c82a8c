#!/usr/bin/env bash
# Builds everything (warnings are errors) and runs every test headless.
# ZEMLOR_TEST_SANITIZE=address builds in build-asan under AddressSanitizer and
# UndefinedBehaviorSanitizer instead (the test code itself under AddressSanitizer only),
# unoptimised with line tables only and in unity batches, so that a full build fits a small
# machine's time, and runs the same tests there: those without windows with leak detection, those
# with windows without it (Qt and the libraries under it keep memory until exit that they never
# free). CI runs it so.
# BUILD_DIR names another build folder; TEST_JOBS sets how many tests run at once (default: the
# number of processors); ZEMLOR_TEST_LABEL=windows runs only the tests with windows (CI runs them
# again so under another Chinese font, through FONTCONFIG_FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/phase.sh
scripts/deps.sh test
sanitize=${ZEMLOR_TEST_SANITIZE:-}
case "$sanitize" in
    "")
        build=${BUILD_DIR:-build}
        settings=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMLOR_SANITIZE=) ;;
    address)
        build=${BUILD_DIR:-build-asan}
        settings=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZEMLOR_SANITIZE=address -DZEMLOR_UNITY=ON) ;;
    *)
        echo "ZEMLOR_TEST_SANITIZE must be empty or address" >&2
        exit 2 ;;
esac
jobs=${TEST_JOBS:-$(nproc)}
only=${ZEMLOR_TEST_LABEL:-}
case "$only" in
    ""|windows) ;;
    *)
        echo "ZEMLOR_TEST_LABEL must be empty or windows" >&2
        exit 2 ;;
esac
phase "configure $build" cmake -S . -B "$build" -G Ninja -DZEMLOR_WERROR=ON "${settings[@]}"
phase "build $build" cmake --build "$build" -j"$(nproc)"
root=$PWD
cd "$build"
export QT_QPA_PLATFORM=offscreen
if [ -z "$sanitize" ]; then
    phase "tests${only:+ with windows}" ctest -j"$jobs" ${only:+-L "$only"} --output-on-failure --timeout 600
else
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/leak_suppressions.txt}
    status=0
    if [ -z "$only" ]; then
        ASAN_OPTIONS=detect_leaks=1 phase "tests without windows" \
            ctest -j"$jobs" -LE windows --output-on-failure --timeout 600 || status=$?
    fi
    ASAN_OPTIONS=detect_leaks=0 phase "tests with windows" \
        ctest -j"$jobs" -L windows --output-on-failure --timeout 600 || status=$?
    exit "$status"
fi
