#!/usr/bin/env bash
# Seeds the kept corpora from the fixtures under tests/data and small generated layouts, and
# merges the seeds into fuzz/corpus/<target>/ (only inputs that add coverage are kept).
#   fuzz/seed.sh BUILD_FUZZ_DIR GEN
# BUILD_FUZZ_DIR holds the libFuzzer targets; GEN is a parvix-gen of any build.
# Big tables are cut to their first lines: the fuzzers mutate small inputs far faster.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fuzzdir="$(cd "$1" && pwd)/fuzz"
gen="$2"
seeds="$(mktemp -d)"
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds"/{bom,component,inputset,layer,pad,symbol,wiring,layouts}

# The first $2 bytes of a table, cut after a whole line.
head_of() { head -c "$2" "$1" | sed '$d'; }

real="$root/tests/data/samples/real-4layer"
cp "$real/board.BOM" "$seeds/bom/real.BOM"
cp "$real/board_brd.txt" "$seeds/layer/real_brd.txt"
head_of "$real/board_pad.txt" 6000 >"$seeds/pad/real_pad.txt"
head_of "$real/board_sym.txt" 6000 >"$seeds/wiring/real_sym.txt"
# A stretch from the middle of the wiring table under its header: other classes of lines.
{
  head -n 1 "$real/board_sym.txt"
  tail -c 8000 "$real/board_sym.txt" | sed '1d'
} >"$seeds/wiring/real_sym_tail.txt"
cp "$root/tests/data/samples/real-4layer.zip-px" "$seeds/inputset/real.zip-px"

n=0
for layers in 1 2 4; do
  for naming in rtetxt pins rte; do
    n=$((n + 1))
    out="$seeds/layouts/$n"
    "$gen" "$out" --seed "$n" --layers "$layers" --parts 4 --pins 10 --vias 3 --lines 24 \
      --naming "$naming" >/dev/null
    for f in "$out"/*; do
      name="$(basename "$f")"
      case "$name" in
        *.BOM) cp "$f" "$seeds/bom/gen$n.BOM" ;;
        *_brd.txt | *.brd | layers.txt) cp "$f" "$seeds/layer/gen$n-$name" ;;
        *_pad.txt | *.pad | pads.txt) cp "$f" "$seeds/pad/gen$n-$name" ;;
        *_sym.txt | *.sym | geoms.txt) cp "$f" "$seeds/wiring/gen$n-$name" ;;
        comps.txt) cp "$f" "$seeds/symbol/gen$n-$name" ;;
        props.txt) cp "$f" "$seeds/component/gen$n-$name" ;;
      esac
    done
  done
  # Archives: plain, encrypted with the default password, stored.
  "$gen" "$seeds/inputset/gen$layers.zip" --seed "$layers" --layers "$layers" --parts 3 --pins 6 \
    --vias 2 --lines 10 >/dev/null
  "$gen" "$seeds/inputset/gen$layers.zip-px" --seed "$layers" --layers "$layers" --parts 3 \
    --pins 6 --vias 2 --lines 10 --naming pins >/dev/null
  "$gen" "$seeds/inputset/gen$layers-stored.zips" --seed "$layers" --layers "$layers" --parts 3 \
    --pins 6 --vias 2 --lines 10 --store >/dev/null
done

for target in bom component inputset layer pad symbol wiring; do
  mkdir -p "$root/fuzz/corpus/$target"
  "$fuzzdir/parvix_fuzz_$target" -merge=1 "$root/fuzz/corpus/$target" "$seeds/$target" 2>&1 |
    grep -E "MERGE-OUTER: [0-9]+ new files" || true
done
