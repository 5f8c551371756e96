#!/bin/sh
# Decoding speed of tshark and of the DSS1/PRI codec on one seeded corpus.
#   bench/dss_vs_tshark.sh [N]     (N frames, default 1000000)
# Uses build/ beside this script (or $ZR_BUILD): tools/dsscorpus and bench/dss_decode_bench.
set -eu

. "$(dirname "$0")/lib/codec_vs_tshark.sh"
cvt_init "$0" "$@"
corpus_tool=$cvt_build/tools/dsscorpus
bench=$cvt_build/bench/dss_decode_bench
cvt_require "$corpus_tool" "$bench"
pcap=$cvt_work/bench.pcap

"$corpus_tool" --mix bench --count "$cvt_count" --seed 1 "$pcap" >/dev/null

cvt_time tshark_s cvt_tshark -r "$pcap" -o lapd.use_gsm_sapi_values:FALSE \
  -T fields -e lapd.tei -e lapd.control.ftype -e q931.call_ref -e q931.message_type \
  -e q931.calling_party_number.digits -e q931.called_party_number.digits \
  -e q931.cause_value -e q931.channel.number

cvt_bench_json "$bench" "$pcap" "$cvt_work/ours.json"

python3 - "$cvt_work/ours.json" "$cvt_count" "$tshark_s" "$(nproc)" <<'PY'
import json, sys
path, count, tshark_s, cores = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
benchmarks = json.load(open(path))["benchmarks"]
def run(name):
    return next(b for b in benchmarks if b["name"].split("/")[0] == name)
tshark = count / tshark_s
off = run("BM_DecodeFilterOff")["frames_per_second"]
on = run("BM_DecodeFilterOn")["frames_per_second"]
setup = run("BM_TypicalSetupAllocations")
disc = run("BM_TypicalDisconnectAllocations")
rss = run("BM_ResidentSet")
print(f"frames:                    {count} ({cores} cores)")
print(f"tshark:                    {tshark:12.0f} frames/s ({tshark_s:.2f} s)")
print(f"dsscodec, filter off:      {off:12.0f} frames/s")
print(f"dsscodec, filter on:       {on:12.0f} frames/s")
print(f"ratio (filter off/tshark): {off / tshark:12.2f}  (target >= 5)")
print(f"ratio (filter on/tshark):  {on / tshark:12.2f}  (target >= 4)")
for name, b in (("SETUP", setup), ("DISCONNECT", disc)):
    print(f"typical {name}: {b['allocs_per_decode']:.1f} allocations per decode;"
          f" per getField {b['allocs_per_getField']:.2f} allocations,"
          f" {b['heap_blocks_per_getField']:.2f} heap blocks")
print(f"RSS after 10000 frames:    {rss['rss_kb_after_10000']:.0f} kB")
print(f"RSS after {rss['frames']:.0f} frames: {rss['rss_kb_after_all']:.0f} kB")
PY
