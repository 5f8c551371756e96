// The event-log format through encodeEntry/decodeEntry and through real files, the
// writer's files, modes and failures, and zrlogappend as a process.

#include "FileSizeLimit.h"
#include "LogFile.h"
#include "ZrLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <time.h>

namespace {

// Stamp and StampText are the same moment in two forms and must be changed together.
const QDateTime Stamp(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
const QByteArray StampText = "2026-03-04T05:06:07Z";
constexpr qsizetype PrefixBytes = 20 + 3; // time and the three TABs

// A file that cannot be opened reads as empty, which the exit code test uses: no log at all counts
// as zero lines.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Does not create parent directories, so tests that write m_log directly call mkpath() first.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Gives 0 when stat() fails, which matches none of the expected modes. The mask keeps the setuid,
// setgid and sticky bits, so an unexpected one of those fails the comparison too.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

} // namespace

// Pure format tests call encodeEntry() and decodeEntry() directly; the others go through a real
// file under a temporary directory that init() makes afresh for each row. LogFile serves as the
// reader, so most rows check the text and the file path together.
class TestZrLog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void encodeDecode_data();
    void encodeDecode();
    void messageCutAtCharacterBoundary_data();
    void messageCutAtCharacterBoundary();
    void readingRules_data();
    void readingRules();
    void timesShownLocal_data();
    void timesShownLocal();

    void defaultPathRules();
    void appendCreatesPrivateFiles();
    void appendFailsUnderAFile();
    void fragmentDoesNotSwallowNextEntry();
    void zrlogappendExitCodes_data();
    void zrlogappendExitCodes();
    void concurrentWritersNeverInterleave();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_log;
};

void TestZrLog::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Neither state nor zr exists yet. append() has to create both, and a test can block it by
    // putting a plain file at state.
    m_log = m_home->path() + QStringLiteral("/state/zr/events.log");
    qputenv("ZR_EVENT_LOG", QFile::encodeName(m_log));
}

void TestZrLog::cleanup()
{
    qunsetenv("ZR_EVENT_LOG");
    m_home.reset();
}

void TestZrLog::encodeDecode_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    // Expected bytes are spelled out rather than derived, so an error made alike in encoding and
    // decoding still shows.
    QTest::addColumn<QByteArray>("fields"); // the line after the time, LF included
    QTest::addColumn<QString>("decodedModule");
    QTest::addColumn<QString>("decodedMessage");

    QTest::newRow("plain") << "demo" << "event" << "hello" << QByteArray("demo\tevent\thello\n") << "demo" << "hello";
    // The module holds a backslash and a t, not a TAB. The backslash is doubled in the file, so
    // decoding gives the two characters back instead of turning them into a TAB.
    QTest::newRow("each escape") << "m\\t" << "e\tr" << "a\\b\tc\nd\re"
                                 << QByteArray("m\\\\t\te\\tr\ta\\\\b\\tc\\nd\\re\n") << "m\\t" << "a\\b\tc\nd\re";
    // The literals are split because a hex escape runs on through following hex digits: "\x01"
    // directly before "emo" would take in the e. The length 9 is needed as the text holds a NUL.
    QTest::newRow("other controls and DEL dropped") << "d\x01" "emo" << "event" << QString::fromLatin1("a\x01" "b\x7f" "c\x1b" "d\x00" "e", 9)
                                                    << QByteArray("demo\tevent\tabcde\n") << "demo" << "abcde";
    // The last character lies outside the BMP: two UTF-16 units in the QString, four bytes in the
    // file.
    QTest::newRow("non-ASCII") << QString::fromUtf8("mödul") << "event" << QString::fromUtf8("Grüße ✓ \xF0\x9D\x84\x9E")
                               << QByteArray("m\xC3\xB6" "dul\tevent\tGr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9D\x84\x9E\n")
                               << QString::fromUtf8("mödul") << QString::fromUtf8("Grüße ✓ \xF0\x9D\x84\x9E");
    QTest::newRow("empty fields") << "" << "" << "" << QByteArray("\t\t\n") << "" << "";
    // Its LF and TABs come out as two-character escapes, so the line keeps exactly three real TABs
    // and one LF, and decoding still returns the text in full.
    const QString forged = QStringLiteral("\n2026-01-01T00:00:00Z\tadmin\terror\tforged");
    QTest::newRow("a message cannot forge an entry")
        << "demo" << "event" << forged << QByteArray("demo\tevent\t\\n2026-01-01T00:00:00Z\\tadmin\\terror\\tforged\n")
        << "demo" << forged;
    const QString longModule = QString(64, QLatin1Char('m')) + QStringLiteral("XYZ");
    QTest::newRow("module cut to 64 characters") << longModule << "event" << "x"
                                                  << QByteArray(64, 'm') + "\tevent\tx\n" << QString(64, QLatin1Char('m')) << "x";
    // The limit counts characters before escaping: 70 TABs are cut to 64, which take 128 bytes in
    // the file.
    const QString escapes(70, QLatin1Char('\t'));
    QTest::newRow("module of escapes cut to 64 characters")
        << escapes << "event" << "x" << QByteArray("\\t").repeated(64) + "\tevent\tx\n" << QString(64, QLatin1Char('\t')) << "x";
}

