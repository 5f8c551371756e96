// The capture path: TraceWriter::write alone, and a feeder thread sending blocks
// over loopback TCP to Process on the main event loop, which feeds TraceWriter.
// ZR_BENCH_SMALL=1 runs a small load (10^4 records).

#include <ConfigDialogImpl.h>
#include <Settings.h>
#include <monwidget.h>
#include <monwidgetimpl.h>
#include <process.h>
#include <tracewriter.h>
#include <zrtrace_packet.h>

#include "ResidentSet.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <random>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

bool small()
{
    return qEnvironmentVariable("ZR_BENCH_SMALL") == QLatin1String("1");
}

constexpr unsigned TraceBytes = 64u << 20;
constexpr int MaxBlock = 65535;

// Blocks of whole records: bodies of 5 bytes (min) or uniform 5..288 (mixed).
struct Load {
    std::vector<QByteArray> blocks;
    std::vector<int> recordsIn;
    long long records = 0;
    long long bytes = 0;
};

Load makeLoad(bool mixed, long long records)
{
    Load load;
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> size(5, 288);
    QByteArray block;
    int inBlock = 0;
    for (long long i = 0; i < records; ++i) {
        const int body = mixed ? size(rng) : 5;
        if (block.size() + 12 + body > MaxBlock) {
            load.blocks.push_back(block);
            load.recordsIn.push_back(inBlock);
            block.clear();
            inBlock = 0;
        }
        const qsizetype at = block.size();
        block.resize(at + 12 + body);
        auto* p = reinterpret_cast<std::uint8_t*>(block.data() + at);
        zrtrace_packet::writeHeader(p, 1700000000 + static_cast<std::uint32_t>(i / 1000),
                                    static_cast<std::uint32_t>(i % 1000) * 1000, static_cast<std::uint8_t>(i % 4),
                                    static_cast<std::uint16_t>(body));
        std::memset(p + 12, static_cast<int>(i & 0xff), static_cast<std::size_t>(body));
        ++inBlock;
        load.bytes += 12 + body;
    }
    if (!block.isEmpty()) {
        load.blocks.push_back(block);
        load.recordsIn.push_back(inBlock);
    }
    load.records = records;
    return load;
}

// A listening socket on a free loopback port.
static int listenOnLoopback(quint16* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 1);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    return fd;
}

