#!/usr/bin/env bash
# The main job, in a machine root of its own, with a screenshot: Orvex in panel mode starts
# Merlo_Server, which sends it the demo project that the project builder makes; Orvex loads it and
# shows its start screen. DEMO_MODE=simulation instead loads the same project in simulation mode.
# Under the current display when there is one, otherwise under Xvfb.
# Usage: scripts/demo.sh [screenshot.png [second.png]]   (default: out/demo.png; the second shot,
# when named, is taken 3 s after the first, to see the PLC values move)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh demo
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMLOR_SANITIZE=
cmake --build "$build" -j"$(nproc)" --target Orvex Merlo_Server Folivo Dabrin Morvane make_project

shot=$(realpath -m "${1:-out/demo.png}")
second=${2:+$(realpath -m "$2")}
root=$(realpath -m out/demo-root)
rm -rf "$root"
mkdir -p "$root/registry/HKEY_LOCAL_MACHINE/Software" "$(dirname "$shot")"
# Start mode 1 is panel mode, 0 simulation; nothing in the system writes it, the installer does.
flag=1
[ "${DEMO_MODE:-panel}" = simulation ] && flag=0
printf '[Values]\nFlag=%d\nChinese=1\n' "$flag" > "$root/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini"
# Merlo_Server offers, and simulation mode loads, the compiled project "C:\Taverlin.vn6".
mkdir -p "$root/drive_c"
"$build/bin/make_project" demo "$root/drive_c/Taverlin.vn6"

export ZEMLOR_ROOT="$root"
export ZEMLOR_MESSAGE_LOG="$root/messages.log"
export ZEMLOR_EVENT_LOG="$root/events.log"
export XDG_CONFIG_HOME="$root/config"
export QT_LOGGING_RULES="orvex.load.info=true"
# Registers of link 1's simulated PLC that move on their own, shown on the start screen: D10
# counts seconds, D11 ramps 0..999 every 20 s, D12 follows a 30 s sine 0..1000.
export ZEMLOR_PLC1_MOTION="10=count 11=ramp 12=sine"

# A virtual display has no notification area: Merlo_Server would then keep its window on the
# screen, over Orvex's menu and first rows. A small tray takes its icon, as a desktop's would.
start_tray() {
    [ -n "${DEMO_VIRTUAL_DISPLAY:-}" ] || return 0
    trayer --edge bottom --align right --widthtype request --height 24 &
    tray=$!
    for _ in $(seq 1 100); do
        xwininfo -root -tree | grep -q '"panel": ("panel" "trayer")' && return 0
        sleep 0.1
    done
    echo "demo: the tray did not come up; Merlo_Server's window may cover Orvex" >&2
}

run_demo() {
    tray=
    start_tray
    "$build/bin/Orvex" 2> "$root/orvex.log" &
    local pid=$!
    # Time for Merlo_Server to start, the download and the load.
    sleep 6
    import -window root "$shot"
    if [ -n "$second" ]; then
        sleep 3
        import -window root "$second"
    fi
    kill -TERM "$pid"
    wait "$pid" || true
    if [ -n "$tray" ]; then
        kill -TERM "$tray"
        wait "$tray" || true
    fi
}

if [ -n "${DISPLAY:-}" ]; then
    run_demo
else
    # No display: the same steps under a virtual one.
    DEMO_VIRTUAL_DISPLAY=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$shot" ${second:+"$second"}
    exit $?
fi
echo "Screenshot: $shot${second:+ and $second}"
echo "Message boxes: $ZEMLOR_MESSAGE_LOG"
echo "Recent events: $ZEMLOR_EVENT_LOG"
echo "Load log: $root/orvex.log"