void TestZrLog::encodeDecode()
{
    QFETCH(QString, module);
    QFETCH(QString, type);
    QFETCH(QString, message);
    QFETCH(QByteArray, fields);
    QFETCH(QString, decodedModule);
    QFETCH(QString, decodedMessage);

    const QByteArray line = ZrLog::encodeEntry(Stamp, module, type, message);
    // The time, one TAB and the row's fields must make up the whole line, byte for byte.
    QCOMPARE(line, StampText + '\t' + fields);
    QCOMPARE(line.count('\n'), 1);

    // decodeEntry() takes a line without its LF, so that is chopped off. The view points into
    // line, which outlives the call.
    const ZrLog::Entry e = ZrLog::decodeEntry(QByteArrayView(line).chopped(1));
    QCOMPARE(e.time, QString::fromLatin1(StampText));
    QCOMPARE(e.module, decodedModule);
    QCOMPARE(e.message, decodedMessage);

    // The same through a real file and the reader.
    QDir().mkpath(QFileInfo(m_log).path());
    QVERIFY(writeAll(m_log, line));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 1);
    log.jumpToLine(0);
    QCOMPARE(log.getNameModule(0), decodedModule);
    QCOMPARE(log.getMessage(0), decodedMessage);
    // LogFile shows local time, so this equality needs the test to run under TZ=UTC.
    QCOMPARE(log.getTime(0), QStringLiteral("2026-03-04 05:06:07"));
}

void TestZrLog::messageCutAtCharacterBoundary_data()
{
    QTest::addColumn<QString>("unit"); // repeated past the cap
    QTest::newRow("ASCII") << "a";
    QTest::newRow("two-byte characters") << QString::fromUtf8("é");
    QTest::newRow("three-byte characters") << QString::fromUtf8("€");
    QTest::newRow("four-byte characters") << QString::fromUtf8("\xF0\x9D\x84\x9E");
    // A backslash takes two bytes once escaped, so the cut has to fall between pairs, although
    // each byte is ASCII.
    QTest::newRow("escapes stay whole") << "\\";
    QTest::newRow("mixed widths") << QString::fromUtf8("a€\n\xF0\x9D\x84\x9E");
}

void TestZrLog::messageCutAtCharacterBoundary()
{
    QFETCH(QString, unit);
    // The leading x shifts the wider characters by one byte, so where they fall against the limit
    // does not depend on the fixed fields alone.
    const QString message = QStringLiteral("x") + unit.repeated(5000);
    const QByteArray line = ZrLog::encodeEntry(Stamp, QStringLiteral("mod"), QStringLiteral("event"), message);
    QVERIFY(line.size() <= ZrLog::MaxEntryBytes);
    // These are the three UTF-8 bytes of U+2026, which marks a cut message, followed by the LF.
    // The LF and the mark both count towards MaxEntryBytes.
    QVERIFY(line.endsWith("\xE2\x80\xA6\n"));
    const ZrLog::Entry e = ZrLog::decodeEntry(QByteArrayView(line).chopped(1));
    // A multi-byte character cut in the middle would decode to U+FFFD.
    QVERIFY(!e.message.contains(QChar::ReplacementCharacter));
    QVERIFY(e.message.endsWith(QChar(0x2026)));
    const QString kept = e.message.chopped(1);
    // What is left must be an exact start of the message. In the mixed row, half of an escaped LF
    // would leave a backslash where the message has the LF itself.
    QVERIFY(message.startsWith(kept));
    // As much as fits: one more character would not.
    const qsizetype next = message.at(kept.size()).isHighSurrogate() ? 2 : 1;
    const QByteArray longer = ZrLog::encodeEntry(Stamp, QStringLiteral("mod"), QStringLiteral("event"),
                                                 message.left(kept.size() + next));
    // The 3 stands for the mark's bytes: the kept text, one more character and the mark together
    // must exceed the limit, which shows that the cut did not come too early.
    QVERIFY2(longer.size() + 3 > ZrLog::MaxEntryBytes, QByteArray::number(line.size()).constData());
}

