// LogFile against a plain split of the file's bytes on LF, growth scanned once,
// rotation noticed, the change signal, and files it must never open.

#include "LogFile.h"
#include "ZrLog.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns true when the open worked and write() took the full count. QFile closes as it leaves
// scope, so the bytes are in the file before the caller goes on. Truncating keeps the same inode,
// which the in-place rotation rows below depend on.
bool writeAll(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::Truncate)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | mode) && f.write(bytes) == bytes.size();
}

bool appendAll(const QString& path, const QByteArray& bytes)
{
    return writeAll(path, bytes, QIODevice::Append);
}

// Messages run tag0, tag1 and so on under one fixed time, so sizes can be worked out: "old0"
// encodes to 20 time bytes, 3 TABs, "mod", "event", 4 message bytes and LF, 36 in total. Tags of
// equal length therefore give files of equal size.
QByteArray entries(const QString& tag, int count)
{
    QByteArray out;
    const QDateTime t(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    for (int k = 0; k < count; ++k)
        out += ZrLog::encodeEntry(t, QStringLiteral("mod"), QStringLiteral("event"), tag + QString::number(k));
    return out;
}

// "YYYY-MM-DDThh:mm:ssZ" as shown under TZ=UTC.
QString shownUtc(const QString& written)
{
    // The anchors make the whole string match, so text with anything before or after the time
    // comes back unchanged, as do the odd first fields of raw lines. "2026-01-02T03:04:05Z"
    // becomes "2026-01-02 03:04:05".
    static const QRegularExpression shape(QStringLiteral("\\A(\\d{4}-\\d\\d-\\d\\d)T(\\d\\d:\\d\\d:\\d\\d)Z\\z"));
    const QRegularExpressionMatch m = shape.match(written);
    return m.hasMatch() ? m.captured(1) + QLatin1Char(' ') + m.captured(2) : written;
}

// Random lines: mostly short entries, some raw bytes, some longer than 64 KiB.
QByteArray randomLog(quint32 seed, int lines)
{
    // A fixed seed gives the same bytes on every run, so a failing row can be repeated.
    QRandomGenerator rng(seed);
    QByteArray out;
    for (int i = 0; i < lines; ++i) {
        const int kind = int(rng.bounded(100));
        // Kinds 0 and 1 give 65536 to 135535 bytes, kinds 2 to 4 up to 2999, the rest up to 159.
        // Since kinds below 40 are raw, the long lines are always raw bytes. A length of 0 is
        // possible and gives an empty line or an empty message.
        qsizetype len = kind < 2 ? 64 * 1024 + qsizetype(rng.bounded(70000)) : qsizetype(rng.bounded(kind < 5 ? 3000 : 160));
        if (kind < 40) {
            QByteArray raw(len, Qt::Uninitialized);
            for (char& c : raw) {
                c = char(rng.bounded(256));
                // An LF inside the raw bytes would split the line and break the promised line
                // count. The TAB put in its place can also act as a field separator.
                if (c == '\n')
                    c = '\t';
            }
            out += raw + '\n';
        } else {
            QString msg;
            // Code points run from U+0020 to U+026F, so the text includes backslashes, which need
            // escaping, DEL, which is dropped, and two-byte UTF-8, but no surrogates.
            for (qsizetype k = 0; k < len; ++k)
                msg += QChar(char16_t(u' ' + rng.bounded(0x250)));
            const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(rng.bounded(2000000000u)), Qt::UTC);
            out += ZrLog::encodeEntry(t, QStringLiteral("m%1").arg(i), QStringLiteral("event"), msg);
        }
    }
    return out;
}

} // namespace

// QtTest runs init() and cleanup() around each data row, so no row sees another's file. Tests put
// whatever they need at m_log themselves; init() leaves that path empty.
class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void matchesPlainSplit_data();
    void matchesPlainSplit();
    void appendScansOnlyNewBytes();
    void partialLineCountsOnceEnded();
    void rotationStartsAgain_data();
    void rotationStartsAgain();
    void changeSignalAfterAppend();
    void filesNeverOpened_data();
    void filesNeverOpened();
    void emptyLinesCount();
    void outOfRangeGivesEmpty();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_log;
};

void TestLogFile::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    m_log = m_home->path() + QStringLiteral("/events.log");
    // A LogFile built without a path takes it from this variable, which keeps the test away from
    // the user's own log.
    qputenv("ZR_EVENT_LOG", QFile::encodeName(m_log));
}

void TestLogFile::cleanup()
{
    qunsetenv("ZR_EVENT_LOG");
    // Destroying the QTemporaryDir removes the directory and what the test left in it.
    m_home.reset();
}

