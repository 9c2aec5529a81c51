# Shared by the scripts: the project root and a configure-and-build step that shows
# its progress.
set -o pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# At most 3 parallel jobs unless JOBS says otherwise (shared and small machines).
jobs=${JOBS:-$(n=$(nproc); echo $(( n < 3 ? n : 3 )))}

# Prints the build's progress lines ("[12/345] ...", Ninja's or Make's "[ 42%]") as
# they come: on a terminal as one line rewritten in place, elsewhere (CI logs) one
# line for every tenth of the work.
show_progress() {
    local label=$1 line done_ total last_total=0 pct shown=-1 start=$SECONDS tty=0
    [[ -t 2 ]] && tty=1
    while IFS= read -r line; do
        if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            done_=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
            pct=$(( 100 * done_ / total ))
        elif [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
            pct=${BASH_REMATCH[1]} done_=$pct total=100
        else
            continue
        fi
        # Ninja counts a re-check of the source lists before the build itself.
        (( total != last_total )) && shown=-1 last_total=$total
        if (( tty )); then
            printf '\r%s: %3d%% (%d/%d) %ds ' "$label" "$pct" "$done_" "$total" $(( SECONDS - start )) >&2
        elif (( pct / 10 > shown )); then
            shown=$(( pct / 10 ))
            printf '%s: %3d%% (%d/%d) %ds\n' "$label" "$pct" "$done_" "$total" $(( SECONDS - start )) >&2
        fi
    done
    (( tty )) && printf '\n' >&2
    return 0
}

# build DIR TARGET... -- CMAKE-OPTIONS...: configures (with Ninja where it is
# installed) and builds the targets, showing progress; the full log is in DIR/build.log
# and its end is shown when something fails.
build() {
    local dir=$1; shift
    local targets=()
    while [[ $# -gt 0 && $1 != -- ]]; do targets+=(--target "$1"); shift; done
    [[ $# -gt 0 ]] && shift
    mkdir -p "$root/$dir"
    local log="$root/$dir/build.log" generator=()
    # The generator is chosen once, when the tree is first configured.
    [[ ! -f $root/$dir/CMakeCache.txt ]] && command -v ninja >/dev/null && generator=(-G Ninja)
    local start=$SECONDS
    echo "${dir}: configuring" >&2
    if ! cmake -S "$root" -B "$root/$dir" "${generator[@]}" "$@" >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "configure failed; full log: $log" >&2
        return 1
    fi
    if ! cmake --build "$root/$dir" -j "$jobs" "${targets[@]}" 2>&1 | tee -a "$log" | show_progress "$dir"; then
        tail -n 60 "$log" >&2
        echo "build failed; full log: $log" >&2
        return 1
    fi
    echo "${dir}: built in $(( (SECONDS - start) / 60 ))m$(( (SECONDS - start) % 60 ))s" >&2
}