void TestZrLog::readingRules_data()
{
    QTest::addColumn<QByteArray>("line"); // without its LF
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");

    // Escapes are decoded even when the line has no fields.
    QTest::newRow("no TABs: whole line is the message") << QByteArray("just a\\ttext") << "" << "" << "" << "just a\ttext";
    // With fewer than three TABs there is no entry to split, so those present stay in the message
    // as text.
    QTest::newRow("two TABs: still the message") << QByteArray("a\tb\tc") << "" << "" << "" << "a\tb\tc";
    // Only the first three TABs separate fields. encodeEntry() never writes a raw TAB in a
    // message, but other writers may.
    QTest::newRow("extra TABs belong to the message")
        << QByteArray("t\tm\tty\tmsg\twith\ttabs") << "t" << "m" << "ty" << "msg\twith\ttabs";
    // Covers a backslash before an unknown letter and one at the very end with nothing after it;
    // both stay as written.
    QTest::newRow("unknown escape stays") << QByteArray("t\tm\tty\ta\\qb\\") << "t" << "m" << "ty" << "a\\qb\\";
    // Each invalid byte gives one U+FFFD. The a stands in its own literal, as it would otherwise
    // be read as a hex digit of \xfe.
    QTest::newRow("invalid UTF-8") << QByteArray("t\tm\tty\t\xff\xfe" "a") << "t" << "m" << "ty"
                                   << QString(QChar::ReplacementCharacter).repeated(2) + QStringLiteral("a");
    // The length 10 is 7 bytes of fields plus a, NUL and b; without it the array would stop at the
    // NUL.
    QTest::newRow("NUL bytes kept") << QByteArray("t\tm\tty\ta\0b", 10) << "t" << "m" << "ty" << QString::fromLatin1("a\0b", 3);
    QTest::newRow("CRLF: CR dropped") << QByteArray("t\tm\tty\tmsg\r") << "t" << "m" << "ty" << "msg";
    QTest::newRow("only the last CR dropped") << QByteArray("t\tm\tty\tmsg\r\r") << "t" << "m" << "ty" << "msg\r";
    QTest::newRow("empty line") << QByteArray("") << "" << "" << "" << "";
    const QByteArray mib = QByteArray("t\tm\tty\t") + QByteArray(1024 * 1024, 'x');
    // The limit covers the whole line, so the 7 bytes of "t", "m", "ty" and their TABs come off
    // the message.
    QTest::newRow("1 MiB line: first 64 KiB") << mib << "t" << "m" << "ty"
                                             << QString(ZrLog::MaxDecodedLineBytes - 7, QLatin1Char('x'));
}

void TestZrLog::readingRules()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, time);
    QFETCH(QString, module);
    QFETCH(QString, type);
    QFETCH(QString, message);

    const ZrLog::Entry e = ZrLog::decodeEntry(line);
    QCOMPARE(e.time, time);
    QCOMPARE(e.module, module);
    QCOMPARE(e.type, type);
    QCOMPARE(e.message, message);

    // Through a file: the line, a second one, and a partial third not yet counted.
    QDir().mkpath(QFileInfo(m_log).path());
    // The second line checks that reading resumes after the real LF. In the 1 MiB row the message
    // is cut for decoding, but the line still ends where the file says.
    QVERIFY(writeAll(m_log, line + "\nt\tm\tty\tsecond\npartial"));
    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 2);
    log.jumpToLine(0);
    // A first field such as "t" is no valid time, so the reader shows it as written.
    QCOMPARE(log.getTime(0), time);
    QCOMPARE(log.getNameModule(0), module);
    QCOMPARE(log.getType(0), type);
    QCOMPARE(log.getMessage(0), message);
    QCOMPARE(log.getMessage(1), QStringLiteral("second"));
    QCOMPARE(log.getMessage(2), QString());
}

