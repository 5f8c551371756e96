#include "CBData.h"
#include "MMFile.h"
#include "TraceTestSupport.h"
#include "writeTrace.h"

#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tracetest;

namespace {

QString selectArg(const QList<int>& selection)
{
    QStringList parts;
    for (int n : selection)
        parts << QString::number(n);
    return parts.join(',');
}

mode_t modeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class TestWriteTrace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void equalsLinearImage_data();
    void equalsLinearImage();
    void emptyTraceImage();
    void replacesLongerFileWhole();
    void keepsModeOfExistingFile();
    void nullName();
    void parentIsAFile();
    void fileSizeLimitKeepsOldFile();
    void savingOverTheMappedTrace();
    void traceChangedWhileSaving();
    void selectionWhileWriterPushes_data();
    void selectionWhileWriterPushes();

private:
    QString source(const QString& name)
    {
        const QString file = m_dir.filePath("src-" + QString(name).replace('=', '_') + ".dat");
        if (QFile::exists(file))
            return file;
        const bool ok = name == "bulk" ? tracegen({"bulk", file, "--records", "5000", "--wrap"}).exitCode == 0
                                       : makeState(name, file);
        return ok ? file : QString();
    }
    QTemporaryDir m_dir;
};

void TestWriteTrace::equalsLinearImage_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("selection");
    QTest::newRow("wrapped, all") << "wrapped" << QList<int>();
    QTest::newRow("full, all") << "full" << QList<int>();
    QTest::newRow("wrap-at-end, all") << "wrap-at-end" << QList<int>();
    QTest::newRow("bulk wrapped, all") << "bulk" << QList<int>();
    QTest::newRow("selection unsorted with duplicates") << "wrapped" << QList<int>{7, 3, 3, 0, 12};
    QTest::newRow("selection past the end") << "wrapped" << QList<int>{1, 2, 100000};
    QTest::newRow("selection across the index") << "bulk" << QList<int>{4999, 256, 255, 257, 1000, 1001, 3};
    QTest::newRow("selection beyond every packet") << "full" << QList<int>{3, 4};
    QTest::newRow("empty trace") << "empty" << QList<int>();
}

void TestWriteTrace::equalsLinearImage()
{
    QFETCH(QString, name);
    QFETCH(QList<int>, selection);
    const QString in = source(name);
    QVERIFY(!in.isEmpty());
    const QString expectedFile = m_dir.filePath("expected.dat");
    QStringList args{"linear", in, expectedFile};
    if (!selection.isEmpty())
        args << "--select" << selectArg(selection);
    const Run linear = tracegen(args);
    QCOMPARE(linear.exitCode, 0);

    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const int n = data.count();
    const QString out = m_dir.filePath("saved.dat");
    QFile::remove(out);
    QString error;
    int served = 0;
    QVERIFY2(writeTrace(data, out, selection, [&] { ++served; }, &error), qPrintable(error));
    QCOMPARE(readAll(out), readAll(expectedFile));
    QCOMPARE(modeOf(out), mode_t(0600));

    // The saved image walks as the selection.
    std::vector<QByteArray> chosen;
    std::vector<int> numbers(selection.begin(), selection.end());
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (int i = 0; i < n; ++i) {
        if (selection.isEmpty() || std::binary_search(numbers.begin(), numbers.end(), i)) {
            QVERIFY(data.seek(static_cast<unsigned>(i)));
            chosen.emplace_back(reinterpret_cast<const char*>(data.current()), int(data.current()->record_size()));
        }
    }
    MMFile savedMap(QFile::encodeName(out).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData saved(savedMap.address(), savedMap.length());
    QCOMPARE(saved.count(), static_cast<int>(chosen.size()));
    saved.first();
    for (const QByteArray& r : chosen) {
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(saved.current()), r.size()), r);
        saved.next();
    }
    QCOMPARE(int(saved.buffer().header()->full()), chosen.empty() ? 0 : 1);
}

void TestWriteTrace::emptyTraceImage()
{
    const QString in = source("empty");
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const QString out = m_dir.filePath("empty-saved.dat");
    QVERIFY(writeTrace(data, out, {}, {}, nullptr));
    const QByteArray bytes = readAll(out);
    QCOMPARE(bytes.size(), 559);
    QByteArray header(260, '\0');
    header.replace(0, 4, "wz4k");
    header[12] = char(299 & 0xff);
    header[13] = char(299 >> 8);
    header[16] = char(300 & 0xff);
    header[17] = char(300 >> 8);
    QCOMPARE(bytes.left(260), header);
    QCOMPARE(bytes.mid(260), QByteArray(299, '\0'));
}

void TestWriteTrace::replacesLongerFileWhole()
{
    const QString in = source("n=3");
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    data.count();
    const QString out = m_dir.filePath("long.dat");
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'o'));
    }
    QVERIFY(writeTrace(data, out, {}, {}, nullptr));
    const Run linear = tracegen({"linear", in, m_dir.filePath("n3-linear.dat")});
    QCOMPARE(linear.exitCode, 0);
    QCOMPARE(readAll(out), readAll(m_dir.filePath("n3-linear.dat")));
}

void TestWriteTrace::keepsModeOfExistingFile()
{
    const QString in = source("n=3");
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const QString out = m_dir.filePath("mode.dat");
    QFile::remove(out);
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(::chmod(QFile::encodeName(out).constData(), 0640), 0);
    QVERIFY(writeTrace(data, out, {}, {}, nullptr));
    QCOMPARE(modeOf(out), mode_t(0640));
}

