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
png-header)  # a PNG cut short, of no image size or too large: exit 2, named by its IHDR sides
    sides=$(od -An -tu1 -j16 -N8 "$image" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8}')
    w=${sides% *} h=${sides#* }
    head -c $(( $(stat -c %s "$image") / 2 )) "$image" >"$tmp/cut.png"
    run "$tmp/cut.png"
    expect 2 '' "vexilon-scan: [^ ]*/cut.png: truncated: the file ends before the pixel data of its header's $w x $h pixels"
    # with_sides BYTES FILE: the image with its IHDR's eight side bytes replaced
    with_sides() { cp "$image" "$2" && printf "$1" | dd of="$2" bs=1 seek=16 conv=notrunc status=none; }
    with_sides '\x00\x00\x00\x00\x00\x00\x00\x05' "$tmp/zero.png"
    run "$tmp/zero.png"
    expect 2 '' "vexilon-scan: [^ ]*/zero.png: the header's 0 x 5 pixels is not an image size"
    with_sides '\x00\x01\x86\xa0\x00\x01\x86\xa0' "$tmp/huge.png"
    run --json "$tmp/huge.png"
    expect 2 '\[\{"file":"[^"]*/huge.png","error":"100000 x 100000 pixels is too large for the library"\}\]' \
        'vexilon-scan: [^"]*/huge.png: 100000 x 100000 pixels is too large for the library'
    ;;
jpeg-header)  # a JPEG decodes; cut short, or claiming 60000 x 300 pixels, it exits 2 without decoding
    jpeg=$data/images/code128-hello.jpg
    run "$jpeg"
    expect 0 'Code 128: Hello' ''
    # The frame header's place: the first FF C0; its height and width follow 5 bytes on.
    sof=$(od -An -v -tu1 -w1 "$jpeg" | awk '$1 == 192 && last == 255 { print NR - 2; exit } { last = $1 }')
    sides=$(od -An -tu1 -j$(( sof + 5 )) -N4 "$jpeg" | awk '{print $3*256 + $4, $1*256 + $2}')
    w=${sides% *} h=${sides#* }
    head -c $(( $(stat -c %s "$jpeg") - 200 )) "$jpeg" >"$tmp/cut.jpg"
    run "$tmp/cut.jpg"
    expect 2 '' "vexilon-scan: [^ ]*/cut.jpg: truncated: the file ends before the pixel data of its header's $w x $h pixels"
    cp "$jpeg" "$tmp/forged.jpg"
    printf '\x01\x2c\xea\x60' | dd of="$tmp/forged.jpg" bs=1 seek=$(( sof + 5 )) conv=notrunc status=none
    run "$tmp/forged.jpg"
    expect 2 '' "vexilon-scan: [^ ]*/forged.jpg: truncated: the file ends before the pixel data of its header's 60000 x 300 pixels"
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
every-symbol)  # every symbol of a frame is printed: a Code 128, a QR and a Code 39 drawn by zint on one frame
    three=$data/images/three-symbols.png
    run "$three"
    expect 0 $'Code 128: VEXILON-128\nCode 39: CODE39\nQR: Vexilon QR' ''
    run --json "$three"
    json='\[\{"file":"[^"]*three-symbols.png","type":4,"name":"Code 128","text":"VEXILON-128",.*\},'
    json+='\{"file":"[^"]*","type":6,"name":"Code 39","text":"CODE39",.*\},'
    json+='\{"file":"[^"]*","type":2,"name":"QR","text":"Vexilon QR",.*\}\]'
    expect 0 "$json" ''
    ;;
several-files)  # with more than one file each line names its file; option values in any case
    cp "$image" "$tmp/a.png" && cp "$data/images/three-symbols.png" "$tmp/b.png"
    cd "$tmp" && run --speed FAST a.png b.png - <"$image"
    expect 0 $'a.png: Code 128: Hello\nb.png: Code 128: VEXILON-128\nb.png: Code 39: CODE39\nb.png: QR: Vexilon QR\nstandard input: Code 128: Hello' ''
    run --speed Slow --formats QR,code128 --json a.png b.png
    json='\[\{"file":"a.png","type":4,"name":"Code 128","text":"Hello",.*\}\]'$'\n'
    json+='\[\{"file":"b.png","type":4,"name":"Code 128",.*\},\{"file":"b.png","type":2,"name":"QR",.*\}\]'
    expect 0 "$json" ''
    run --speed quick a.png
    expect 2 '' "vexilon-scan: --speed takes fast, normal or slow, not 'quick'"
    ;;
hostile-jpeg)  # JPEGs whose segments do not add up, or whose scans ask for too much work: exit 2, named
    # A frame header of 16 x 16 pixels, then a scan header of length 2 that ends the file.
    printf '\xff\xd8\xff\xc0\x00\x0b\x08\x00\x10\x00\x10\x01\x01\x11\x00\xff\xda\x00\x02' >"$tmp/scan.jpg"
    why="cannot decode the pixel data of its header's 16 x 16 pixels \\(a scan header segment of length 2 for 0 components\\)"
    run "$tmp/scan.jpg"
    expect 2 '' "vexilon-scan: [^ ]*/scan.jpg: $why"
    run - <"$tmp/scan.jpg"
    expect 2 '' "vexilon-scan: standard input: $why"
    # A Huffman table of 16 code counts of 255, then the end of the image.
    { printf '\xff\xd8\xff\xc4\x00\x13\x00'; printf '\xff%.0s' {1..16}; printf '\xff\xd9'; } >"$tmp/huffman.jpg"
    run --json "$tmp/huffman.jpg"
    expect 2 '\[\{"file":"[^"]*","error":"not a readable image \(a Huffman table segment whose code counts add up to 4080 symbols, more than 256\)"\}\]' \
        'vexilon-scan: .*/huffman.jpg: not a readable image \(a Huffman table segment whose code counts add up to 4080 symbols, more than 256\)'
    # A progressive 16 x 16 (four blocks) of 17 scans, each one end-of-band run over the
    # four blocks: the AC table's one code "0" stands for runs of 4 to 7, 2 bits follow.
    { printf '\xff\xd8\xff\xdb\x00\x43\x00'; printf '\x01%.0s' {1..64}
      printf '\xff\xc2\x00\x0b\x08\x00\x10\x00\x10\x01\x01\x11\x00'
      printf '\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20'
      for _ in {1..17}; do printf '\xff\xda\x00\x08\x01\x01\x00\x01\x3f\x00\x1f'; done
      printf '\xff\xd9'; } >"$tmp/scans.jpg"
    run "$tmp/scans.jpg"
    expect 2 '' "vexilon-scan: [^ ]*/scans.jpg: too many scans: its first 17 scans decode 68 blocks of 8 x 8 pixels, more than 16 times the 4 blocks of its header's 16 x 16 pixels"
    # Sixteen of those scans are read (a flat image, no symbol).
    head -c $(( $(stat -c %s "$tmp/scans.jpg") - 13 )) "$tmp/scans.jpg" >"$tmp/sixteen.jpg" && printf '\xff\xd9' >>"$tmp/sixteen.jpg"
    run "$tmp/sixteen.jpg"
    expect 1 '' ''
    ;;
rle-bmp)  # a run-length coded BMP (RLE8, written by ImageMagick from the Code 128 image) is read
    run "$data/images/code128-hello-rle8.bmp"
    expect 0 'Code 128: Hello' ''
    ;;
*)
    echo "scan_cli: unknown case $case_" >&2
    exit 2
    ;;
esac