void TestLogFile::matchesPlainSplit_data()
{
    // The line counts sit on both sides of the 64-line step that the index bound below allows for.
    // The longer rows bring in lines over 64 KiB, where the index may grow by bytes instead.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("lines");
    QTest::newRow("63 lines, one index entry") << 7u << 63;
    QTest::newRow("64 lines, the boundary") << 11u << 64;
    QTest::newRow("1500 lines with long ones") << 42u << 1500;
    QTest::newRow("4000 lines") << 2027u << 4000;
}

void TestLogFile::matchesPlainSplit()
{
    QFETCH(quint32, seed);
    QFETCH(int, lines);
    const QByteArray bytes = randomLog(seed, lines);
    QVERIFY(writeAll(m_log, bytes));
    // Each generated line ends in LF, so split() returns one piece too many: 63 lines give 64
    // pieces, the last one empty.
    QList<QByteArray> split = bytes.split('\n');
    split.removeLast(); // what follows the last LF

    LogFile log; // the default path, ZR_EVENT_LOG
    QCOMPARE(log.fileName(), m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), split.size());
    // The first count reads the file exactly once from start to end.
    QCOMPARE(log.bytesScanned(), bytes.size());
    // In order through jumpToLine, then in a scattered order through the getters alone.
    QRandomGenerator rng(seed);
    // The second pass may repeat indexes and jump backwards, so a getter that relied on the
    // position left by the previous call would return the wrong line here.
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0; n < split.size(); ++n) {
            const int i = pass == 0 ? n : int(rng.bounded(quint32(split.size())));
            // Both sides use the same decoder, so a mismatch points at how LogFile finds or reads
            // the line, not at the format. The time needs shownUtc() because getTime() returns the
            // display form.
            const ZrLog::Entry want = ZrLog::decodeEntry(split[i]);
            if (pass == 0)
                log.jumpToLine(i);
            QCOMPARE(log.getTime(i), shownUtc(want.time));
            QCOMPARE(log.getNameModule(i), want.module);
            QCOMPARE(log.getType(i), want.type);
            QCOMPARE(log.getMessage(i), want.message);
        }
    }
    QVERIFY(log.indexBytes() > 0);
    // One entry per 64 lines or per 64 KiB, with room for the vectors' growth.
    QVERIFY(log.indexBytes() <= 2 * (split.size() / 64 + bytes.size() / (64 * 1024) + 2) * 12);
}

void TestLogFile::appendScansOnlyNewBytes()
{
    QVERIFY(writeAll(m_log, entries(QStringLiteral("a"), 100)));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 100);
    // Counting again with no growth must read nothing, so the total stays where the first count
    // left it.
    const qint64 scanned = log.bytesScanned();
    QCOMPARE(log.getCountLine(), 100);
    QCOMPARE(log.bytesScanned(), scanned);

    const QByteArray more = entries(QStringLiteral("b"), 37);
    QVERIFY(appendAll(m_log, more));
    QCOMPARE(log.getCountLine(), 137);
    QCOMPARE(log.bytesScanned(), scanned + more.size());
    QCOMPARE(log.generation(), 0);
    QCOMPARE(log.getMessage(136), QStringLiteral("b36"));
    QCOMPARE(log.getMessage(99), QStringLiteral("a99"));
}

void TestLogFile::partialLineCountsOnceEnded()
{
    // The first line takes 11 bytes and the unfinished one 9. The two one-byte appends bring the
    // file to 22, and bytesScanned() must end at 22 as well, so the partial line is not read again
    // by the scan when its LF arrives.
    QVERIFY(writeAll(m_log, "t\tm\tty\tone\nt\tm\tty\ttw"));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 1);
    QCOMPARE(log.getMessage(1), QString());
    QVERIFY(appendAll(m_log, "o"));
    QCOMPARE(log.getCountLine(), 1);
    QVERIFY(appendAll(m_log, "\n"));
    QCOMPARE(log.getCountLine(), 2);
    QCOMPARE(log.getMessage(1), QStringLiteral("two"));
    QCOMPARE(log.bytesScanned(), qint64(QFile(m_log).size()));
    QCOMPARE(log.generation(), 0);
}

// Truncate, TruncateRegrow and RewriteSameSize change the file behind the same inode, RenameOver
// and Recreate put another file at the path, and Delete leaves nothing there.
enum class Rotation { Truncate, RenameOver, Delete, Recreate, TruncateRegrow, RewriteSameSize };

