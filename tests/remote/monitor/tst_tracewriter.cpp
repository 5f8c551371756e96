// TraceWriter and its shared read-write MMFile, fed with built blocks.

#include "records.h"
#include "remotetestenv.h"

#include <tracewriter.h>

#include <QtTest>
#include <atomic>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

QByteArray join(const QList<QByteArray>& records)
{
    QByteArray out;
    for (const QByteArray& r : records)
        out += r;
    return out;
}

QList<QByteArray> numbered(quint32 from, quint32 count, int body)
{
    QList<QByteArray> out;
    for (quint32 i = 0; i < count; ++i)
        out.append(testrec::record(from + i, body, static_cast<quint8>((from + i) % 4)));
    return out;
}

QStringList g_warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

struct WarningCapture {
    WarningCapture()
    {
        g_warnings.clear();
        m_previous = qInstallMessageHandler(captureWarnings);
    }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QtMessageHandler m_previous;
};

// Two pages, the second PROT_NONE: bytes placed to end at the first page's end
// fault on any over-read.
class GuardedBlock {
public:
    GuardedBlock()
    {
        m_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        m_base = static_cast<char*>(mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect(m_base + m_page, m_page, PROT_NONE);
    }
    ~GuardedBlock() { munmap(m_base, 2 * m_page); }
    char* place(const QByteArray& bytes)
    {
        char* at = m_base + m_page - bytes.size();
        std::memcpy(at, bytes.constData(), static_cast<std::size_t>(bytes.size()));
        return at;
    }

private:
    std::size_t m_page = 0;
    char* m_base = nullptr;
};

int runFullDiskChild(const QString& dir)
{
    TraceWriter w;
    const QString path = dir + QStringLiteral("/big.dat");
    const bool opened = w.open(path, 1 << 20);
    const bool ok = !opened && w.lastError().contains(QStringLiteral("No space left on device"))
        && !QFile::exists(path);
    std::printf("%s\n", qPrintable(w.lastError()));
    return ok ? 10 : 11;
}

} // namespace

class TestTraceWriter : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void minimumSize_data();
    void minimumSize();
    void tooSmallLeavesExistingFileAlone();
    void openAndCloseTwice();
    void blockGivesOneSignal();
    void oversizedRecordDropsRest();
    void cutBlocksStopBeforeTheGuardPage_data();
    void cutBlocksStopBeforeTheGuardPage();
    void wrapKeepsNewestRecords();
    void largerOldFileShrinks();
    void nonLatin1Name();
    void missingDirectory();
    void fullDisk();
    void readerSeesOnlyCompleteRecords();

private:
    QString path(const QString& name) const { return m_env->path() + QLatin1Char('/') + name; }
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestTraceWriter::init()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestTraceWriter::cleanup()
{
    m_env.reset();
}

void TestTraceWriter::minimumSize_data()
{
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<bool>("opens");
    QTest::newRow("559 bytes") << 559u << false;
    QTest::newRow("560 bytes") << 560u << true;
    QTest::newRow("0 bytes") << 0u << false;
}

void TestTraceWriter::minimumSize()
{
    QFETCH(unsigned, size);
    QFETCH(bool, opens);
    TraceWriter w;
    QSignalSpy written(&w, &TraceWriter::packetsWritten);
    QCOMPARE(w.open(path(QStringLiteral("t.dat")), size), opens);
    QCOMPARE(w.isOpened(), opens);
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.first().first().toULongLong(), 0ull);
    QCOMPARE(QFile::exists(path(QStringLiteral("t.dat"))), opens);
    QCOMPARE(w.lastError(), opens ? QString() : QStringLiteral("Requested CBuffer size too small"));
    if (opens) {
        const QByteArray rec = testrec::record(1, 288);
        w.write(const_cast<char*>(rec.constData()), rec.size());
        w.close();
        QCOMPARE(QFileInfo(path(QStringLiteral("t.dat"))).size(), qint64(560));
        QCOMPARE(testrec::walk(path(QStringLiteral("t.dat"))), QList<QByteArray>{rec});
    }
}

