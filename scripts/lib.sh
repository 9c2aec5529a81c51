# Shared by the scripts: the project root and a quiet configure-and-build step.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# At most 3 parallel jobs unless JOBS says otherwise (shared and small machines).
jobs=${JOBS:-$(n=$(nproc); echo $(( n < 3 ? n : 3 )))}

# build DIR TARGET... -- CMAKE-OPTIONS...: configures and builds; the log is shown only
# when something fails.
build() {
    local dir=$1; shift
    local targets=()
    while [[ $# -gt 0 && $1 != -- ]]; do targets+=(--target "$1"); shift; done
    [[ $# -gt 0 ]] && shift
    mkdir -p "$root/$dir"
    local log="$root/$dir/build.log"
    if ! { cmake -S "$root" -B "$root/$dir" "$@" && cmake --build "$root/$dir" -j "$jobs" "${targets[@]}"; } >"$log" 2>&1; then
        tail -n 60 "$log" >&2
        echo "build failed; full log: $log" >&2
        return 1
    fi
}
