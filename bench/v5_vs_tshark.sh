#!/bin/sh
# Decoding speed of tshark and of the V5 codec on one seeded corpus.
#   bench/v5_vs_tshark.sh [N]     (N frames, default 1000000)
# Uses build/ beside this script (or $ZR_BUILD): tools/v5corpus and bench/v5_decode_bench.
# tshark reads the V5 data-link feed (link type 147, mapped to v5dl); the codec reads the
# same frames with their envelope address (link type 149).
set -eu

. "$(dirname "$0")/lib/codec_vs_tshark.sh"
cvt_init "$0" "$@"
corpus_tool=$cvt_build/tools/v5corpus
bench=$cvt_build/bench/v5_decode_bench
cvt_require "$corpus_tool" "$bench"
out=$cvt_work/bench

"$corpus_tool" --mix bench --count "$cvt_count" --seed 1 "$out" >/dev/null
printf '"User 0 (DLT=147)","v5dl","0","","0",""\n' >"$cvt_work/wireshark/user_dlts"

cvt_time tshark_s cvt_tshark -r "$out.v5dl.pcap" \
  -T fields -e v5dl.ef -e v5dl.control.ftype -e v52.msg_type -e v52.pstn_address \
  -e v52.pstn_low_address -e v52.info_element

cvt_bench_json "$bench" "$out.pcap" "$cvt_work/ours.json"

python3 - "$cvt_work/ours.json" "$cvt_count" "$tshark_s" <<'PY'
import json, sys
path, count, tshark_s = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
benchmarks = json.load(open(path))["benchmarks"]
def run(name):
    return next(b for b in benchmarks if b["name"].split("/")[0] == name)
tshark = count / tshark_s
off = run("BM_DecodeFilterOff")["frames_per_second"]
on = run("BM_DecodeFilterOn")["frames_per_second"]
rss = run("BM_ResidentSet")
print(f"frames:                    {count}")
print(f"tshark:                    {tshark:12.0f} frames/s ({tshark_s:.2f} s)")
print(f"v5codec, filter off:       {off:12.0f} frames/s")
print(f"v5codec, filter on:        {on:12.0f} frames/s")
print(f"ratio (filter off/tshark): {off / tshark:12.2f}  (target >= 5)")
print(f"ratio (filter on/tshark):  {on / tshark:12.2f}")
print(f"ratio (filter on/off):     {on / off:12.2f}  (target >= 0.9)")
for name, label in (("BM_TypicalSignalFilterOff", "SIGNAL, filter off"),
                    ("BM_TypicalSignalFilterOn", "SIGNAL, filter on"),
                    ("BM_TypicalRRFilterOff", "RR, filter off"),
                    ("BM_TypicalRRFilterOn", "RR, filter on")):
    b = run(name)
    print(f"typical {label}: {b['allocs_per_decode']:.1f} allocations per decode,"
          f" {b['heap_blocks_per_getField']:.2f} heap blocks per getField")
print(f"RSS after 10000 frames:    {rss['rss_kb_after_10000']:.0f} kB")
print(f"RSS after {rss['frames']:.0f} frames: {rss['rss_kb_after_all']:.0f} kB")
PY
