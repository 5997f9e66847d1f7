#!/usr/bin/env bash
# Compares what two builds make of the same layouts, byte for byte: the model dump of a load (every
# record, order and coordinate, every call to the user, the first error) and a set of renders.
#
#   tools/identity-check.sh OLD_BUILD NEW_BUILD [WORK_DIR] [--big]
#
# OLD_BUILD and NEW_BUILD are build folders holding tools/parvix-identity (build the old one from
# the commit to compare against); the layouts come from NEW_BUILD's generator: several seeds and
# sizes, the three naming forms, folders and archives (encrypted, stored), each in the wiring
# table's usual order and interleaved (its etch rows of all nets and layers shuffled), the shared
# real board, and damaged copies (bad numbers, short lines, empty lines, a second header with
# other columns, CR-only and LF-only line ends, a CR inside a line). --big adds the
# 1.5-million-element board in both orders.
# Prints one line per difference and ends non-zero when there was any.
set -uo pipefail
old="$1/tools/parvix-identity"
new="$2/tools/parvix-identity"
gen="$2/tools/parvix-gen"
work="${3:-$(mktemp -d)}"
big=0
[[ "${4:-}" == "--big" ]] && big=1
mkdir -p "$work"
export QT_QPA_PLATFORM=offscreen
failures=0
checks=0

compare_dump() { # PATH [options...]
    local path="$1"
    shift
    "$old" dump "$path" "$@" -o "$work/old.dump" 2>/dev/null
    "$new" dump "$path" "$@" -o "$work/new.dump" 2>/dev/null
    checks=$((checks + 1))
    if ! cmp -s "$work/old.dump" "$work/new.dump"; then
        echo "DUMP DIFFERS: $path $*"
        diff "$work/old.dump" "$work/new.dump" | head -5
        failures=$((failures + 1))
    fi
}

