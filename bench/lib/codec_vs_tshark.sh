# Common steps of the bench/<codec>_vs_tshark.sh scripts: sourced by them, never run.
# POSIX sh; the caller runs under "set -eu".
#
#   cvt_init SCRIPT [N]     N frames (default 1000000; digits only, else usage and exit 2)
#                           into $cvt_count; $cvt_root (the checkout), $cvt_build ($ZR_BUILD
#                           or build/ in the checkout); checks that tshark is on PATH; makes
#                           the private work directory $cvt_work (0700, removed on exit)
#                           with an empty tshark configuration directory in it.
#   cvt_require FILE...     each FILE must be an executable, else "SCRIPT: FILE not built".
#   cvt_now                 prints the time in seconds, with fractions.
#   cvt_time VAR CMD...     runs CMD with its output to /dev/null (stderr to
#                           $cvt_work/<name of CMD>.err) and sets VAR to the seconds it took.
#   cvt_corpus TOOL MIX OUT a corpus tool's mix MIX, $cvt_count frames with seed 1, into OUT.
#   cvt_tshark ARG...       tshark -n with the empty configuration and ARGs, output to
#                           /dev/null, stderr to $cvt_work/tshark.err.
#   cvt_bench_json BENCH PCAP JSON [ARG...]
#                           a Google Benchmark codec bench over the corpus (--corpus PCAP),
#                           one repetition, its results as JSON in the file JSON.
#   cvt_report ARG...       runs the Python report on stdin with ARGs as sys.argv[1:]; it
#                           imports Report and line from codec_vs_tshark.py beside this file.

cvt_init() {
  cvt_script=$1
  cvt_count=${2:-1000000}
  case $cvt_count in
    ''|*[!0-9]*) echo "usage: $cvt_script [N]" >&2; exit 2 ;;
  esac
  cvt_root=$(cd "$(dirname "$cvt_script")/.." && pwd)
  cvt_build=${ZR_BUILD:-$cvt_root/build}
  cvt_lib=$cvt_root/bench/lib
  command -v tshark >/dev/null || { echo "$cvt_script: tshark not found" >&2; exit 1; }
  cvt_work=$(mktemp -d)
  chmod 700 "$cvt_work"
  trap 'rm -rf "$cvt_work"' EXIT
  trap 'exit 130' INT TERM
  mkdir "$cvt_work/wireshark"
}

cvt_require() {
  for cvt_f in "$@"; do
    [ -x "$cvt_f" ] || { echo "$cvt_script: $cvt_f not built" >&2; exit 1; }
  done
}

cvt_now() {
  date +%s.%N
}

cvt_time() {
  cvt_var=$1
  shift
  cvt_t0=$(cvt_now)
  "$@" >/dev/null 2>"$cvt_work/$(basename "$1").err"
  cvt_t1=$(cvt_now)
  eval "$cvt_var=\$(awk \"BEGIN { print \$cvt_t1 - \$cvt_t0 }\")"
}

cvt_corpus() {
  "$1" --mix "$2" --count "$cvt_count" --seed 1 "$3" >/dev/null
}

cvt_tshark() {
  WIRESHARK_CONFIG_DIR=$cvt_work/wireshark tshark -n "$@" >/dev/null 2>"$cvt_work/tshark.err"
}

cvt_bench_json() {
  cvt_bench=$1
  cvt_pcap=$2
  cvt_json=$3
  shift 3
  "$cvt_bench" --corpus "$cvt_pcap" --benchmark_repetitions=1 \
    --benchmark_format=json --benchmark_out="$cvt_json" --benchmark_out_format=json "$@" \
    >/dev/null
}

cvt_report() {
  PYTHONDONTWRITEBYTECODE=1 PYTHONPATH=$cvt_lib${PYTHONPATH:+:$PYTHONPATH} python3 - "$@"
}
