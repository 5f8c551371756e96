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

cvt_corpus "$corpus_tool" bench "$out"
printf '"User 0 (DLT=147)","v5dl","0","","0",""\n' >"$cvt_work/wireshark/user_dlts"

cvt_time tshark_s cvt_tshark -r "$out.v5dl.pcap" \
  -T fields -e v5dl.ef -e v5dl.control.ftype -e v52.msg_type -e v52.pstn_address \
  -e v52.pstn_low_address -e v52.info_element

cvt_bench_json "$bench" "$out.pcap" "$cvt_work/ours.json"

cvt_report "$cvt_work/ours.json" "$cvt_count" "$tshark_s" <<'PY'
import sys
from codec_vs_tshark import Report, line
report = Report(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]))
off, on = report.speeds("v5codec", 5)
line("ratio (filter on/off)", f"{on / off:12.2f}  (target >= 0.9)")
for name, label in (("BM_TypicalSignalFilterOff", "SIGNAL, filter off"),
                    ("BM_TypicalSignalFilterOn", "SIGNAL, filter on"),
                    ("BM_TypicalRRFilterOff", "RR, filter off"),
                    ("BM_TypicalRRFilterOn", "RR, filter on")):
    b = report.run(name)
    print(f"typical {label}: {b['allocs_per_decode']:.1f} allocations per decode,"
          f" {b['heap_blocks_per_getField']:.2f} heap blocks per getField")
report.resident_set()
PY