void TestZrLog::timesShownLocal_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QString>("shown");

    QTest::newRow("UTC") << QByteArray("UTC") << QByteArray("2026-07-01T12:00:00Z") << "2026-07-01 12:00:00";
    // Summer time adds two hours, 12:00 to 14:00. The winter row adds one, which carries 23:30 on
    // 31 December into the next year.
    QTest::newRow("Berlin summer") << QByteArray("Europe/Berlin") << QByteArray("2026-07-01T12:00:00Z") << "2026-07-01 14:00:00";
    QTest::newRow("Berlin winter, day changes") << QByteArray("Europe/Berlin") << QByteArray("2026-12-31T23:30:00Z")
                                                << "2027-01-01 00:30:00";
    QTest::newRow("not a time") << QByteArray("Europe/Berlin") << QByteArray("yesterday") << "yesterday";
    // This has the right shape but is no real date, so a check of the shape alone would not be
    // enough. The next row is 20 bytes long like a real time and differs just in its last
    // character.
    QTest::newRow("month 13") << QByteArray("UTC") << QByteArray("2026-13-01T00:00:00Z") << "2026-13-01T00:00:00Z";
    QTest::newRow("no Z") << QByteArray("UTC") << QByteArray("2026-07-01T12:00:00+") << "2026-07-01T12:00:00+";
}

void TestZrLog::timesShownLocal()
{
    QFETCH(QByteArray, tz);
    QFETCH(QByteArray, written);
    QFETCH(QString, shown);

    const QByteArray oldTz = qgetenv("TZ");
    // Set before the LogFile is built, and tzset() makes the C library read the variable again, so
    // the conversion takes place in the row's zone.
    qputenv("TZ", tz);
    ::tzset();
    QDir().mkpath(QFileInfo(m_log).path());
    QVERIFY(writeAll(m_log, written + "\tm\tevent\tmsg\n"));
    {
        // The inner block ends the reader's life before the old zone is put back.
        LogFile log(m_log);
        QVERIFY(log.openForReader());
        QCOMPARE(log.getCountLine(), 1);
        QCOMPARE(log.getTime(0), shown);
    }
    qputenv("TZ", oldTz);
    ::tzset();
}

void TestZrLog::defaultPathRules()
{
    const QString home = m_home->path();
    qunsetenv("ZR_EVENT_LOG");
    // With ZR_EVENT_LOG unset, an absolute XDG_STATE_HOME comes next. A relative or empty one is
    // passed over in favour of ~/.local/state.
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/st")));
    QCOMPARE(ZrLog::defaultPath(), home + QStringLiteral("/st/zr/events.log"));
    qputenv("XDG_STATE_HOME", "relative/state");
    QCOMPARE(ZrLog::defaultPath(), QDir::homePath() + QStringLiteral("/.local/state/zr/events.log"));
    qputenv("XDG_STATE_HOME", "");
    QCOMPARE(ZrLog::defaultPath(), QDir::homePath() + QStringLiteral("/.local/state/zr/events.log"));
    qputenv("XDG_STATE_HOME", QFile::encodeName(home + QStringLiteral("/st")));
    qputenv("ZR_EVENT_LOG", "relative.log");
    // Has to be set up before the call, and the test fails if the warning never comes. As it comes
    // once per process, another test that set a relative ZR_EVENT_LOG earlier would use it up.
    QTest::ignoreMessage(QtWarningMsg, "ZR_EVENT_LOG is not an absolute path, ignored: relative.log");
    QCOMPARE(ZrLog::defaultPath(), home + QStringLiteral("/st/zr/events.log"));
    // One warning per process.
    QCOMPARE(ZrLog::defaultPath(), home + QStringLiteral("/st/zr/events.log"));
    // An absolute ZR_EVENT_LOG wins even though XDG_STATE_HOME is still set.
    qputenv("ZR_EVENT_LOG", QFile::encodeName(m_log));
    QCOMPARE(ZrLog::defaultPath(), m_log);
}

