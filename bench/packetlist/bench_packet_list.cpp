// The packet list over the test codec on generated traces of 1 M and 10 M packets
// (ZR_BENCH_SMALL=1: one built-in trace of 10 k packets).
// Targets: BM_PageMove_10M median <= 5 ms, worst <= 16 ms; BM_LineMoveInWindow <= 1 ms
// without a decode; BM_End_10M, BM_SliderJump_10M, BM_Home <= 16 ms, and a jump near
// the end within 1.5x a jump to packet 1000; BM_FindNoMatch_1M within 1.5x
// BM_RowMatchLoop_1M, with progress updates ending at 100; BM_Memory: the 10 M heap
// exceeds the 1 M heap by at most the offset index plus 1 MiB, at most 500 rows held;
// BM_GatherTick <= 5 ms for 25 packets.

#include "FindImpl.h"
#include "IListView.h"
#include "ListHost.h"
#include "RtListView.h"
#include "TraceFixture.h"
#include "BenchTraces.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <malloc.h>
#include <map>
#include <memory>
#include <random>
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

std::unique_ptr<MDecoder>& decoderHolder()
{
    static std::unique_ptr<MDecoder> d;
    return d;
}

MDecoder& decoder()
{
    if (!decoderHolder())
        decoderHolder() = fixture::makeDecoder("zrbench", CodecDir);
    return *decoderHolder();
}

struct Shown {
    explicit Shown(unsigned packets)
        : opened(traceOf(packets))
        , host(&opened.data, &decoder())
    {
        host.resize(800, 600);
        host.show();
        QCoreApplication::processEvents();
    }
    IListView* list() const { return host.list(); }
    void key(int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(list(), &press);
    }
    fixture::OpenTrace opened;
    ListHost host;
};

// The shown lists, kept between benchmarks; released before the application ends.
std::map<unsigned, std::unique_ptr<Shown>>& views()
{
    static std::map<unsigned, std::unique_ptr<Shown>> v;
    return v;
}

Shown& shownOf(unsigned packets)
{
    auto& v = views()[packets];
    if (!v)
        v = std::make_unique<Shown>(packets);
    return *v;
}

double ms(qint64 ns)
{
    return static_cast<double>(ns) / 1e6;
}

void reportTimes(benchmark::State& state, std::vector<qint64>& ns)
{
    if (ns.empty())
        return;
    std::sort(ns.begin(), ns.end());
    state.counters["median_ms"] = ms(ns[ns.size() / 2]);
    state.counters["worst_ms"] = ms(ns.back());
}

void BM_PageMove_10M(benchmark::State& state)
{
    Shown& s = shownOf(large());
    std::mt19937 random(1);
    std::uniform_int_distribution<int> at(1000, static_cast<int>(large()) - 1000);
    std::vector<qint64> ns;
    const quint64 decodes = s.list()->packetModel()->decodeCount();
    bool down = true;
    for (auto _ : state) {
        s.list()->setCurrent(at(random), false, false);
        QElapsedTimer t;
        t.start();
        s.key(down ? Qt::Key_PageDown : Qt::Key_PageUp);
        s.list()->viewport()->repaint();
        const qint64 elapsed = t.nsecsElapsed();
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
        ns.push_back(elapsed);
        down = !down;
    }
    reportTimes(state, ns);
    state.counters["decodes"] = static_cast<double>(s.list()->packetModel()->decodeCount() - decodes);
}
BENCHMARK(BM_PageMove_10M)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LineMoveInWindow(benchmark::State& state)
{
    Shown& s = shownOf(large());
    s.list()->setCurrent(5000, true, false);
    const int top = s.list()->position().top;
    const quint64 decodes = s.list()->packetModel()->decodeCount();
    std::vector<qint64> ns;
    for (auto _ : state) {
        if (s.list()->position().current >= top + 490) {
            state.PauseTiming();
            s.list()->selectionModel()->setCurrentIndex(s.list()->packetModel()->index(10, 0),
                                                        QItemSelectionModel::NoUpdate);
            state.ResumeTiming();
        }
        QElapsedTimer t;
        t.start();
        s.key(Qt::Key_Down);
        ns.push_back(t.nsecsElapsed());
    }
    reportTimes(state, ns);
    state.counters["decodes"] = static_cast<double>(s.list()->packetModel()->decodeCount() - decodes);
}
BENCHMARK(BM_LineMoveInWindow)->Unit(benchmark::kMicrosecond);

