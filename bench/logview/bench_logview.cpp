// The event-log reader and the viewer over a generated log of 1 M entries of about
// 100 bytes (10 k with ZR_BENCH_SMALL=1), in a temporary directory under $TMPDIR.
// BM_PlainScan is the baseline: read(2) in 1 MiB chunks and memchr for LF.

#include "LogFile.h"
#include "ResidentSet.h"
#include "ZrLog.h"
#include "logtablemodel.h"
#include "mainformviewerimpl.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int TailEntries = 100;

bool small()
{
    return qEnvironmentVariable("ZR_BENCH_SMALL") == QLatin1String("1");
}

QByteArray makeEntries(int first, int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 104);
    const QDateTime t0(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    for (int k = first; k < first + count; ++k) {
        // About 100 bytes a line: 21 of time, "zrremoteclient", "event", 56 of message.
        const QString msg = QStringLiteral("Connection to 10.0.%1.%2 closed after %3 bytes, code %4")
                                .arg(k % 250).arg(k % 7).arg(100000 + k % 900000).arg(k % 10);
        out += ZrLog::encodeEntry(t0.addSecs(k), QStringLiteral("zrremoteclient"),
                                  k % 5 ? QStringLiteral("event") : QStringLiteral("error"), msg);
    }
    return out;
}

// The generated logs, made at first use and removed at exit.
class Logs {
public:
    static Logs& instance()
    {
        static Logs logs;
        return logs;
    }
    const QString& big() const { return m_big; }
    const QString& warmUp() const { return m_warmUp; }
    int lines() const { return m_lines; }
    qint64 bigSize() const { return m_bigSize; }

private:
    Logs()
        : m_lines(small() ? 10000 : 1000000)
    {
        m_big = m_dir.path() + QStringLiteral("/big.log");
        m_warmUp = m_dir.path() + QStringLiteral("/warmup.log");
        write(m_warmUp, 1000);
        write(m_big, m_lines);
        m_bigSize = QFile(m_big).size();
    }
    static void write(const QString& path, int lines)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        constexpr int Batch = 50000;
        for (int k = 0; k < lines; k += Batch)
            f.write(makeEntries(k, std::min(Batch, lines - k)));
    }

    QTemporaryDir m_dir;
    QString m_big;
    QString m_warmUp;
    int m_lines;
    qint64 m_bigSize = 0;
};

// Puts the big log back to its generated size when a bench has appended to it.
struct RestoreSize {
    ~RestoreSize() { QFile(Logs::instance().big()).resize(Logs::instance().bigSize()); }
};

// Appends TailEntries entries to the big log, outside the timed part of an iteration.
class TailWriter {
public:
    TailWriter() : m_tail(makeEntries(0, TailEntries)), m_file(Logs::instance().big())
    {
        m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    void append(benchmark::State& state)
    {
        state.PauseTiming();
        m_file.write(m_tail);
        m_file.flush();
        state.ResumeTiming();
    }

private:
    const QByteArray m_tail;
    QFile m_file;
};

void setLabel(benchmark::State& state)
{
    state.SetLabel(std::to_string(Logs::instance().lines()) + " lines");
}

void BM_PlainScan(benchmark::State& state)
{
    const QByteArray name = QFile::encodeName(Logs::instance().big());
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        long lines = 0;
        ssize_t n;
        while ((n = ::read(fd, buf.data(), buf.size())) > 0) {
            const char* p = buf.data();
            const char* end = p + n;
            while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
                ++lines;
                p = static_cast<const char*>(lf) + 1;
            }
        }
        ::close(fd);
        benchmark::DoNotOptimize(lines);
    }
    setLabel(state);
    state.SetBytesProcessed(state.iterations() * Logs::instance().bigSize());
}

void BM_LogIndex(benchmark::State& state)
{
    qsizetype indexBytes = 0;
    for (auto _ : state) {
        auto log = std::make_unique<LogFile>(Logs::instance().big());
        log->openForReader();
        const int n = log->getCountLine();
        state.PauseTiming();
        if (n != Logs::instance().lines())
            state.SkipWithError("wrong line count");
        indexBytes = log->indexBytes();
        // Dropping the file watch waits for the kernel; not part of opening.
        log.reset();
        state.ResumeTiming();
    }
    setLabel(state);
    state.counters["index_bytes"] = double(indexBytes);
    state.SetBytesProcessed(state.iterations() * Logs::instance().bigSize());
}