void TestTraceWriter::tooSmallLeavesExistingFileAlone()
{
    QFile f(path(QStringLiteral("old.dat")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("precious contents");
    f.close();
    TraceWriter w;
    QVERIFY(!w.open(f.fileName(), 559));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("precious contents"));
}

void TestTraceWriter::openAndCloseTwice()
{
    TraceWriter w;
    QCOMPARE(w.close(), false);
    QVERIFY(w.open(path(QStringLiteral("a.dat")), 4096));
    QSignalSpy written(&w, &TraceWriter::packetsWritten);
    QCOMPARE(w.open(path(QStringLiteral("b.dat")), 4096), false);
    QCOMPARE(written.count(), 0);
    QVERIFY(!QFile::exists(path(QStringLiteral("b.dat"))));
    QCOMPARE(w.close(), true);
    QCOMPARE(w.close(), false);
    QVERIFY(!w.isOpened());
}

void TestTraceWriter::blockGivesOneSignal()
{
    TraceWriter w;
    QVERIFY(w.open(path(QStringLiteral("t.dat")), 65536));
    QSignalSpy written(&w, &TraceWriter::packetsWritten);
    const QList<QByteArray> recs{testrec::record(0, 5), testrec::record(1, 200, 1), testrec::record(2, 288, 3)};
    QByteArray block = join(recs);
    w.write(block.data(), block.size());
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.first().first().toULongLong(), 3ull);
    w.write(block.data(), 0);
    w.write(block.data(), -5);
    QCOMPARE(written.count(), 1);
    w.close();
    w.write(block.data(), block.size());
    QCOMPARE(written.count(), 1);
    QCOMPARE(testrec::walk(path(QStringLiteral("t.dat"))), recs);
}

void TestTraceWriter::oversizedRecordDropsRest()
{
    TraceWriter w;
    QVERIFY(w.open(path(QStringLiteral("t.dat")), 65536));
    QSignalSpy written(&w, &TraceWriter::packetsWritten);
    QSignalSpy logged(&w, &TraceWriter::logMessage);
    const QByteArray first = testrec::record(0, 20);
    // 12 + 288 bytes is the largest record; 289 is one byte too long.
    QByteArray block = first + testrec::record(1, 288) + testrec::record(2, 289) + testrec::record(3, 20)
                       + testrec::record(4, 300);
    {
        WarningCapture capture;
        w.write(block.data(), block.size());
        QCOMPARE(g_warnings, QStringList{QStringLiteral("CBuffer.push: packet size too big")});
    }
    QCOMPARE(written.last().first().toULongLong(), 2ull);
    QCOMPARE(logged.size(), 1);
    QCOMPARE(logged.at(0).at(0).toString(),
             QStringLiteral("Block 1: record 3 longer than 300 bytes, 3 records dropped"));
    // Later blocks are written and counted.
    QByteArray next = testrec::record(5, 30);
    w.write(next.data(), next.size());
    QCOMPARE(written.last().first().toULongLong(), 3ull);
    QCOMPARE(logged.size(), 1);
    QByteArray third = testrec::record(6, 500) + next;
    w.write(third.data(), third.size());
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.at(1).at(0).toString(),
             QStringLiteral("Block 3: record 1 longer than 300 bytes, 2 records dropped"));
    w.close();
    QCOMPARE(testrec::walk(path(QStringLiteral("t.dat"))),
             (QList<QByteArray>{first, testrec::record(1, 288), next}));
}

void TestTraceWriter::cutBlocksStopBeforeTheGuardPage_data()
{
    QTest::addColumn<int>("cut");
    QTest::newRow("ends 5 bytes into a header") << 5;
    QTest::newRow("ends 5 bytes into a body") << 17;
    QTest::newRow("ends right after a header") << 12;
}

void TestTraceWriter::cutBlocksStopBeforeTheGuardPage()
{
    QFETCH(int, cut);
    const QList<QByteArray> whole = numbered(0, 3, 40);
    const QByteArray block = join(whole) + testrec::record(3, 60).left(cut);
    GuardedBlock guard;
    char* at = guard.place(block);
    TraceWriter w;
    QVERIFY(w.open(path(QStringLiteral("t.dat")), 65536));
    QSignalSpy written(&w, &TraceWriter::packetsWritten);
    {
        WarningCapture capture;
        w.write(at, block.size());
        QCOMPARE(g_warnings, QStringList{QStringLiteral("Truncated record at end of block")});
    }
    QCOMPARE(written.last().first().toULongLong(), 3ull);
    w.close();
    QCOMPARE(testrec::walk(path(QStringLiteral("t.dat"))), whole);
}

