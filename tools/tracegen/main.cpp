// tracegen: makes trace files (sample, fixtures, bulk, linear images) and reads them
// back (dump, info) without the tracebuffer library.
#include "Commands.h"
#include "Fixtures.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kUsage =
    "usage: tracegen COMMAND ARGS...\n"
    "  sample OUT.dat [--manifest M.tsv] [--hexdump DIR]\n"
    "      the bundled sample trace (byte-identical on every run)\n"
    "  state NAME OUT.dat\n"
    "      a named trace state; NAME is one of:\n"
    "%s"
    "  bulk OUT.dat (--records N | --bytes B) [--avg-body K] [--wrap]\n"
    "      a large trace of N records, or filling a B-byte file; bodies average K bytes\n"
    "      (default 28); --wrap leaves the ring wrapped (overwrite 1, tail > head)\n"
    "  linear IN.dat OUT.dat [--select 3,7,...]\n"
    "      the linear image a save writes, of all records or the numbered ones\n"
    "  dump IN.dat\n"
    "      one line per record, oldest first:\n"
    "      NUMBER OFFSET SECONDS MICROSECONDS LINK BODY_SIZE BODY_HEX\n"
    "  info IN.dat\n"
    "      header fields and record counts per link\n"
    "exit status: 0 done, 1 unreadable or invalid input, 2 bad arguments\n";

int usage(const std::string& problem)
{
    if (!problem.empty())
        std::fprintf(stderr, "tracegen: %s\n", problem.c_str());
    std::string names;
    for (const std::string& n : tg::fixtureNames())
        names += "        " + n + "\n";
    std::fprintf(stderr, kUsage, names.c_str());
    return 2;
}

bool parseNumber(const std::string& text, std::uint64_t max, std::uint64_t* out)
{
    if (text.empty() || text.size() > 20)
        return false;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        const std::uint64_t d = std::uint64_t(c - '0');
        if (v > (max - d) / 10)
            return false;
        v = v * 10 + d;
    }
    *out = v;
    return true;
}

bool parseSelection(const std::string& text, std::vector<std::uint32_t>* out)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        std::uint64_t n = 0;
        if (!parseNumber(text.substr(start, comma - start), 0xffffffffull, &n))
            return false;
        out->push_back(std::uint32_t(n));
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

int runSample(const std::vector<std::string>& a)
{
    if (a.size() < 2)
        return usage("sample needs OUT.dat");
    std::string manifest;
    std::string hexdump;
    for (std::size_t i = 2; i < a.size(); i += 2) {
        if (i + 1 >= a.size())
            return usage(a[i] + " needs a value");
        if (a[i] == "--manifest")
            manifest = a[i + 1];
        else if (a[i] == "--hexdump")
            hexdump = a[i + 1];
        else
            return usage("unknown option " + a[i]);
    }
    return tg::cmdSample(a[1], manifest, hexdump);
}

int runBulk(const std::vector<std::string>& a)
{
    if (a.size() < 2)
        return usage("bulk needs OUT.dat");
    tg::BulkOptions opt;
    bool haveRecords = false;
    bool haveBytes = false;
    for (std::size_t i = 2; i < a.size(); ++i) {
        if (a[i] == "--wrap") {
            opt.wrap = true;
            continue;
        }
        if (i + 1 >= a.size())
            return usage(a[i] + " needs a value");
        std::uint64_t v = 0;
        const std::string& value = a[++i];
        if (a[i - 1] == "--records") {
            if (!parseNumber(value, 500000000ull, &v) || v == 0)
                return usage("--records needs a count from 1 to 500000000");
            opt.records = v;
            haveRecords = true;
        } else if (a[i - 1] == "--bytes") {
            if (!parseNumber(value, 0xffffffffull, &v) || v < 560)
                return usage("--bytes needs a size from 560 to 4294967295");
            opt.bytes = v;
            haveBytes = true;
        } else if (a[i - 1] == "--avg-body") {
            if (!parseNumber(value, 288, &v) || v < 2)
                return usage("--avg-body needs a size from 2 to 288");
            opt.avgBody = std::uint32_t(v);
        } else {
            return usage("unknown option " + a[i - 1]);
        }
    }
    if (haveRecords == haveBytes)
        return usage("bulk needs exactly one of --records and --bytes");
    return tg::cmdBulk(a[1], opt);
}

int runLinear(const std::vector<std::string>& a)
{
    if (a.size() != 3 && !(a.size() == 5 && a[3] == "--select"))
        return usage("linear needs IN.dat OUT.dat [--select N,N,...]");
    std::vector<std::uint32_t> selection;
    if (a.size() == 5 && !parseSelection(a[4], &selection))
        return usage("--select needs record numbers separated by commas");
    return tg::cmdLinear(a[1], a[2], selection);
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.empty())
        return usage("");
    const std::string& cmd = a[0];
    if (cmd == "sample")
        return runSample(a);
    if (cmd == "state") {
        if (a.size() != 3)
            return usage("state needs NAME OUT.dat");
        const int rc = tg::cmdState(a[1], a[2]);
        return rc == 2 ? usage("") : rc;
    }
    if (cmd == "bulk")
        return runBulk(a);
    if (cmd == "linear")
        return runLinear(a);
    if (cmd == "dump")
        return a.size() == 2 ? tg::cmdDump(a[1]) : usage("dump needs IN.dat");
    if (cmd == "info")
        return a.size() == 2 ? tg::cmdInfo(a[1]) : usage("info needs IN.dat");
    return usage("unknown command " + cmd);
}
