#!/bin/sh
# Decoding speed of tshark and of the SS7/ISUP codec on one seeded corpus.
#   bench/isup_vs_tshark.sh [N]     (N frames, default 1000000)
# Uses build/ beside this script (or $ZR_BUILD): tools/ss7corpus and bench/isup_decode_bench.
set -eu

count=${1:-1000000}
case $count in
  ''|*[!0-9]*) echo "usage: $0 [N]" >&2; exit 2 ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZR_BUILD:-$root/build}
corpus_tool=$build/tools/ss7corpus
bench=$build/bench/isup_decode_bench
for f in "$corpus_tool" "$bench"; do
  [ -x "$f" ] || { echo "$0: $f not built" >&2; exit 1; }
done
command -v tshark >/dev/null || { echo "$0: tshark not found" >&2; exit 1; }

work=$(mktemp -d)
chmod 700 "$work"
trap 'rm -rf "$work"' EXIT INT TERM
pcap=$work/bench.pcap
mkdir "$work/wireshark"

"$corpus_tool" --mix bench --count "$count" --seed 1 "$pcap" >/dev/null

now() { date +%s.%N; }
t0=$(now)
WIRESHARK_CONFIG_DIR=$work/wireshark tshark -n -r "$pcap" \
  -o mtp3.standard:ITU -o "isup.variant:ITU Standard" \
  -o mtp2.capture_contains_frame_check_sequence:FALSE \
  -T fields -e mtp3.opc -e mtp3.dpc -e mtp3.network_indicator -e isup.cic \
  -e isup.message_type -e isup.calling -e isup.called -e isup.cause_indicator \
  >/dev/null 2>"$work/tshark.err"
t1=$(now)

"$bench" --corpus "$pcap" --benchmark_repetitions=1 \
  --benchmark_format=json --benchmark_out="$work/ours.json" --benchmark_out_format=json \
  >/dev/null

python3 - "$work/ours.json" "$count" "$t0" "$t1" <<'PY'
import json, sys
path, count, t0, t1 = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
benchmarks = json.load(open(path))["benchmarks"]
def run(name):
    return next(b for b in benchmarks if b["name"].split("/")[0] == name)
tshark = count / (t1 - t0)
off = run("BM_DecodeFilterOff")["frames_per_second"]
on = run("BM_DecodeFilterOn")["frames_per_second"]
iam = run("BM_TypicalIamAllocations")
rss = run("BM_ResidentSet")
print(f"frames:                    {count}")
print(f"tshark:                    {tshark:12.0f} frames/s ({t1 - t0:.2f} s)")
print(f"isupcodec, filter off:     {off:12.0f} frames/s")
print(f"isupcodec, filter on:      {on:12.0f} frames/s")
print(f"ratio (filter off/tshark): {off / tshark:12.2f}  (target >= 3)")
print(f"ratio (filter on/tshark):  {on / tshark:12.2f}")
print(f"typical IAM: {iam['allocs_per_decode']:.1f} allocations and {iam['bytes_per_decode']:.0f} bytes"
      f" per decode; per getField {iam['allocs_per_getField']:.2f} allocations,"
      f" {iam['heap_blocks_per_getField']:.2f} heap blocks;"
      f" {iam['listing_lines']:.0f} listing lines, {iam['tree_entries']:.0f} tree entries,"
      f" {iam['levels']:.0f} levels, allowed {iam['allowed_allocs']:.0f}")
print(f"RSS after 10000 frames:    {rss['rss_kb_after_10000']:.0f} kB")
print(f"RSS after {rss['frames']:.0f} frames: {rss['rss_kb_after_all']:.0f} kB")
PY
