// Benchmarks of the trace buffer library against bare loops over the same bytes.
//
// Traces come from `tracegen bulk` in $TMPDIR and are removed at exit. The default
// corpora are 1M and 10M records of about 40 bytes; the 1 GiB trace is made only
// when --benchmark_filter names 1GiB. ZR_BENCH_SMALL=1 runs everything on one
// 10k-record trace instead.

#include "CBData.h"
#include "CyclicBuffer.h"
#include "MMFile.h"
#include "PacketsCache.h"
#include "ResidentSet.h"
#include "velmo.h"
#include "writeTrace.h"
#include "zrtrace_packet.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t CopyChunk = 1u << 20;
constexpr unsigned Jumps = 1000;
constexpr unsigned Selected = 500;
constexpr std::uint64_t SpaceMargin = 64ull << 20;

bool smallRun()
{
    return qgetenv("ZR_BENCH_SMALL") == "1";
}

std::string tempDir()
{
    const char* t = std::getenv("TMPDIR");
    return (t && *t) ? std::string(t) : std::string("/tmp");
}

std::uint64_t freeBytes(const std::string& dir)
{
    struct statvfs st {};
    if (::statvfs(dir.c_str(), &st) != 0)
        return 0;
    return std::uint64_t(st.f_bavail) * st.f_frsize;
}

std::string mib(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

// A trace made by tracegen bulk at first use.
struct Corpus {
    std::string label;
    std::vector<std::string> sizeArgs;
    std::uint64_t expectedBytes = 0;
    std::string path;
    std::string error;
    bool made = false;
};

class Corpora {
public:
    static Corpora& instance()
    {
        static Corpora c;
        return c;
    }

    void add(const std::string& label, std::vector<std::string> sizeArgs, std::uint64_t bytes)
    {
        Corpus c;
        c.label = label;
        c.sizeArgs = std::move(sizeArgs);
        c.expectedBytes = bytes;
        m_corpora.emplace(label, std::move(c));
    }

    // The trace's path, or null after skipping the benchmark with the reason.
    const Corpus* get(const std::string& label, benchmark::State& state)
    {
        Corpus& c = m_corpora.at(label);
        if (!c.made && c.error.empty())
            make(c);
        if (!c.error.empty()) {
            state.SkipWithError(c.error.c_str());
            return nullptr;
        }
        return &c;
    }

    ~Corpora()
    {
        for (auto& [label, c] : m_corpora) {
            if (c.made)
                ::unlink(c.path.c_str());
        }
    }

private:
    void make(Corpus& c)
    {
        const std::string dir = tempDir();
        const std::uint64_t have = freeBytes(dir);
        if (have < c.expectedBytes + SpaceMargin) {
            c.error = "not enough free space in " + dir + " for the " + c.label + " trace: needs "
                + mib(c.expectedBytes + SpaceMargin) + ", has " + mib(have);
            return;
        }
        c.path = dir + "/zr-bench-" + std::to_string(::getpid()) + "-" + c.label + ".dat";
        std::vector<std::string> args = {ZR_TRACEGEN, "bulk", c.path};
        args.insert(args.end(), c.sizeArgs.begin(), c.sizeArgs.end());
        args.push_back("--wrap");
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ::unlink(c.path.c_str());
            c.error = "tracegen bulk failed for the " + c.label + " trace";
            return;
        }
        c.made = true;
    }

    std::map<std::string, Corpus> m_corpora;
};

// Removes the file when the benchmark ends.
struct TempOutput {
    explicit TempOutput(const std::string& name)
        : path(tempDir() + "/zr-bench-" + std::to_string(::getpid()) + "-" + name)
    {
    }
    ~TempOutput() { ::unlink(path.c_str()); }
    std::string path;
};

// A read mapping of a corpus trace with its header fields.
struct Trace {
    explicit Trace(const Corpus& c)
        : file(c.path.c_str(), MMFile::ReadOnly, MMFile::Shared)
    {
    }
    const std::uint8_t* bytes() const { return static_cast<const std::uint8_t*>(file.address()); }
    MMFile file;
};