void BM_LogTail(benchmark::State& state)
{
    RestoreSize restore;
    LogFile log(Logs::instance().big());
    log.openForReader();
    int count = log.getCountLine();
    TailWriter tail;
    for (auto _ : state) {
        tail.append(state);
        const int now = log.getCountLine();
        if (now != count + TailEntries)
            state.SkipWithError("tail not counted");
        count = now;
    }
    setLabel(state);
}

void BM_LogUnchanged(benchmark::State& state)
{
    LogFile log(Logs::instance().big());
    log.openForReader();
    log.getCountLine();
    for (auto _ : state)
        benchmark::DoNotOptimize(log.getCountLine());
    setLabel(state);
}

void BM_RowFetch(benchmark::State& state)
{
    LogFile log(Logs::instance().big());
    log.openForReader();
    const int lines = log.getCountLine();
    QRandomGenerator rng(42);
    for (auto _ : state) {
        const int i = int(rng.bounded(quint32(lines)));
        log.jumpToLine(i);
        benchmark::DoNotOptimize(log.getTime(i));
        benchmark::DoNotOptimize(log.getMessage(i));
        benchmark::DoNotOptimize(log.getNameModule(i));
        benchmark::DoNotOptimize(log.getType(i));
    }
    setLabel(state);
}

// A shown 586 x 335 viewer over path, its timer stopped so that the bench refreshes.
std::unique_ptr<mainFormViewerImpl> shownViewer(const QString& path)
{
    qputenv("ZR_EVENT_LOG", QFile::encodeName(path));
    auto w = std::make_unique<mainFormViewerImpl>();
    w->findChild<QTimer*>(QStringLiteral("refresh view table"))->stop();
    w->resize(586, 335);
    w->show();
    QCoreApplication::processEvents();
    return w;
}

void BM_ViewerRefresh(benchmark::State& state)
{
    {
        auto warm = shownViewer(Logs::instance().warmUp());
        warm->refreshView();
        QCoreApplication::processEvents();
    }
    long rssDelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = zrbench::rssAnonKb();
        auto w = shownViewer(Logs::instance().big());
        state.ResumeTiming();
        w->refreshView();
        QCoreApplication::processEvents();
        state.PauseTiming();
        rssDelta = zrbench::rssAnonKb() - before;
        if (w->model()->lines() != Logs::instance().lines())
            state.SkipWithError("rows not shown");
        w.reset();
        state.ResumeTiming();
    }
    setLabel(state);
    state.counters["rss_anon_delta"] = double(rssDelta) * 1024;
}

void BM_ViewerAppend(benchmark::State& state)
{
    RestoreSize restore;
    auto w = shownViewer(Logs::instance().big());
    w->refreshView();
    w->tableLog->scrollToBottom();
    QCoreApplication::processEvents();
    TailWriter tail;
    for (auto _ : state) {
        tail.append(state);
        w->refreshView();
        QCoreApplication::processEvents();
    }
    setLabel(state);
}

// Counts the paint events of the table.
class PaintCounter : public QObject {
public:
    long paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_ViewerIdle(benchmark::State& state)
{
    auto w = shownViewer(Logs::instance().big());
    w->refreshView();
    for (int k = 0; k < 20; ++k)
        QCoreApplication::processEvents();
    long modelSignals = 0;
    QAbstractItemModel* m = w->model();
    const auto count = [&modelSignals] { ++modelSignals; };
    QObject::connect(m, &QAbstractItemModel::dataChanged, count);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, count);
    QObject::connect(m, &QAbstractItemModel::modelReset, count);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, count);
    PaintCounter paints;
    w->tableLog->viewport()->installEventFilter(&paints);
    for (auto _ : state)
        w->refreshView();
    QCoreApplication::processEvents();
    setLabel(state);
    state.counters["model_signals"] = double(modelSignals);
    state.counters["paints"] = double(paints.paints);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_PlainScan/1M", BM_PlainScan)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LogIndex/1M", BM_LogIndex)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LogTail", BM_LogTail)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_LogUnchanged", BM_LogUnchanged)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RowFetch", BM_RowFetch)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_ViewerRefresh/1M", BM_ViewerRefresh)->Unit(benchmark::kMillisecond)->Iterations(small() ? 1 : 5);
    benchmark::RegisterBenchmark("BM_ViewerAppend", BM_ViewerAppend)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ViewerIdle", BM_ViewerIdle)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
