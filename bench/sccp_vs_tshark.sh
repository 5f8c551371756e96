#!/bin/sh
# Decoding speed of tshark and of the SS7/TCAP codec on one seeded corpus.
#   bench/sccp_vs_tshark.sh [N]     (N frames, default 1000000)
# Uses build/ beside this script (or $ZR_BUILD): tools/ss7corpus and bench/sccp_decode_bench.
set -eu

. "$(dirname "$0")/lib/codec_vs_tshark.sh"
cvt_init "$0" "$@"
corpus_tool=$cvt_build/tools/ss7corpus
bench=$cvt_build/bench/sccp_decode_bench
cvt_require "$corpus_tool" "$bench"
pcap=$cvt_work/bench.pcap

cvt_corpus "$corpus_tool" sccp-bench "$pcap"

cvt_time tshark_s cvt_tshark -r "$pcap" \
  -o mtp3.standard:ITU -o mtp2.capture_contains_frame_check_sequence:FALSE \
  -o "gsm_map.tcap.ssn:5-10,145,147-150" -o camel.tcap.ssn:146 -o "inap.ssn:106,241" \
  -o sccp.defragment_xudt:FALSE \
  -T fields -e mtp3.opc -e mtp3.dpc -e sccp.message_type -e sccp.called.ssn \
  -e sccp.calling.ssn -e sccp.called.digits -e tcap.otid -e tcap.dtid \
  -e gsm_old.localValue -e e212.imsi

cvt_bench_json "$bench" "$pcap" "$cvt_work/ours.json"

cvt_report "$cvt_work/ours.json" "$cvt_count" "$tshark_s" <<'PY'
import sys
from codec_vs_tshark import Report, line
report = Report(sys.argv[1], int(sys.argv[2]), float(sys.argv[3]))
report.speeds("sccpcodec", 5, 4)
begin = report.run("BM_TypicalBeginAllocations")
print(f"typical MAP Begin: {begin['allocs_per_decode']:.1f} allocations and"
      f" {begin['bytes_per_decode']:.0f} bytes per decode; per getField"
      f" {begin['allocs_per_getField']:.2f} allocations,"
      f" {begin['heap_blocks_per_getField']:.2f} heap blocks")
report.resident_set()
new = report.run("BM_NewDecoder")
line("new decoder", f"{new['real_time']:.2f} {new['time_unit']}  (target <= 25 ms)")
PY
