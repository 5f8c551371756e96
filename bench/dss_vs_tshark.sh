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

cvt_corpus "$corpus_tool" bench "$pcap"

cvt_time tshark_s cvt_tshark -r "$pcap" -o lapd.use_gsm_sapi_values:FALSE \
  -T fields -e lapd.tei -e lapd.control.ftype -e q931.call_ref -e q931.message_type \
  -e q931.calling_party_number.digits -e q931.called_party_number.digits \
  -e q931.cause_value -e q931.channel.number

cvt_bench_json "$bench" "$pcap" "$cvt_work/ours.json"

cvt_report "$cvt_work/ours.json" "$cvt_count" "$tshark_s" "$(nproc)" <<'PY'
import sys
from codec_vs_tshark import Report
report = Report(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]))
report.speeds("dsscodec", 5, 4, frames_note=f" ({sys.argv[4]} cores)")
for name, bench in (("SETUP", "BM_TypicalSetupAllocations"),
                    ("DISCONNECT", "BM_TypicalDisconnectAllocations")):
    b = report.run(bench)
    print(f"typical {name}: {b['allocs_per_decode']:.1f} allocations per decode;"
          f" per getField {b['allocs_per_getField']:.2f} allocations,"
          f" {b['heap_blocks_per_getField']:.2f} heap blocks")
report.resident_set()
PY
