#!/usr/bin/env bash
# scan_cli.sh CASE VEXILON-SCAN VEXILON-RENDER DATA-DIR: runs the command-line decoder
# as a user would and checks its output and exit status. CTest runs one case per test.
set -uo pipefail
case_=$1 scan=$2 render=$3 data=$4
image=$data/images/code128-hello.png
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "scan_cli $case_: $*" >&2
    echo "--- stdout"; cat "$tmp/out"; echo "--- stderr"; cat "$tmp/err"
    exit 1
}
# expect STATUS STDOUT-PATTERN STDERR-PATTERN: the last run's exit status, and its
# whole standard output and error (less the final newline) as extended regular
# expressions.
expect() {
    local out err re_out="^$2\$" re_err="^$3\$"
    out=$(<"$tmp/out") err=$(<"$tmp/err")
    [[ $status -eq $1 ]] || fail "exit status $status, expected $1"
    [[ $out =~ $re_out ]] || fail "standard output does not match: $2"
    [[ $err =~ $re_err ]] || fail "standard error does not match: $3"
}
run() {
    "$scan" "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
}

case $case_ in
stdin)  # "-" reads the image from standard input
    run - <"$image"
    expect 0 'Code 128: Hello' ''
    ;;
end-of-options)  # after "--" a name starting with '-' is a file
    cp "$image" "$tmp/-hello.png"
    cd "$tmp" && run --speed fast -- -hello.png
    expect 0 'Code 128: Hello' ''
    ;;
json-unreadable)  # one JSON entry with the error, decoding goes on with the next file
    run --json "$tmp/missing.png" "$image"
    expect 2 '\[\{"file":"[^"]*/missing.png","error":"cannot open: No such file or directory"\}\]'$'\n''\[\{"file":"[^"]*code128-hello.png","type":4,"name":"Code 128","text":"Hello",.*\]' \
        'vexilon-scan: [^"]*/missing.png: cannot open: No such file or directory'
    ;;
too-large)  # a frame above the library's limit is named as such, exit 2
    printf 'P2 20000 20000 255\n0\n' >"$tmp/huge.pgm"
    run --json "$tmp/huge.pgm"
    expect 2 '\[\{"file":"[^"]*/huge.pgm","error":"20000 x 20000 pixels is too large for the library"\}\]' \
        'vexilon-scan: [^"]*/huge.pgm: 20000 x 20000 pixels is too large for the library'
    ;;
truncated)  # a binary PGM cut short is named as such, exit 2, nothing decoded
    "$render" "$data/dumps/code128-hello.txt" "$tmp/whole.pgm" >/dev/null || fail "cannot render the symbol"
    dims=$(sed -n 2p "$tmp/whole.pgm")
    head -c $(( $(stat -c %s "$tmp/whole.pgm") / 20 )) "$tmp/whole.pgm" >"$tmp/cut.pgm"
    run "$tmp/cut.pgm"
    expect 2 '' "vexilon-scan: [^ ]*/cut.pgm: truncated: the file ends before the pixel data of its header's ${dims/ / x } pixels"
    ;;
plain-pgm)  # a plain PGM of a rendered symbol decodes
    "$render" "$data/dumps/code128-hello.txt" "$tmp/binary.pgm" >/dev/null || fail "cannot render the symbol"
    dims=$(sed -n 2p "$tmp/binary.pgm")
    header=$(( 3 + ${#dims} + 1 + 4 ))  # "P5\n", "W H\n", "255\n"
    { printf 'P2\n# plain\n%s\n255\n' "$dims"; tail -c +$(( header + 1 )) "$tmp/binary.pgm" | od -An -v -tu1; } \
        >"$tmp/plain.pgm"
    run "$tmp/plain.pgm"
    expect 0 'Code 128: Hello' ''
    ;;
misshaped)  # --misshaped sets the misshaped-1D following; other values are refused
    run --misshaped 1 "$image"
    expect 0 'Code 128: Hello' ''
    run --misshaped=2 "$image"
    expect 2 '' "vexilon-scan: --misshaped takes 0 or 1, not '2'"
    ;;
help-lists-formats)  # every name --help lists is taken by --formats
    run --help
    expect 0 '.*' ''
    names=$(sed -n '/^  --formats/,/^  --speed/p' "$tmp/out" | sed '1d;$d' | xargs | tr ' ' ,)
    [[ -n $names ]] || fail "--help lists no symbology names"
    run --formats "$names" "$image"
    expect 0 'Code 128: Hello' ''
    ;;
*)
    echo "scan_cli: unknown case $case_" >&2
    exit 2
    ;;
esac