void TestWriteTrace::nullName()
{
    const QString in = source("n=3");
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    QString error;
    QVERIFY(!writeTrace(data, QString(), {}, {}, &error));
    QCOMPARE(error, QString("no file name given"));
}

void TestWriteTrace::parentIsAFile()
{
    QTemporaryDir dir;
    const QString in = source("n=3");
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const QString plain = dir.filePath("plain");
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString out = plain + "/saved.dat";
    QString error;
    QVERIFY(!writeTrace(data, out, {}, {}, &error));
    QVERIFY2(error.startsWith("unable to create file " + out + ": "), qPrintable(error));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList("plain"));
}

// In a child whose file size limit is below the image: false with a text, the old
// file as it was, no temporary file, and no SIGXFSZ death.
void TestWriteTrace::fileSizeLimitKeepsOldFile()
{
    QTemporaryDir dir;
    const QString in = source("bulk");
    const QString out = dir.filePath("old.dat");
    const QByteArray old(1000, 'k');
    {
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    MMFile map(QFile::encodeName(in).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    data.count();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{20000, 20000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString error;
        const bool ok = writeTrace(data, out, {}, {}, &error);
        ::_exit(ok ? 1 : error.startsWith("cannot write " + out + ": ") ? 0 : 2);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the child died from a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(readAll(out), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList("old.dat"));
}

void TestWriteTrace::savingOverTheMappedTrace()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("live.dat");
    QVERIFY(QFile::copy(source("wrapped"), file));
    MMFile map(QFile::encodeName(file).constData(), MMFile::ReadOnly, MMFile::Private);
    CBData data(map.address(), map.length());
    const QByteArray before = walkDump(data);
    QVERIFY(!before.isEmpty());
    QVERIFY(writeTrace(data, file, {}, {}, nullptr));
    QCOMPARE(walkDump(data), before);
    QCOMPARE(tracegen({"dump", file}).out, [&] {
        // The saved image holds the same records at new offsets.
        MMFile savedMap(QFile::encodeName(file).constData(), MMFile::ReadOnly, MMFile::Private);
        CBData saved(savedMap.address(), savedMap.length());
        return walkDump(saved);
    }());
}

// A writer pushes between the two walks: the header's size would disagree with the
// records, so the save fails and leaves nothing.
void TestWriteTrace::traceChangedWhileSaving()
{
    QTemporaryDir dir;
    Image image(QByteArray(260 + 40 * 400, '\0'));
    CBData data(reinterpret_cast<CBInfo*>(image.memory()), image.length);
    data.buffer().header()->setOverwrite(1);
    unsigned char record[40] = {};
    auto pushOne = [&] {
        zrtrace_packet::writeHeader(record, 1, 2, 0, 28);
        data.buffer().push(reinterpret_cast<const zrtrace_packet*>(record));
    };
    for (int i = 0; i < 100; ++i)
        pushOne();
    data.count();
    int calls = 0;
    // The first call, in the first walk, lets the pace interval pass; the second comes
    // in the second walk, where new records then appear.
    const auto serve = [&] {
        if (++calls == 1) {
            QThread::msleep(40);
        } else if (calls == 2) {
            for (int i = 0; i < 50; ++i)
                pushOne();
        }
    };
    const QString out = dir.filePath("changed.dat");
    QString error;
    QVERIFY(!writeTrace(data, out, {}, serve, &error));
    QCOMPARE(calls, 2);
    QCOMPARE(error, QString("trace changed while saving"));
    QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

void TestWriteTrace::selectionWhileWriterPushes_data()
{
    QTest::addColumn<int>("pushes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("into free space: saved") << 50 << true;
    QTest::newRow("over the oldest: refused") << 400 << false;
}

// A writer pushes while the selected records are copied: records that only fill free
// space leave them intact; records that drop the oldest ones make the save fail.
void TestWriteTrace::selectionWhileWriterPushes()
{
    QFETCH(int, pushes);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    Image image(QByteArray(260 + 40 * 400, '\0'));
    CBData data(reinterpret_cast<CBInfo*>(image.memory()), image.length);
    data.buffer().header()->setOverwrite(1);
    unsigned char record[40] = {};
    auto pushOne = [&](unsigned seconds) {
        zrtrace_packet::writeHeader(record, seconds, 2, 0, 28);
        data.buffer().push(reinterpret_cast<const zrtrace_packet*>(record));
    };
    for (unsigned i = 0; i < 100; ++i)
        pushOne(i);
    data.count();
    QList<int> selection;
    for (int i = 0; i < 100; i += 2)
        selection << i << i + 1;
    int calls = 0;
    const auto serve = [&] {
        if (++calls == 1) {
            QThread::msleep(40);
        } else if (calls == 2) {
            for (int i = 0; i < pushes; ++i)
                pushOne(1000);
        }
    };
    const QString out = dir.filePath("selection.dat");
    QString error;
    QCOMPARE(writeTrace(data, out, selection, serve, &error), saved);
    QCOMPARE(calls, 2);
    if (!saved) {
        QCOMPARE(error, QString("trace changed while saving"));
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
        return;
    }
    const QByteArray bytes = readAll(out);
    QCOMPARE(bytes.size(), 260 + 100 * 40 + 299);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(reinterpret_cast<const zrtrace_packet*>(bytes.constData() + 260 + 40 * i)->seconds(), std::uint32_t(i));
}

QTEST_GUILESS_MAIN(TestWriteTrace)
#include "tst_writetrace.moc"
