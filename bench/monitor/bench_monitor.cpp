// The main window's long steps on the 1 M and 10 M traces of bench_packet_list
// (ZR_BENCH_SMALL=1: one built-in trace of 10 k packets). Figures are reported as
// counters; none is asserted.
// Targets: BM_Filter_1M <= 1.5x BM_FilterLoop_1M (passesFilter and push alone), with
// progress updates > 0 and heap growth <= 16 MiB; BM_SaveAll_1M <= 2x BM_PlainWrite_1M;
// BM_SaveSelection_10M (500 spread) <= 50 ms and <= 1.5x BM_SaveSelectionStart_10M;
// BM_FullDecodeCollect_10M <= 1.5x BM_FullDecodeCollectStart_10M; BM_OpenToRows_10M
// <= BM_CountAndIndex_10M + 50 ms.

#include "CBData.h"
#include "IListView.h"
#include "MDecoder.h"
#include "MMFile.h"
#include "MonFilter.h"
#include "MonImpl.h"
#include "QuietDialogs.h"
#include "TraceFixture.h"
#include "../packetlist/BenchTraces.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <vector>

namespace {

using benchtraces::traceDir;
using benchtraces::traceOf;

const QString CodecDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

bool small()
{
    return qEnvironmentVariableIntValue("ZR_BENCH_SMALL") == 1;
}

unsigned large()
{
    return small() ? 10000 : 10000000;
}

unsigned medium()
{
    return small() ? 10000 : 1000000;
}

// Stores in a private folder; the test codec on links 0 to 2; messages 1 and 2 pass
// the filter (two of every three packets).
struct Environment {
    Environment()
    {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit());
        fixture::writeCodecStore("zr");
        Config zr("zr", Config::User);
        for (const char* group : {"group0", "group1"}) {
            zr.setGroup(QString::fromLatin1(group));
            zr.writeEntry("use_filter", "1");
            zr.writeEntry("messages", "1,2");
        }
        zr.sync();
    }
    QTemporaryDir home;
    zrbench::QuietDialogs dialogs;
};

Environment& environment()
{
    static Environment e;
    return e;
}

// A window with the trace open in view mode.
std::unique_ptr<MonImpl> openWindow(const QString& path, double* openSeconds = nullptr)
{
    environment();
    auto w = std::make_unique<MonImpl>(CodecDir + "/codecs.conf", CodecDir);
    w->setViewDelay(0);
    w->resize(800, 600);
    w->show();
    QElapsedTimer clock;
    clock.start();
    w->openTrace(path);
    while (!w->listView() || w->waitPanel())
        QCoreApplication::processEvents();
    if (openSeconds)
        *openSeconds = clock.nsecsElapsed() / 1e9;
    return w;
}

std::size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_Filter_1M(benchmark::State& state)
{
    environment();
    fixture::OpenTrace trace(traceOf(medium()));
    int updates = 0;
    std::size_t growth = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        MonFilter filter(&trace.data, nullptr, "", {CodecDir + "/codecs.conf", CodecDir});
        filter.onProgress = [&](int) {
            ++updates;
            growth = std::max(growth, heapInUse() - std::min(before, heapInUse()));
        };
        filter.startFilter();
    }
    state.counters["progress_updates"] = updates;
    state.counters["heap_growth_MiB"] = double(growth) / (1 << 20);
}

void BM_FilterLoop_1M(benchmark::State& state)
{
    environment();
    fixture::OpenTrace trace(traceOf(medium()));
    MDecoder d("zr", CodecDir + "/codecs.conf", CodecDir);
    d.buildColumns();
    d.refreshFilters();
    const std::size_t size = QFileInfo(traceOf(medium())).size();
    std::vector<std::uint32_t> memory(size / 4 + 1);
    for (auto _ : state) {
        CBData out(reinterpret_cast<CBInfo*>(memory.data()), size);
        CBData::Cursor c = trace.data.cursorAt(0);
        for (const BinPacket* p = c.current(); p; p = c.next() ? c.current() : nullptr)
            if (d.passesFilter(p))
                out.buffer().push(p);
        benchmark::DoNotOptimize(out.buffer().header()->head());
    }
}

void BM_SaveAll_1M(benchmark::State& state)
{
    auto w = openWindow(traceOf(medium()));
    const QString target = environment().home.path() + "/all.dat";
    for (auto _ : state)
        benchmark::DoNotOptimize(w->writeTrace(target, {}));
    state.counters["bytes"] = double(QFileInfo(target).size());
    w->close();
}

void BM_PlainWrite_1M(benchmark::State& state)
{
    environment();
    fixture::OpenTrace trace(traceOf(medium()));
    const QString target = environment().home.path() + "/plain.dat";
    for (auto _ : state) {
        QFile out(target);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        std::vector<char> block;
        block.reserve(1 << 20);
        out.write(reinterpret_cast<const char*>(trace.file.address()), CBInfo::Size);
        CBData::Cursor c = trace.data.cursorAt(0);
        for (const BinPacket* p = c.current(); p; p = c.next() ? c.current() : nullptr) {
            const char* bytes = reinterpret_cast<const char*>(p->header);
            block.insert(block.end(), bytes, bytes + p->record_size());
            if (block.size() >= (1 << 20)) {
                out.write(block.data(), qint64(block.size()));
                block.clear();
            }
        }
        block.insert(block.end(), 299, 0);
        out.write(block.data(), qint64(block.size()));
        out.flush();
        ::fsync(out.handle());
    }
}

QList<int> spread(unsigned total, int count, unsigned span)
{
    QList<int> s;
    const unsigned range = std::min(total, span);
    for (int i = 0; i < count; ++i)
        s << int(std::uint64_t(range) * unsigned(i) / unsigned(count));
    return s;
}

void saveSelection(benchmark::State& state, unsigned span)
{
    auto w = openWindow(traceOf(large()));
    const QString target = environment().home.path() + "/selection.dat";
    const QList<int> selection = spread(large(), 500, span);
    for (auto _ : state)
        benchmark::DoNotOptimize(w->writeTrace(target, selection));
    w->close();
}

void BM_SaveSelection_10M(benchmark::State& state)
{
    saveSelection(state, large());
}

void BM_SaveSelectionStart_10M(benchmark::State& state)
{
    saveSelection(state, 1000);
}

void collect(benchmark::State& state, unsigned span)
{
    auto w = openWindow(traceOf(large()));
    const QList<int> selection = spread(large(), 500, span);
    for (auto _ : state)
        benchmark::DoNotOptimize(w->collectMessages(selection));
    w->close();
}

void BM_FullDecodeCollect_10M(benchmark::State& state)
{
    collect(state, large());
}

void BM_FullDecodeCollectStart_10M(benchmark::State& state)
{
    collect(state, 1000);
}

void BM_OpenToRows_10M(benchmark::State& state)
{
    const QString path = traceOf(large());
    for (auto _ : state) {
        double seconds = 0;
        auto w = openWindow(path, &seconds);
        state.SetIterationTime(seconds);
        w->close();
    }
}

void BM_CountAndIndex_10M(benchmark::State& state)
{
    const QString path = traceOf(large());
    for (auto _ : state) {
        fixture::OpenTrace trace(path);
        benchmark::DoNotOptimize(trace.data.count());
    }
}

BENCHMARK(BM_Filter_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FilterLoop_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveAll_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWrite_1M)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveSelection_10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSelectionStart_10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeCollect_10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullDecodeCollectStart_10M)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToRows_10M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(BM_CountAndIndex_10M)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