void TestLogFile::rotationStartsAgain_data()
{
    QTest::addColumn<Rotation>("how");
    QTest::addColumn<int>("lines"); // after the change
    QTest::newRow("truncated") << Rotation::Truncate << 0;
    QTest::newRow("replaced by rename") << Rotation::RenameOver << 3;
    QTest::newRow("deleted") << Rotation::Delete << 0;
    QTest::newRow("deleted and recreated") << Rotation::Recreate << 4;
    QTest::newRow("truncated, regrown past its old size") << Rotation::TruncateRegrow << 25;
    QTest::newRow("rewritten in place, same size") << Rotation::RewriteSameSize << 10;
}

void TestLogFile::rotationStartsAgain()
{
    QFETCH(Rotation, how);
    QFETCH(int, lines);
    QVERIFY(writeAll(m_log, entries(QStringLiteral("old"), 10)));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 10);
    // Taken after the first count, so the later check sees the step caused by the change alone.
    const int generation = log.generation();

    const QString fresh = QStringLiteral("new");
    switch (how) {
    case Rotation::Truncate:
        QVERIFY(writeAll(m_log, QByteArray()));
        break;
    case Rotation::RenameOver: {
        const QString tmp = m_home->path() + QStringLiteral("/next.log");
        QVERIFY(writeAll(tmp, entries(fresh, lines)));
        // rename() swaps the file in one step, so the path never goes missing in between; what
        // changes is the file behind it.
        QCOMPARE(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_log).constData()), 0);
        break;
    }
    case Rotation::Delete:
        QVERIFY(QFile::remove(m_log));
        break;
    case Rotation::Recreate: {
        // Keep the old inode alive so the new file cannot reuse its number.
        const int keep = ::open(QFile::encodeName(m_log).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(QFile::remove(m_log));
        QVERIFY(writeAll(m_log, entries(fresh, lines)));
        ::close(keep);
        break;
    }
    case Rotation::TruncateRegrow:
        // Old and new entries share their first 31 bytes and part at "old" against "new"; the X
        // makes them differ from byte 0. The file goes from 360 to 915 bytes, so its size alone
        // looks like an append.
        QVERIFY(writeAll(m_log, QByteArray("X") + entries(fresh, lines).mid(1)));
        break;
    case Rotation::RewriteSameSize: {
        // Same length, other head, appended to: the growth check sees the rewrite.
        QByteArray again = entries(QStringLiteral("new"), 10);
        QVERIFY(writeAll(m_log, again + "t\tm\tty\tmore\n"));
        // The extra line makes 11, in place of the row's 10.
        lines = 11;
        break;
    }
    }
    QCOMPARE(log.getCountLine(), lines);
    // One change moves the generation by exactly one, whichever way the file was replaced.
    QCOMPARE(log.generation(), generation + 1);
    if (how == Rotation::Delete) {
        QVERIFY(log.isMissing());
        QVERIFY(!log.errorString().isEmpty());
    } else {
        QCOMPARE(log.errorString(), QString());
    }
    if (lines > 1) {
        log.jumpToLine(1);
        QCOMPARE(log.getMessage(1), fresh + QStringLiteral("1"));
    }
    // Nothing changed since: same generation, nothing read.
    const qint64 scanned = log.bytesScanned();
    // This holds for the deleted file too: finding it still missing is not another rotation.
    QCOMPARE(log.getCountLine(), lines);
    QCOMPARE(log.generation(), generation + 1);
    QCOMPARE(log.bytesScanned(), scanned);
}