// A device stand-in on its own thread: waits for START, sends every block of the
// load (or nothing when silent until told to end), then "STOP OK".
class Feeder {
public:
    Feeder(const Load* load, bool silent) : m_load(load), m_silent(silent)
    {
        m_listen = listenOnLoopback(&m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Feeder()
    {
        m_end = true;
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }

private:
    void sendAll(int fd, const char* p, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
            if (w <= 0)
                return;
            p += w;
            n -= static_cast<std::size_t>(w);
        }
    }
    void run()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        char buf[64];
        std::string got;
        while (got.find("START\n") == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        if (m_silent) {
            while (!m_end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            for (const QByteArray& b : m_load->blocks) {
                char line[32];
                const int n = std::snprintf(line, sizeof line, "DATA %d\n", static_cast<int>(b.size()));
                sendAll(fd, line, static_cast<std::size_t>(n));
                sendAll(fd, b.constData(), static_cast<std::size_t>(b.size()));
            }
        }
        sendAll(fd, "STOP OK\n", 8);
        ::shutdown(fd, SHUT_WR);
        while (::recv(fd, buf, sizeof buf, 0) > 0) {
        }
        ::close(fd);
    }

    const Load* m_load;
    bool m_silent;
    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_end{false};
    std::thread m_thread;
};

// One capture of the whole load through Process and TraceWriter; records written.
unsigned long capture(const Load& load, TraceWriter& writer)
{
    Feeder feeder(&load, false);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, feeder.port());
    socket.waitForConnected(5000);
    Remote::Process process(&socket);
    QObject::connect(&process, &Remote::Process::pushData, &writer, &TraceWriter::write);
    QEventLoop loop;
    QObject::connect(&process, &Remote::Process::stateChanged, &loop, [&] {
        if (!process.running())
            loop.quit();
    });
    const unsigned long before = writer.count();
    process.start();
    if (process.running())
        loop.exec();
    return writer.count() - before;
}

double threadCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_TraceWriterWrite(benchmark::State& state, bool mixed)
{
    const Load load = makeLoad(mixed, small() ? 10000 : 1000000);
    QTemporaryDir dir;
    TraceWriter writer;
    if (!writer.open(dir.filePath(QStringLiteral("bench.dat")), TraceBytes)) {
        state.SkipWithError(qPrintable(writer.lastError()));
        return;
    }
    long long records = 0, bytes = 0;
    for (auto _ : state) {
        for (const QByteArray& b : load.blocks)
            writer.write(const_cast<char*>(b.constData()), b.size());
        records += load.records;
        bytes += load.bytes;
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    state.counters["bytes/s"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate);
}

void BM_CapturePath(benchmark::State& state, bool mixed)
{
    const Load load = makeLoad(mixed, small() ? 10000 : 2000000);
    QTemporaryDir dir;
    TraceWriter writer;
    if (!writer.open(dir.filePath(QStringLiteral("bench.dat")), TraceBytes)) {
        state.SkipWithError(qPrintable(writer.lastError()));
        return;
    }
    long long records = 0, bytes = 0;
    for (auto _ : state) {
        if (capture(load, writer) != static_cast<unsigned long>(load.records)) {
            state.SkipWithError("records lost on the capture path");
            return;
        }
        records += load.records;
        bytes += load.bytes;
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    state.counters["bytes/s"] = benchmark::Counter(double(bytes), benchmark::Counter::kIsRate);
}

void BM_CaptureIdle(benchmark::State& state)
{
    const int wallMs = small() ? 100 : 1000;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        Feeder feeder(nullptr, true);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, feeder.port());
        socket.waitForConnected(5000);
        Remote::Process process(&socket);
        process.start();
        const double before = threadCpuSeconds();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QTimer::singleShot(wallMs, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += threadCpuSeconds() - before;
        wall += double(t.elapsed()) / 1000.0;
        process.reset();
    }
    state.counters["cpu_s_per_wall_s"] = cpu / wall;
}

void BM_CaptureMemory(benchmark::State& state)
{
    const long long few = small() ? 1000 : 100000;
    const long long many = small() ? 10000 : 10000000;
    const Load chunk = makeLoad(false, std::min<long long>(many, 1000000));
    const Load first = makeLoad(false, few);
    QTemporaryDir dir;
    long delta = 0;
    for (auto _ : state) {
        TraceWriter writer;
        writer.open(dir.filePath(QStringLiteral("mem.dat")), TraceBytes);
        capture(first, writer);
        const long after = zrbench::rssAnonKb();
        for (long long done = few; done < many; done += chunk.records)
            capture(chunk, writer);
        delta = zrbench::rssAnonKb() - after;
    }
    state.counters["rss_anon_delta_KiB"] = double(delta);
}

// The capture path through the monitor window's own receiver and writer, with the
// progress line updated for every block.
void BM_WindowCapture(benchmark::State& state, bool mixed)
{
    const Load load = makeLoad(mixed, small() ? 10000 : 2000000);
    QTemporaryDir dir;
    Remote::Settings settings(QStringLiteral("bench_capture"));
    Remote::MonWidgetImpl window(&settings);
    TraceWriter& writer = *window.traceWriter();
    Remote::Process& process = *window.dataRecv();
    long long records = 0;
    for (auto _ : state) {
        // The window closes the trace when a capture ends.
        state.PauseTiming();
        const bool opened = writer.open(dir.filePath(QStringLiteral("bench.dat")), TraceBytes);
        state.ResumeTiming();
        if (!opened) {
            state.SkipWithError(qPrintable(writer.lastError()));
            return;
        }
        QObject::connect(&process, &Remote::Process::pushData, &writer, &TraceWriter::write, Qt::UniqueConnection);
        Feeder feeder(&load, false);
        QTcpSocket& socket = *window.socket();
        socket.connectToHost(QHostAddress::LocalHost, feeder.port());
        socket.waitForConnected(5000);
        QEventLoop loop;
        auto done = QObject::connect(&process, &Remote::Process::stateChanged, &loop, [&] {
            if (!process.running())
                loop.quit();
        });
        process.start();
        if (process.running())
            loop.exec();
        QObject::disconnect(done);
        socket.abort();
        if (writer.count() != static_cast<unsigned long>(load.records)) {
            state.SkipWithError("records lost on the window's capture path");
            return;
        }
        records += load.records;
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

// A device stand-in that greets, takes any LOGIN, answers "LOGIN OK" and then
// stays silent until told to end.
class LoginFeeder {
public:
    LoginFeeder()
    {
        m_listen = listenOnLoopback(&m_port);
        m_thread = std::thread([this] { run(); });
    }
    ~LoginFeeder()
    {
        m_end = true;
        m_thread.join();
        ::close(m_listen);
    }
    quint16 port() const { return m_port; }

private:
    void run()
    {
        const int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            return;
        static const char hello[] = "HELLO 00112233445566778899aabbccddeeff\n";
        ::send(fd, hello, sizeof hello - 1, MSG_NOSIGNAL);
        char buf[512];
        std::string got;
        while (got.find('\n') == std::string::npos) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                ::close(fd);
                return;
            }
            got.append(buf, static_cast<std::size_t>(n));
        }
        ::send(fd, "LOGIN OK\n", 9, MSG_NOSIGNAL);
        while (!m_end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    }

    int m_listen = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_end{false};
    std::thread m_thread;
};

// A logged-in monitor window with nothing running.
void BM_ConnectedIdle(benchmark::State& state)
{
    const int wallMs = small() ? 100 : 1000;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        LoginFeeder feeder;
        Remote::Settings settings(QStringLiteral("bench_capture"));
        Remote::MonWidgetImpl window(&settings);
        Remote::ConfigDialogImpl* d = window.configDialog();
        d->findChild<QLineEdit*>(QStringLiteral("hostEdit"))->setText(QStringLiteral("127.0.0.1"));
        d->findChild<QSpinBox*>(QStringLiteral("portSpin"))->setValue(feeder.port());
        d->findChild<QLineEdit*>(QStringLiteral("userEdit"))->setText(QStringLiteral("op"));
        d->findChild<QLineEdit*>(QStringLiteral("passwdEdit"))->setText(QStringLiteral("secret"));
        d->accept();
        QEventLoop login;
        QObject::connect(&window, &Remote::RemoteWidget::connected, &login, &QEventLoop::quit);
        QTimer::singleShot(5000, &login, &QEventLoop::quit);
        window.connectRemote();
        login.exec();
        if (!window.isConnected()) {
            state.SkipWithError("login failed");
            return;
        }
        const double before = threadCpuSeconds();
        QElapsedTimer t;
        t.start();
        QEventLoop loop;
        QTimer::singleShot(wallMs, &loop, &QEventLoop::quit);
        loop.exec();
        cpu += threadCpuSeconds() - before;
        wall += double(t.elapsed()) / 1000.0;
        window.disconnectRemote();
    }
    state.counters["cpu_s_per_wall_s"] = cpu / wall;
}

} // namespace

BENCHMARK_CAPTURE(BM_TraceWriterWrite, min, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceWriterWrite, mixed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CapturePath, min, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_CapturePath, mixed, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureIdle)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CaptureMemory)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowCapture, min, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConnectedIdle)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    // The window benchmarks need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's settings and password stay out of the user's files and keyring.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    qputenv("ZR_KEYRING", "none");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