void TestTraceWriter::wrapKeepsNewestRecords()
{
    const QString file = path(QStringLiteral("ring.dat"));
    TraceWriter w;
    QVERIFY(w.open(file, 4096));
    const QList<QByteArray> all = numbered(0, 400, 50);
    for (qsizetype i = 0; i < all.size(); i += 7) {
        QByteArray block = join(all.mid(i, 7));
        w.write(block.data(), block.size());
    }
    QCOMPARE(w.count(), 400ul);
    w.close();
    QCOMPARE(QFileInfo(file).size(), qint64(4096));
    const QList<QByteArray> kept = testrec::walk(file);
    QVERIFY(kept.size() > 10 && kept.size() < 400);
    QCOMPARE(kept, all.mid(all.size() - kept.size()));
    QList<QByteArray> dumped;
    QVERIFY(testrec::dump(file, &dumped));
    QCOMPARE(dumped, kept);
}

void TestTraceWriter::largerOldFileShrinks()
{
    const QString file = path(QStringLiteral("old.dat"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(100000, 'x'));
    f.close();
    TraceWriter w;
    QVERIFY(w.open(file, 2048));
    w.close();
    QCOMPARE(QFileInfo(file).size(), qint64(2048));
    QCOMPARE(testrec::walk(file), QList<QByteArray>());
}

void TestTraceWriter::nonLatin1Name()
{
    const QString file = path(QString::fromUtf8("трасса.dat"));
    TraceWriter w;
    QVERIFY2(w.open(file, 4096), qPrintable(w.lastError()));
    QByteArray rec = testrec::record(5, 10);
    w.write(rec.data(), rec.size());
    w.close();
    QVERIFY(QFile::exists(file));
    QCOMPARE(testrec::walk(file), QList<QByteArray>{rec});
}

void TestTraceWriter::missingDirectory()
{
    const QString file = path(QStringLiteral("no/such/dir/t.dat"));
    TraceWriter w;
    QVERIFY(!w.open(file, 4096));
    QCOMPARE(w.lastError(), QStringLiteral("MMFile: open %1: No such file or directory").arg(file));
    QVERIFY(!QFile::exists(file));
}

void TestTraceWriter::fullDisk()
{
    const QString dir = path(QStringLiteral("small"));
    QVERIFY(QDir().mkpath(dir));
    QProcess p;
    p.start(QStringLiteral("unshare"),
            {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$0\" && exec \"$1\" --full-disk-child \"$0\""),
             dir, QCoreApplication::applicationFilePath()});
    if (!p.waitForFinished(30000))
        QFAIL("unshare did not finish");
    const int code = p.exitCode();
    if (p.exitStatus() != QProcess::NormalExit || (code != 10 && code != 11))
        QSKIP(qPrintable(QStringLiteral("no private tmpfs here: ") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed()));
    QVERIFY2(code == 10, p.readAllStandardOutput().constData());
}

void TestTraceWriter::readerSeesOnlyCompleteRecords()
{
    const QString file = path(QStringLiteral("live.dat"));
    TraceWriter w;
    QVERIFY(w.open(file, 4 << 20));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> looks{0};
    std::thread reader([&] {
        MMFile map(QFile::encodeName(file).constData(), MMFile::ReadOnly, MMFile::Shared);
        while (!done.load()) {
            try {
                CBData data(map.address(), map.length());
                data.first();
                for (const BinPacket* p = data.current(); p; p = data.next() ? data.current() : nullptr) {
                    if (!testrec::fcsGood(reinterpret_cast<const char*>(p), static_cast<int>(p->record_size())))
                        ++bad;
                }
            } catch (const velmo::exception&) {
                ++bad;
            }
            ++looks;
        }
    });
    for (quint32 i = 0; i < 20000; i += 10) {
        QByteArray block = join(numbered(i, 10, 10 + static_cast<int>(i % 200)));
        w.write(block.data(), block.size());
    }
    while (looks.load() < 3)
        QThread::msleep(1);
    done = true;
    reader.join();
    QCOMPARE(bad.load(), 0);
    QCOMPARE(w.count(), 20000ul);
}

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--full-disk-child") == 0) {
        QCoreApplication app(argc, argv);
        return runFullDiskChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestTraceWriter t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_tracewriter.moc"