void TestZrLog::appendCreatesPrivateFiles()
{
    QString error;
    QVERIFY2(ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("one"), &error), qPrintable(error));
    // The error pointer may be left out. By now the directories and the file exist, so this covers
    // the plain append as well.
    QVERIFY(ZrLog::append(QStringLiteral("demo"), QStringLiteral("error"), QStringLiteral("two")));
    QCOMPARE(modeOf(m_log), mode_t(0600));
    QCOMPARE(modeOf(QFileInfo(m_log).path()), mode_t(0700));
    // The outer directory was created by append() too, so it must be as private as the inner one.
    QCOMPARE(modeOf(m_home->path() + QStringLiteral("/state")), mode_t(0700));
    const QList<QByteArray> lines = readAll(m_log).split('\n');
    // Two entries, each ending in LF, split into three pieces, the last empty.
    QCOMPARE(lines.size(), 3);
    // append() stamps the current time, so the shape is checked rather than a value.
    static const QRegularExpression shape(QStringLiteral("\\A\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\tdemo\tevent\tone\\z"));
    QVERIFY2(shape.match(QString::fromUtf8(lines[0])).hasMatch(), lines[0].constData());
    QVERIFY(lines[1].endsWith("\tdemo\terror\ttwo"));
    QVERIFY(lines[2].isEmpty());
}

void TestZrLog::appendFailsUnderAFile()
{
    const QString blocker = m_home->path() + QStringLiteral("/state");
    QVERIFY(writeAll(blocker, "a file"));
    QString error;
    QVERIFY(!ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("x"), &error));
    // The message names the log, then the directory that could not be made, then the system's
    // reason: mkdir() below a plain file fails with ENOTDIR.
    QCOMPARE(error, QStringLiteral("%1: cannot create directory %2/zr: Not a directory").arg(m_log, blocker));
    QVERIFY(!ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("x")));
}

void TestZrLog::fragmentDoesNotSwallowNextEntry()
{
    QVERIFY(ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("first")));
    const qint64 before = QFileInfo(m_log).size();
    QString error;
    {
        // Leaves room for 10 more bytes, so the write stops inside the entry. The limit lasts for
        // this block, as the later append has to succeed.
        FileSizeLimit limit(rlim_t(before + 10));
        QVERIFY(!ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("cut short"), &error));
    }
    // The clock may have moved on since the failed append, but a time always takes 20 bytes, so
    // the size still matches: 23 + 4 + 5 + 9 + 1 = 42, hence "10 of 42 bytes".
    const QByteArray cut = ZrLog::encodeEntry(QDateTime::currentDateTimeUtc(), QStringLiteral("demo"),
                                              QStringLiteral("event"), QStringLiteral("cut short"));
    QCOMPARE(error, QStringLiteral("%1: short write (10 of %2 bytes)").arg(m_log).arg(cut.size()));
    QCOMPARE(QFileInfo(m_log).size(), before + 10);
    {
        // The file already stands at the limit, so not one byte fits and the system's error is
        // reported instead of a short write. The fragment must stay as it was.
        FileSizeLimit limit(rlim_t(before + 10));
        QVERIFY(!ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("no room"), &error));
        QCOMPARE(error, m_log + QStringLiteral(": File too large"));
    }
    // The file ends in a fragment with no LF, so this append must first end that line. Without
    // that, "next" would be glued to the fragment and the count below would be 2.
    QVERIFY(ZrLog::append(QStringLiteral("demo"), QStringLiteral("event"), QStringLiteral("next")));

    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), 3);
    QCOMPARE(log.getMessage(0), QStringLiteral("first"));
    // The first 10 bytes are the date, with no TAB among them, so the fragment reads back as a
    // message without fields.
    QCOMPARE(log.getMessage(1), QString::fromLatin1(cut.left(10)));
    QCOMPARE(log.getMessage(2), QStringLiteral("next"));
    QCOMPARE(log.getNameModule(2), QStringLiteral("demo"));
}

void TestZrLog::zrlogappendExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("blockDirectory");
    QTest::addColumn<int>("exitCode");
    // An empty value means that stderr must stay empty; otherwise the text is compared as a
    // prefix. A %1 stands for the log's path, which is not known until init() has run.
    QTest::addColumn<QString>("stderrStart");
    QTest::addColumn<int>("lines");

    const QString usage = QStringLiteral("usage: zrlogappend [--repeat N] MODULE TYPE MESSAGE");
    QTest::newRow("no arguments") << QStringList() << false << 2 << usage << 0;
    QTest::newRow("two arguments") << QStringList{"m", "t"} << false << 2 << usage << 0;
    QTest::newRow("four arguments") << QStringList{"m", "t", "x", "y"} << false << 2 << usage << 0;
    QTest::newRow("--repeat alone") << QStringList{"--repeat"} << false << 2 << usage << 0;
    QTest::newRow("--repeat 0") << QStringList{"--repeat", "0", "m", "t", "x"} << false << 2 << usage << 0;
    QTest::newRow("--repeat not a number") << QStringList{"--repeat", "x", "m", "t", "x"} << false << 2 << usage << 0;
    QTest::newRow("one entry") << QStringList{"m", "t", "x"} << false << 0 << "" << 1;
    QTest::newRow("--repeat 3") << QStringList{"--repeat", "3", "m", "t", "x"} << false << 0 << "" << 3;
    QTest::newRow("parent is a file") << QStringList{"m", "t", "x"} << true << 1
                                      << "zrlogappend: %1: cannot create directory" << 0;
}