void BM_End_10M(benchmark::State& state)
{
    Shown& s = shownOf(large());
    std::vector<qint64> ns;
    for (auto _ : state) {
        state.PauseTiming();
        s.list()->setCurrent(static_cast<int>(large() / 2), false, false);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        s.key(Qt::Key_End);
        s.list()->viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    reportTimes(state, ns);
}
BENCHMARK(BM_End_10M)->Unit(benchmark::kMillisecond);

void BM_Home(benchmark::State& state)
{
    Shown& s = shownOf(large());
    std::vector<qint64> ns;
    for (auto _ : state) {
        state.PauseTiming();
        s.list()->setCurrent(static_cast<int>(large() / 2), false, false);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        s.key(Qt::Key_Home);
        s.list()->viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    reportTimes(state, ns);
}
BENCHMARK(BM_Home)->Unit(benchmark::kMillisecond);

qint64 jump(Shown& s, int target)
{
    QScrollBar* bar = s.host.scrollBar();
    QElapsedTimer t;
    t.start();
    bar->setSliderDown(true);
    bar->setSliderPosition(target);
    bar->setSliderDown(false);
    s.list()->viewport()->repaint();
    return t.nsecsElapsed();
}

void BM_SliderJump_10M(benchmark::State& state)
{
    Shown& s = shownOf(large());
    std::mt19937 random(2);
    std::uniform_int_distribution<int> at(0, static_cast<int>(large()) - 1);
    std::vector<qint64> ns;
    for (auto _ : state)
        ns.push_back(jump(s, at(random)));
    reportTimes(state, ns);
    // Near the start against near the end, alternating so both see the same caches.
    std::vector<qint64> nearStart;
    std::vector<qint64> nearEnd;
    for (int i = 0; i < 20; ++i) {
        nearStart.push_back(jump(s, 1000 + i % 2));
        nearEnd.push_back(jump(s, static_cast<int>(large()) - 1 - i % 2));
    }
    std::sort(nearStart.begin(), nearStart.end());
    std::sort(nearEnd.begin(), nearEnd.end());
    state.counters["jump_1000_ms"] = ms(nearStart[10]);
    state.counters["jump_last_ms"] = ms(nearEnd[10]);
    state.counters["end_over_start"] = static_cast<double>(nearEnd[10]) / static_cast<double>(nearStart[10]);
}
BENCHMARK(BM_SliderJump_10M)->Unit(benchmark::kMillisecond);

// Closes the "String is not found" box as soon as it shows.
void closeBoxesSoon()
{
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                box->done(QMessageBox::Ok);
    });
}

void BM_FindNoMatch_1M(benchmark::State& state)
{
    Shown& s = shownOf(medium());
    FindImpl* dialog = s.list()->findDialog();
    int updates = 0;
    int lastValue = 0;
    const auto connection = QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int v) {
        if (v > 0) {
            ++updates;
            lastValue = v;
        }
    });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &closeBoxesSoon);
    closer.start(5);
    for (auto _ : state) {
        updates = 0;
        s.list()->findString(QStringLiteral("no such text"));
    }
    QObject::disconnect(connection);
    state.counters["progress_updates"] = updates;
    state.counters["progress_last"] = lastValue;
    state.counters["packets"] = medium();
}
BENCHMARK(BM_FindNoMatch_1M)->Unit(benchmark::kMillisecond);