void TestLogFile::changeSignalAfterAppend()
{
    QVERIFY(writeAll(m_log, entries(QStringLiteral("a"), 3)));
    LogFile log(m_log);
    bool inCall = false;
    bool emittedInCall = false;
    // The connection is direct, as sender and receiver live in one thread, so the lambda runs at
    // the moment of emission and inCall tells whether a LogFile call was then on the stack.
    connect(&log, &LogFile::updatedStatLogFile, this, [&] { emittedInCall = emittedInCall || inCall; });
    // A failing QVERIFY returns from the inner lambda alone, so inCall is still cleared
    // afterwards.
    const auto call = [&](auto f) {
        inCall = true;
        f();
        inCall = false;
    };
    call([&] { QVERIFY(log.openForReader()); });
    call([&] { QCOMPARE(log.getCountLine(), 3); });
    QSignalSpy spy(&log, &LogFile::updatedStatLogFile);
    for (int round = 0; round < 3; ++round) {
        // Read before the append, so a signal that arrives at any time after it counts.
        // getCountLine() picks up the new line itself, yet the signal must still come later, from
        // the event loop that QTRY_VERIFY runs.
        const int before = int(spy.count());
        QVERIFY(appendAll(m_log, entries(QStringLiteral("b"), 1)));
        call([&] { log.getCountLine(); });
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() > before, 10000);
        call([&] {
            log.jumpToLine(0);
            log.getMessage(0);
        });
    }
    QCOMPARE(log.getCountLine(), 6);
    QVERIFY(!emittedInCall);

    // After the file is replaced, the new one is watched as well.
    const QString tmp = m_home->path() + QStringLiteral("/next.log");
    QVERIFY(writeAll(tmp, entries(QStringLiteral("c"), 2)));
    QCOMPARE(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_log).constData()), 0);
    // Each try calls getCountLine(), which is what notices the replaced file.
    QTRY_VERIFY_WITH_TIMEOUT(log.getCountLine() == 2, 10000);
    QTest::qWait(150); // let the rename's notification pass
    // Taken after the wait; otherwise a late signal for the rename could pass for the one expected
    // from the append.
    const int before = int(spy.count());
    QVERIFY(appendAll(m_log, entries(QStringLiteral("d"), 1)));
    QTRY_VERIFY_WITH_TIMEOUT(spy.count() > before, 10000);
    QVERIFY(!emittedInCall);
}

void TestLogFile::filesNeverOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // The first two reasons are the system's texts for ENOENT and EISDIR; FIFO and device share
    // one text of LogFile's own.
    QTest::newRow("missing") << "missing" << "No such file or directory";
    QTest::newRow("a directory") << "dir" << "Is a directory";
    QTest::newRow("a FIFO") << "fifo" << "not a regular file";
    QTest::newRow("/dev/zero through a symlink") << "device" << "not a regular file";
}

void TestLogFile::filesNeverOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QByteArray name = QFile::encodeName(m_log);
    // The "missing" kind matches no branch and leaves the path empty. Opening a FIFO for reading
    // would block until a writer came, and reading /dev/zero would never reach an end, so a
    // mistake here shows up as a hang.
    if (kind == QLatin1String("dir"))
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    else if (kind == QLatin1String("device"))
        QCOMPARE(::symlink("/dev/zero", name.constData()), 0);

    LogFile log(m_log);
    QVERIFY(!log.openForReader());
    QCOMPARE(log.errorString(), reason);
    QCOMPARE(log.isMissing(), kind == QLatin1String("missing"));
    // Repeated counts must keep both the zero and the reason, not clear the error on a later try.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(log.getCountLine(), 0);
        QCOMPARE(log.errorString(), reason);
    }
    QCOMPARE(log.getMessage(0), QString());
    if (kind == QLatin1String("fifo")) {
        // A writer that does not wait finds no reader: the FIFO was never opened.
        const int w = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // Saved at once, since close() may overwrite errno. The log object is still alive here, so
        // a read descriptor it held would let this open succeed.
        const int err = errno;
        if (w >= 0)
            ::close(w);
        QCOMPARE(w, -1);
        QCOMPARE(err, ENXIO);
    }
    if (kind == QLatin1String("missing")) {
        // Tried again on each call: the log counts once it appears.
        QVERIFY(writeAll(m_log, entries(QStringLiteral("a"), 2)));
        QCOMPARE(log.getCountLine(), 2);
        QCOMPARE(log.errorString(), QString());
        QVERIFY(!log.isMissing());
    }
}

void TestLogFile::emptyLinesCount()
{
    // Three LFs are three lines with no content; each decodes to empty fields, with no separator
    // needed.
    QVERIFY(writeAll(m_log, "\n\n\n"));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 3);
    for (int i = 0; i < 3; ++i) {
        log.jumpToLine(i);
        QCOMPARE(log.getMessage(i), QString());
        QCOMPARE(log.getTime(i), QString());
    }
}

void TestLogFile::outOfRangeGivesEmpty()
{
    QVERIFY(writeAll(m_log, entries(QStringLiteral("a"), 2)));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 2);
    // With two lines the valid indexes are 0 and 1, so 2 is the first one past the end.
    // jumpToLine() must also accept these values.
    for (int i : {-1, 2, 1000}) {
        log.jumpToLine(i);
        QCOMPARE(log.getTime(i), QString());
        QCOMPARE(log.getNameModule(i), QString());
        QCOMPARE(log.getMessage(i), QString());
        QCOMPARE(log.getType(i), QString());
    }
    log.closeLogFile();
    QCOMPARE(log.getMessage(0), QString());
}

// Runs under QCoreApplication, so no display is needed, yet there is an event loop for the change
// signal test. The moc include has to follow because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestLogFile)
#include "tst_logfile.moc"