// The baseline walk: header words read once, then body_size and the wrap rule per
// record until head, with no checks and no index.
std::uint64_t plainWalk(const std::uint8_t* base, std::uint64_t* recordBytes = nullptr)
{
    const CBInfo* info = reinterpret_cast<const CBInfo*>(base);
    const std::uint32_t head = info->head();
    const std::uint32_t tail = info->tail();
    const std::uint32_t size = info->size();
    const std::uint32_t maxPacket = info->max_packet_size();
    const std::uint8_t* data = base + CBInfo::Size;
    if (info->full() != 1 && head == tail)
        return 0;
    std::uint64_t n = 0;
    std::uint64_t bytes = 0;
    std::uint32_t pos = tail;
    do {
        const unsigned length = zrtrace_packet::HeaderSize
            + reinterpret_cast<const zrtrace_packet*>(data + pos)->body_size();
        bytes += length;
        pos += length;
        if (size - pos < maxPacket)
            pos = 0;
        ++n;
    } while (pos != head);
    if (recordBytes)
        *recordBytes = bytes;
    return n;
}

void BM_PlainWalk(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    Trace t(*c);
    std::uint64_t n = 0;
    for (auto _ : state) {
        n = plainWalk(t.bytes());
        benchmark::DoNotOptimize(n);
    }
    state.counters["records"] = double(n);
    state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}

// The baseline walk with a fresh mapping each time, as BM_OpenIndex has: it tells
// the cost of mapping and faulting in the file apart from the library's own.
void BM_PlainOpenWalk(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    std::uint64_t n = 0;
    for (auto _ : state) {
        MMFile f(c->path.c_str(), MMFile::ReadOnly, MMFile::Shared);
        n = plainWalk(static_cast<const std::uint8_t*>(f.address()));
        benchmark::DoNotOptimize(n);
    }
    state.counters["records"] = double(n);
    state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}

