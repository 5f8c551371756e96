#!/bin/sh
# Decoding speed of tshark and of the SS7/ISUP codec on one seeded corpus: the codec
# alone (isup_decode_bench), and end to end isupdump's CSV run against tshark -T fields.
#   bench/isup_vs_tshark.sh [N]     (N frames, default 1000000)
# Uses build/ beside this script (or $ZR_BUILD): tools/ss7corpus, tools/isupdump and
# bench/isup_decode_bench.
set -eu

. "$(dirname "$0")/lib/codec_vs_tshark.sh"
cvt_init "$0" "$@"
corpus_tool=$cvt_build/tools/ss7corpus
bench=$cvt_build/bench/isup_decode_bench
dump=$cvt_build/tools/isupdump
cvt_require "$corpus_tool" "$bench" "$dump"
pcap=$cvt_work/bench.pcap

cvt_corpus "$corpus_tool" bench "$pcap"

cvt_time tshark_s cvt_tshark -r "$pcap" \
  -o mtp3.standard:ITU -o "isup.variant:ITU Standard" \
  -o mtp2.capture_contains_frame_check_sequence:FALSE \
  -T fields -e mtp3.opc -e mtp3.dpc -e mtp3.network_indicator -e isup.cic \
  -e isup.message_type -e isup.calling -e isup.called -e isup.cause_indicator

cvt_time dump_s "$dump" "$pcap"

cvt_bench_json "$bench" "$pcap" "$cvt_work/ours.json"

cvt_report "$cvt_work/ours.json" "$cvt_count" "$tshark_s" "$dump_s" <<'PY'
import sys
from codec_vs_tshark import Report, line
report = Report(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]))
dump_s = float(sys.argv[4])
report.speeds("isupcodec", 3)
iam = report.run("BM_TypicalIamAllocations")
print(f"typical IAM: {iam['allocs_per_decode']:.1f} allocations and {iam['bytes_per_decode']:.0f} bytes"
      f" per decode; per getField {iam['allocs_per_getField']:.2f} allocations,"
      f" {iam['heap_blocks_per_getField']:.2f} heap blocks;"
      f" {iam['listing_lines']:.0f} listing lines, {iam['tree_entries']:.0f} tree entries,"
      f" {iam['levels']:.0f} levels, allowed {iam['allowed_allocs']:.0f}")
report.resident_set()
line("isupdump CSV", f"{report.count / dump_s:12.0f} frames/s ({dump_s:.2f} s)")
line("ratio (isupdump/tshark)", f"{report.tshark_s / dump_s:12.2f}  (target >= 3)")
PY
