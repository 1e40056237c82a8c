# Sourced by the scripts: `phase NAME command...` runs the command and then prints how long it
# took, in wall time and in processor time of everything it started (user + system), so that a run
# on a shared machine still tells what it would cost on an idle one.

_phase_cpu() {
    # The builtin `times` prints the shell's own times, then those of its finished children; it must
    # not run in a subshell, whose children are not ours, so the result goes to _phase_seconds.
    local file
    file=$(mktemp)
    times > "$file"
    _phase_seconds=$(awk 'NR == 2 {
        n = split($0, t, " "); s = 0
        for (i = 1; i <= n; i++) { split(t[i], p, "m"); sub("s", "", p[2]); s += p[1] * 60 + p[2] }
        printf "%.0f\n", s }' "$file")
    rm -f "$file"
}

phase() {
    local name=$1
    shift
    local wall_start=$SECONDS cpu_start cpu_end status=0
    _phase_cpu
    cpu_start=$_phase_seconds
    echo "== $name"
    "$@" || status=$?
    _phase_cpu
    cpu_end=$_phase_seconds
    local wall=$((SECONDS - wall_start)) cpu=$((cpu_end - cpu_start))
    printf '== %s: %dm%02ds wall, %dm%02ds processor (user+sys)%s\n' "$name" $((wall / 60)) $((wall % 60)) \
        $((cpu / 60)) $((cpu % 60)) "$([ "$status" -eq 0 ] || echo ", FAILED ($status)")"
    return "$status"
}