compare_renders() { # PATH [options...]
    local path="$1"
    shift
    rm -rf "$work/old.png" "$work/new.png"
    "$old" render "$path" "$work/old.png" "$@" 2>/dev/null
    "$new" render "$path" "$work/new.png" "$@" 2>/dev/null
    local n=0
    for f in "$work"/old.png/*.png; do
        n=$((n + 1))
        if ! cmp -s "$f" "$work/new.png/$(basename "$f")"; then
            echo "RENDER DIFFERS: $path $(basename "$f")"
            failures=$((failures + 1))
        fi
    done
    [[ $(ls "$work/new.png" | wc -l) == "$n" ]] || {
        echo "RENDER COUNT DIFFERS: $path"
        failures=$((failures + 1))
    }
    checks=$((checks + n))
}

# Generated layouts: every naming form, folder and archive, with and without the bill.
for seed in 1 2 3; do
    for naming in rte rtetxt pins; do
        d="$work/s$seed-$naming"
        "$gen" "$d" --seed "$seed" --naming "$naming" --parts $((40 * seed)) \
            --pins $((200 * seed)) --lines $((3000 * seed)) >/dev/null
        neutral=$(cd "$d" && ls | grep -iE '\.rte$|_rte\.txt$|^pins' | head -1)
        compare_dump "$d/$neutral"
        compare_dump "$d/$neutral" --bom "$(cd "$d" && ls | grep -i '\.bom$' | head -1)"
        compare_dump "$d/$neutral" --hide-values
        "$gen" "$d-mixed" --seed "$seed" --naming "$naming" --parts $((40 * seed)) \
            --pins $((200 * seed)) --lines $((3000 * seed)) --interleave >/dev/null
        compare_dump "$d-mixed/$neutral"
        for form in "" --no-encrypt --store; do
            z="$work/s$seed-$naming${form}.zip-px"
            "$gen" "$z" --seed "$seed" --naming "$naming" --parts 60 --lines 5000 $form >/dev/null
            compare_dump "$z"
        done
    done
done

# A medium board and its renders.
med="$work/medium"
"$gen" "$med" --seed 5 --layers 8 --parts 2500 --pins 10000 --vias 5000 --lines 250000 >/dev/null
compare_dump "$med/board_rte.txt" --bom board.BOM
compare_renders "$med/board_rte.txt" --bom board.BOM
"$gen" "$med-mixed" --seed 5 --layers 8 --parts 2500 --pins 10000 --vias 5000 --lines 250000 \
    --interleave >/dev/null
compare_dump "$med-mixed/board_rte.txt" --bom board.BOM
compare_renders "$med-mixed/board_rte.txt" --bom board.BOM --quick
"$gen" "$work/medium-pins.zip-px" --seed 6 --naming pins --parts 1500 --pins 6000 --lines 120000 >/dev/null
compare_dump "$work/medium-pins.zip-px"
compare_renders "$work/medium-pins.zip-px" --quick
for s in 1 2; do
    compare_renders "$work/s$s-rtetxt/board_rte.txt"
done

# The shared real board, folder and archive.
real=/work/shared/samples
if [[ -d "$real" ]]; then
    compare_dump "$real/real-4layer/board_rte.txt" --bom board.BOM
    compare_renders "$real/real-4layer/board_rte.txt" --bom board.BOM
    compare_dump "$real/real-4layer.zip-px"
    compare_renders "$real/real-4layer.zip-px"
fi

# Damaged copies of a board: each change on its own, in the wiring and in the neutral table.
base="$work/damage-base"
"$gen" "$base" --seed 9 --layers 6 --parts 800 --pins 3200 --vias 1600 --lines 90000 >/dev/null
damage() { # NAME FILE PYTHON-EXPRESSION-ON-lines
    local d="$work/damage-$1"
    rm -rf "$d"
    cp -r "$base" "$d"
    python3 - "$d/$2" "$3" <<'EOF'
import sys
path, expr = sys.argv[1], sys.argv[2]
data = open(path, 'rb').read()
lines = data.split(b'\r\n')
exec(expr)
open(path, 'wb').write(data if 'data =' in expr else b'\r\n'.join(lines))
EOF
    compare_dump "$d/board_rte.txt" --bom board.BOM
}
for at in 2 777 30000 61234 90000; do
    damage "sym-number-$at" board_sym.txt "lines[$at] = lines[$at].replace(b'.', b'x', 1)"
    damage "sym-short-$at" board_sym.txt "lines[$at] = b'!'.join(lines[$at].split(b'!')[:18])"
    damage "sym-empty-$at" board_sym.txt "lines.insert($at, b'')"
    damage "sym-kind-$at" board_sym.txt "lines[$at] = lines[$at].replace(b'!LINE!', b'!ARC!')"
done
damage sym-header-swap board_sym.txt \
    "h = lines[0].replace(b'GRAPHIC_DATA_1!', b'TMP!').replace(b'GRAPHIC_DATA_2!', b'GRAPHIC_DATA_1!').replace(b'TMP!', b'GRAPHIC_DATA_2!'); lines.insert(45000, h)"
damage sym-header-same board_sym.txt "lines.insert(45000, lines[0]); lines.insert(70000, lines[0])"
damage sym-header-late board_sym.txt "h = lines.pop(0); lines.insert(50000, h)"
damage sym-header-no-net board_sym.txt "lines.insert(20000, lines[0].replace(b'!NET_NAME!', b'!NET_NAMEX!'))"
damage sym-header-no-gd9 board_sym.txt "lines.insert(60000, lines[0].replace(b'!GRAPHIC_DATA_9!', b'!GD9!'))"
damage sym-cr-only board_sym.txt "data = data.replace(b'\\r\\n', b'\\r')"
damage sym-lf-only board_sym.txt "data = data.replace(b'\\r\\n', b'\\n')"
damage sym-cr-inside board_sym.txt "lines[40000] = lines[40000].replace(b'!LINE!', b'!LI\\rNE!')"
damage sym-no-final-break board_sym.txt "data = data.rstrip(b'\\r\\n')"
damage sym-many-breaks board_sym.txt "data = data.replace(b'\\r\\n', b'\\r\\n\\r\\n\\n')"
for at in 1 3 2500 4700; do
    damage "rte-number-$at" board_rte.txt \
        "f = lines[$at].split(b'!'); i = 13 if f[13] else 17; f[i] = b'1x'; lines[$at] = b'!'.join(f)"
    damage "rte-short-$at" board_rte.txt "lines[$at] = b'!'.join(lines[$at].split(b'!')[:14])"
    damage "rte-empty-$at" board_rte.txt "lines.insert($at, b'')"
done
damage rte-header-only board_rte.txt "lines = lines[:1]"
damage rte-lf-only board_rte.txt "data = data.replace(b'\\r\\n', b'\\n')"
damage rte-cr-inside board_rte.txt "lines[300] = lines[300].replace(b'!PIN!', b'!P\\rIN!')"
damage rte-trailing-empty board_rte.txt "data = data + b'\\n'"
damage rte-no-final-break board_rte.txt "data = data.rstrip(b'\\r\\n')"

# Damage in an interleaved wiring table, where the rows of a block name nets all over the board.
base="$work/damage-base-mixed"
"$gen" "$base" --seed 9 --layers 6 --parts 800 --pins 3200 --vias 1600 --lines 90000 \
    --interleave >/dev/null
for at in 777 30000 61234; do
    damage "mixed-sym-number-$at" board_sym.txt "lines[$at] = lines[$at].replace(b'.', b'x', 1)"
    damage "mixed-sym-short-$at" board_sym.txt "lines[$at] = b'!'.join(lines[$at].split(b'!')[:18])"
    damage "mixed-sym-net-$at" board_sym.txt "lines[$at] = lines[$at].replace(b'!ETCH!', b'X!ETCH!')"
done
damage mixed-sym-header-no-net board_sym.txt \
    "lines.insert(20000, lines[0].replace(b'!NET_NAME!', b'!NET_NAMEX!'))"

if ((big)); then
    b="$work/big"
    "$gen" "$b" --seed 11 --layers 20 --parts 30000 --pins 120000 --vias 60000 --lines 1500000 \
        --naming rtetxt >/dev/null
    compare_dump "$b/board_rte.txt" --sha256
    compare_dump "$b/board_rte.txt" --bom board.BOM --sha256
    compare_renders "$b/board_rte.txt" --quick
    "$gen" "$b-mixed" --seed 11 --layers 20 --parts 30000 --pins 120000 --vias 60000 \
        --lines 1500000 --naming rtetxt --interleave >/dev/null
    compare_dump "$b-mixed/board_rte.txt" --bom board.BOM --sha256
    compare_renders "$b-mixed/board_rte.txt" --quick
fi

echo "identity check: $checks comparisons, $failures differences"
((failures == 0))