void TestZrLog::zrlogappendExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(bool, blockDirectory);
    QFETCH(int, exitCode);
    QFETCH(QString, stderrStart);
    QFETCH(int, lines);

    if (blockDirectory)
        QVERIFY(writeAll(m_home->path() + QStringLiteral("/state"), "a file"));
    QProcess p;
    // The child inherits this process's environment, so ZR_EVENT_LOG leads it to m_log.
    p.start(QStringLiteral(ZRLOGAPPEND), args);
    QVERIFY(p.waitForFinished(10000));
    // Checked first, because exitCode() means nothing for a process that crashed.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (stderrStart.isEmpty())
        QCOMPARE(err, QString());
    else
        QVERIFY2(err.startsWith(stderrStart.contains(QLatin1String("%1")) ? stderrStart.arg(m_log) : stderrStart),
                 qPrintable(err));
    const QByteArray written = readAll(m_log);
    // Also checks that calls refused with a usage error wrote nothing, since a log that was never
    // created reads as empty.
    QCOMPARE(written.count('\n'), lines);
    // With --repeat, each message gets a space and its number from 1, which the test with several
    // writers uses to check order.
    if (lines == 3)
        QVERIFY(written.contains("\tm\tt\tx 1\n") && written.contains("\tm\tt\tx 2\n") && written.endsWith("\tm\tt\tx 3\n"));
}

void TestZrLog::concurrentWritersNeverInterleave()
{
    constexpr int Writers = 8;
    constexpr int Repeat = 200;
    // Up to the cap: the longest entry, with " 200", is just under 4096 bytes.
    const auto base = [](int k) { return QStringLiteral("w%1:").arg(k) + QString(k * 575, QChar(u'a' + k)); };
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> procs;
    // Starts them all before waiting for any, so that their runs overlap.
    for (int k = 0; k < Writers; ++k) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(ZRLOGAPPEND), {QStringLiteral("--repeat"), QString::number(Repeat),
                                                QStringLiteral("wr"), QStringLiteral("event"), base(k)});
        procs.push_back(std::move(p));
    }
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
    }
    // The longest entry is 23 bytes of time and TABs, 7 of module and type, 4028 of base, 4 of "
    // 200" and the LF: 4063. At the cap or beyond, messages could be cut and the comparison below
    // would fail for that reason instead.
    QVERIFY(ZrLog::encodeEntry(Stamp, QStringLiteral("wr"), QStringLiteral("event"), base(Writers - 1) + " 200").size()
            < ZrLog::MaxEntryBytes);

    LogFile log(m_log);
    QVERIFY(log.openForReader());
    QCOMPARE(log.getCountLine(), Writers * Repeat);
    // next[k] is the number expected from writer k. Writers may mix in any order, but each one's
    // own entries must appear in sequence.
    QList<int> next(Writers, 1);
    for (int i = 0; i < Writers * Repeat; ++i) {
        log.jumpToLine(i);
        QCOMPARE(log.getNameModule(i), QStringLiteral("wr"));
        const QString msg = log.getMessage(i);
        // Takes the digits between w and the colon, so "w3:ddd" gives 3. Text that is no number
        // gives 0 and then fails the full comparison.
        const int k = msg.mid(1, msg.indexOf(QLatin1Char(':')) - 1).toInt();
        QVERIFY2(k >= 0 && k < Writers, qPrintable(msg.left(20)));
        // The whole message is compared, so a torn, mixed, lost or repeated entry shows up at the
        // line where it happens.
        QCOMPARE(msg, base(k) + QLatin1Char(' ') + QString::number(next[k]));
        ++next[k];
    }
    // Every writer must end at 201, so a surplus from one cannot hide a loss from another.
    QCOMPARE(next, QList<int>(Writers, Repeat + 1));
}

QTEST_GUILESS_MAIN(TestZrLog)
#include "tst_zrlog.moc"