void BM_OpenIndex(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    int n = 0;
    std::size_t indexBytes = 0;
    for (auto _ : state) {
        MMFile f(c->path.c_str(), MMFile::ReadOnly, MMFile::Shared);
        CBData d(f.address(), f.length());
        n = d.count();
        indexBytes = d.indexBytes();
        benchmark::DoNotOptimize(n);
    }
    state.counters["records"] = n;
    state.counters["index_bytes"] = double(indexBytes);
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Walk(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    Trace t(*c);
    CBData d(t.file.address(), t.file.length());
    std::uint64_t n = 0;
    for (auto _ : state) {
        n = 0;
        std::uint64_t bytes = 0;
        d.first();
        for (const BinPacket* p = d.current(); p; p = d.next() ? d.current() : nullptr) {
            bytes += p->body_size();
            ++n;
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["records"] = double(n);
    state.SetItemsProcessed(std::int64_t(state.iterations() * n));
}

enum class Where { Anywhere, NearStart, NearEnd };

// Packet numbers in the chosen part of the trace, each outside the window that the
// one before it left behind.
std::vector<unsigned> jumpTargets(unsigned count, Where where, unsigned amount)
{
    const unsigned span = std::max(count / 100, 4 * PacketsCache::Capacity);
    unsigned low = 0;
    unsigned high = count;
    if (where == Where::NearStart)
        high = std::min(count, span);
    else if (where == Where::NearEnd)
        low = count > span ? count - span : 0;
    std::mt19937 rng(12345);
    std::uniform_int_distribution<unsigned> pick(low, high - 1);
    std::vector<unsigned> out;
    unsigned prev = 0;
    bool any = false;
    while (out.size() < amount) {
        const unsigned x = pick(rng);
        const unsigned dist = x > prev ? x - prev : prev - x;
        if (any && dist <= PacketsCache::Capacity + 1)
            continue;
        out.push_back(x);
        prev = x;
        any = true;
    }
    return out;
}

void BM_CacheJump(benchmark::State& state, std::string label, Where where)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    const long rssBefore = zrbench::rssAnonKb() * 1024;
    Trace t(*c);
    CBData d(t.file.address(), t.file.length());
    PacketsCache cache(&d);
    const unsigned count = cache.lastIndex() + 1;
    const std::vector<unsigned> targets = jumpTargets(count, where, Jumps);
    for (auto _ : state) {
        for (unsigned i : targets)
            benchmark::DoNotOptimize(cache.getData(i));
    }
    state.counters["index_bytes"] = double(d.indexBytes());
    state.counters["rss_anon_delta"] = double(zrbench::rssAnonKb() * 1024 - rssBefore);
    state.counters["per_jump"] = benchmark::Counter(double(state.iterations()) * Jumps,
                                                    benchmark::Counter::kIsRate
                                                        | benchmark::Counter::kInvert);
}

// Bytes of the linear image of the whole trace.
std::uint64_t imageBytes(const Trace& t)
{
    std::uint64_t records = 0;
    plainWalk(t.bytes(), &records);
    return CBInfo::Size + records + (CBInfo::MaxPacketSize - 1);
}

// Every timed copy starts with no output file and no dirty pages left by the one
// before, so the kernel's write-back throttling does not land on a random round.
void startClean(const std::string& path)
{
    ::unlink(path.c_str());
    ::sync();
}

bool roomFor(std::uint64_t bytes, benchmark::State& state)
{
    const std::uint64_t have = freeBytes(tempDir());
    if (have >= bytes + SpaceMargin)
        return true;
    const std::string msg = "not enough free space in " + tempDir() + " for the output: needs "
        + mib(bytes + SpaceMargin) + ", has " + mib(have);
    state.SkipWithError(msg.c_str());
    return false;
}

void BM_WriteTraceAll(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    Trace t(*c);
    CBData d(t.file.address(), t.file.length());
    d.count();
    const std::uint64_t total = imageBytes(t);
    if (!roomFor(total, state))
        return;
    TempOutput out("write-all.dat");
    const QString name = QFile::decodeName(out.path.c_str());
    for (auto _ : state) {
        state.PauseTiming();
        startClean(out.path);
        state.ResumeTiming();
        QString error;
        if (!writeTrace(d, name, {}, {}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * total));
}

// The baseline copy: the same number of bytes from the mapping in 1 MiB writes into
// a new file, made durable before it is closed. The save's QSaveFile::commit syncs
// the data (fdatasync) before it puts the file in place, so the baseline pays for
// the same durability; without it the ratio would set the disk's flush time against
// a copy into the page cache.
void BM_PlainCopy(benchmark::State& state, std::string label)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    Trace t(*c);
    const std::uint64_t total = imageBytes(t);
    if (!roomFor(total, state))
        return;
    TempOutput out("plain-copy.dat");
    const std::uint64_t mapped = t.file.length();
    for (auto _ : state) {
        state.PauseTiming();
        startClean(out.path);
        state.ResumeTiming();
        const int fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        bool ok = fd >= 0;
        for (std::uint64_t done = 0; ok && done < total;) {
            const std::uint64_t at = done % mapped;
            const std::size_t n = std::size_t(std::min<std::uint64_t>({CopyChunk, total - done, mapped - at}));
            ok = ::write(fd, t.bytes() + at, n) == ssize_t(n);
            done += n;
        }
        if (ok && ::fdatasync(fd) != 0)
            ok = false;
        if (fd >= 0 && ::close(fd) != 0)
            ok = false;
        if (!ok) {
            state.SkipWithError(std::strerror(errno));
            break;
        }
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * total));
}

void BM_WriteTraceSelection(benchmark::State& state, std::string label, Where where)
{
    const Corpus* c = Corpora::instance().get(label, state);
    if (!c)
        return;
    Trace t(*c);
    CBData d(t.file.address(), t.file.length());
    const unsigned count = unsigned(d.count());
    QList<int> selection;
    if (where == Where::Anywhere) {
        for (unsigned i = 0; i < Selected; ++i)
            selection.append(int(std::uint64_t(i) * count / Selected));
    } else {
        for (unsigned i : jumpTargets(count, where, Selected))
            selection.append(int(i));
    }
    TempOutput out("write-selection.dat");
    const QString name = QFile::decodeName(out.path.c_str());
    for (auto _ : state) {
        QString error;
        if (!writeTrace(d, name, selection, {}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            break;
        }
    }
}

// 40-byte records: a 12-byte header and a 28-byte body.
struct PushRecord {
    PushRecord()
    {
        zrtrace_packet::writeHeader(bytes, 1700000000, 0, 1, BodySize);
        for (unsigned i = 0; i < BodySize; ++i)
            bytes[zrtrace_packet::HeaderSize + i] = std::uint8_t(i);
    }
    static constexpr unsigned BodySize = 28;
    static constexpr unsigned Length = zrtrace_packet::HeaderSize + BodySize;
    const zrtrace_packet* packet() const { return reinterpret_cast<const zrtrace_packet*>(bytes); }
    std::uint8_t bytes[Length];
};

std::size_t pushRingBytes()
{
    return smallRun() ? (std::size_t(1) << 20) : (std::size_t(64) << 20);
}

void BM_Push(benchmark::State& state)
{
    const std::size_t total = pushRingBytes();
    std::vector<std::uint32_t> memory(total / sizeof(std::uint32_t));
    auto* info = reinterpret_cast<CBInfo*>(memory.data());
    CyclicBuffer<zrtrace_packet> ring(info, total);
    info->setOverwrite(1);
    const PushRecord rec;
    // Fill the ring first, so every timed push also drops the oldest record.
    for (std::size_t i = 0; i < 2 * total / PushRecord::Length; ++i)
        ring.push(rec.packet());
    for (auto _ : state)
        ring.push(rec.packet());
    benchmark::DoNotOptimize(memory.data());
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

// The baseline push: the ring arithmetic with no checks. The oldest records are
// stepped over (their length and the wrap rule) until the record fits, then one
// block copy and the wrap rule for head.
void BM_PushMemcpy(benchmark::State& state)
{
    const std::size_t total = pushRingBytes();
    std::vector<std::uint8_t> memory(total);
    std::uint8_t* data = memory.data() + CBInfo::Size;
    const std::uint32_t size = std::uint32_t(total - CBInfo::Size);
    const PushRecord rec;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    bool full = false;
    const auto freeSpace = [&] {
        if (full)
            return 0u;
        return head < tail ? tail - head : size - head + tail;
    };
    const auto wrap = [&](std::uint32_t pos, unsigned length) {
        pos += length;
        return size - pos < CBInfo::MaxPacketSize ? 0u : pos;
    };
    const auto push = [&] {
        while (freeSpace() < PushRecord::Length) {
            tail = wrap(tail, zrtrace_packet::HeaderSize
                                  + reinterpret_cast<const zrtrace_packet*>(data + tail)->body_size());
            full = false;
        }
        std::memcpy(data + head, rec.bytes, PushRecord::Length);
        head = wrap(head, PushRecord::Length);
        full = head == tail;
    };
    for (std::size_t i = 0; i < 2 * total / PushRecord::Length; ++i)
        push();
    for (auto _ : state) {
        push();
        benchmark::DoNotOptimize(head);
    }
    benchmark::DoNotOptimize(memory.data());
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}

void registerCorpus(const std::string& label, bool jumps)
{
    using benchmark::RegisterBenchmark;
    const auto ms = benchmark::kMillisecond;
    RegisterBenchmark(("BM_PlainWalk/" + label).c_str(), BM_PlainWalk, label)->Unit(ms);
    RegisterBenchmark(("BM_PlainOpenWalk/" + label).c_str(), BM_PlainOpenWalk, label)->Unit(ms);
    RegisterBenchmark(("BM_OpenIndex/" + label).c_str(), BM_OpenIndex, label)->Unit(ms);
    RegisterBenchmark(("BM_Walk/" + label).c_str(), BM_Walk, label)->Unit(ms);
    const double copyTime = smallRun() ? 0.0 : 2.0;
    auto* copy = RegisterBenchmark(("BM_PlainCopy/" + label).c_str(), BM_PlainCopy, label);
    auto* save = RegisterBenchmark(("BM_WriteTraceAll/" + label).c_str(), BM_WriteTraceAll, label);
    for (auto* b : {copy, save}) {
        b->Unit(ms)->UseRealTime();
        if (copyTime > 0)
            b->MinTime(copyTime);
    }
    if (!jumps)
        return;
    const std::pair<const char*, Where> places[] = {
        {"", Where::Anywhere}, {"/near_start", Where::NearStart}, {"/near_end", Where::NearEnd}};
    for (const auto& [suffix, where] : places) {
        RegisterBenchmark(("BM_CacheJump/" + label + suffix).c_str(), BM_CacheJump, label, where)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const auto& [suffix, where] : places) {
        RegisterBenchmark(("BM_WriteTraceSelection/" + label + suffix).c_str(), BM_WriteTraceSelection,
                          label, where)
            ->Unit(ms)
            ->UseRealTime();
    }
}

bool filterNames1GiB(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark_filter=", 0) == 0 && a.find("1GiB") != std::string::npos)
            return true;
    }
    return false;
}

// writeTrace reports its progress through qDebug; keep the tables readable.
void quietDebug(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(msg));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(quietDebug);
    Corpora& corpora = Corpora::instance();
    const std::uint64_t recordBytes = 40;
    if (smallRun()) {
        corpora.add("10k", {"--records", "10000"}, 10000 * recordBytes + (1u << 20));
        registerCorpus("10k", true);
    } else {
        corpora.add("1M", {"--records", "1000000"}, 1000000 * recordBytes + (1u << 20));
        corpora.add("10M", {"--records", "10000000"}, 10000000 * recordBytes + (1u << 20));
        registerCorpus("1M", false);
        registerCorpus("10M", true);
        if (filterNames1GiB(argc, argv)) {
            corpora.add("1GiB", {"--bytes", std::to_string(1ull << 30)}, 1ull << 30);
            registerCorpus("1GiB", true);
        }
    }
    benchmark::RegisterBenchmark("BM_Push", BM_Push);
    benchmark::RegisterBenchmark("BM_PushMemcpy", BM_PushMemcpy);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
