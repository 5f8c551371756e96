# The report of the bench/<codec>_vs_tshark.sh scripts: read from their Python (see
# cvt_report in codec_vs_tshark.sh), never run.
#
#   report = Report(JSON, COUNT, TSHARK_S)  the codec bench's results, N frames, tshark's seconds
#   report.run(NAME)                        the results of the benchmark NAME
#   report.speeds(CODEC, OFF_TARGET, ON_TARGET=None, frames_note="")
#                                           frames, tshark's rate, the codec's with its filter
#                                           off and on, and their ratios to tshark's;
#                                           returns the two rates (off, on)
#   report.resident_set()                   the resident set after 10000 frames and at the end
#   line(LABEL, TEXT)                       "LABEL:" in the label column, then TEXT
import json

LABEL_COLUMN = 27


def line(label, text):
    print(f"{label + ':':<{LABEL_COLUMN}}{text}")


def target(value):
    return "" if value is None else f"  (target >= {value})"


class Report:
    def __init__(self, path, count, tshark_s):
        with open(path) as f:
            self.benchmarks = json.load(f)["benchmarks"]
        self.count = count
        self.tshark_s = tshark_s
        self.tshark = count / tshark_s

    def run(self, name):
        return next(b for b in self.benchmarks if b["name"].split("/")[0] == name)

    def speeds(self, codec, off_target, on_target=None, frames_note=""):
        off = self.run("BM_DecodeFilterOff")["frames_per_second"]
        on = self.run("BM_DecodeFilterOn")["frames_per_second"]
        line("frames", f"{self.count}{frames_note}")
        line("tshark", f"{self.tshark:12.0f} frames/s ({self.tshark_s:.2f} s)")
        line(f"{codec}, filter off", f"{off:12.0f} frames/s")
        line(f"{codec}, filter on", f"{on:12.0f} frames/s")
        line("ratio (filter off/tshark)", f"{off / self.tshark:12.2f}{target(off_target)}")
        line("ratio (filter on/tshark)", f"{on / self.tshark:12.2f}{target(on_target)}")
        return off, on

    def resident_set(self):
        rss = self.run("BM_ResidentSet")
        line("RSS after 10000 frames", f"{rss['rss_kb_after_10000']:.0f} kB")
        print(f"RSS after {rss['frames']:.0f} frames: {rss['rss_kb_after_all']:.0f} kB")