void BM_RowMatchLoop_1M(benchmark::State& state)
{
    Shown& s = shownOf(medium());
    std::vector<const BinPacket*> packets;
    CBData::Cursor cursor = s.opened.data.cursorAt(0);
    for (const BinPacket* p = cursor.current(); p; p = cursor.next() ? cursor.current() : nullptr)
        packets.push_back(p);
    const QRegularExpression expression(QStringLiteral("no such text"));
    int matches = 0;
    for (auto _ : state) {
        for (const BinPacket* p : packets)
            for (const QString& text : decoder().shortDecode(p))
                matches += expression.match(text).hasMatch() ? 1 : 0;
    }
    benchmark::DoNotOptimize(matches);
    state.counters["packets"] = static_cast<double>(packets.size());
}
BENCHMARK(BM_RowMatchLoop_1M)->Unit(benchmark::kMillisecond);

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Heap after open, End and 1000 random jumps (20 with ZR_BENCH_SMALL).
std::size_t heapAfterUse(unsigned packets, std::size_t* indexBytes, int* rows)
{
    const std::size_t before = heapInUse();
    {
        Shown s(packets);
        s.key(Qt::Key_End);
        std::mt19937 random(3);
        std::uniform_int_distribution<int> at(0, static_cast<int>(packets) - 1);
        const int jumps = small() ? 20 : 1000;
        for (int i = 0; i < jumps; ++i) {
            jump(s, at(random));
            *rows = std::max(*rows, s.list()->packetModel()->rowCount());
        }
        *indexBytes = s.opened.data.indexBytes();
        const std::size_t used = heapInUse();
        return used > before ? used - before : 0;
    }
}

void BM_Memory(benchmark::State& state)
{
    std::size_t index1 = 0;
    std::size_t index10 = 0;
    int rows = 0;
    std::size_t heap1 = 0;
    std::size_t heap10 = 0;
    for (auto _ : state) {
        // A first round fills Qt's own caches (fonts, glyphs) so that they count in neither figure.
        heapAfterUse(medium(), &index1, &rows);
        heap1 = heapAfterUse(medium(), &index1, &rows);
        heap10 = heapAfterUse(large(), &index10, &rows);
    }
    state.counters["heap_1M_KiB"] = static_cast<double>(heap1) / 1024;
    state.counters["heap_10M_KiB"] = static_cast<double>(heap10) / 1024;
    state.counters["index_10M_KiB"] = static_cast<double>(index10) / 1024;
    state.counters["excess_over_index_KiB"] =
        (static_cast<double>(heap10) - static_cast<double>(heap1) - static_cast<double>(index10)) / 1024;
    state.counters["max_rows"] = rows;
}
BENCHMARK(BM_Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

class BenchRtListView : public RtListView {
public:
    using RtListView::RtListView;
    using RtListView::tick;
};

void BM_GatherTick(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("live.dat");
    constexpr unsigned Size = 1 << 20;
    MMFile writerFile(QFile::encodeName(path).constData(), MMFile::ReadWrite, MMFile::Shared, Size);
    CyclicBuffer<BinPacket> ring(static_cast<CBInfo*>(writerFile.address()), Size);
    ring.header()->setOverwrite(1);
    fixture::OpenTrace opened(path);
    BenchRtListView view(&opened.data, &decoder(), nullptr, "RtListView", 1000000);
    view.resize(600, 500);
    view.show();
    view.tick();
    unsigned k = 0;
    std::vector<qint64> ns;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 25; ++i) {
            const auto r = fixture::recordBytes(k, fixture::standard(k));
            ring.push(reinterpret_cast<const BinPacket*>(r.data()));
            ++k;
        }
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        view.tick();
        view.viewport()->repaint();
        ns.push_back(t.nsecsElapsed());
    }
    reportTimes(state, ns);
    state.counters["rows"] = view.packetModel()->rowCount();
}
BENCHMARK(BM_GatherTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The codec store and the column settings stay out of the user's configuration.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    qputenv("ZR_RGBMAP_FILE", (config.path() + "/zrrgbm.conf").toLocal8Bit());
    QApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            fprintf(stderr, "%s\n", qPrintable(message));
    });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    views().clear();
    decoderHolder().reset();
    return 0;
}
