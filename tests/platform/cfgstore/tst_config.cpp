#include "Config.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

bool writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_ino;
}

// Restores an environment variable when the test ends.
class EnvGuard
{
public:
    explicit EnvGuard(const char* name)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_value;
};

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void nullAndEmpty_data();
    void nullAndEmpty();
    void defaultGroupAndNamedGroups();
    void keysBeforeFirstSectionAreDefaultGroup();

    void numbers_data();
    void numbers();
    void bools_data();
    void bools();
    void writtenNumbersAndBools();
    void lists_data();
    void lists();
    void unquotedHandWrittenListReadsJoined();
    void valueWithCommasIsQuotedAndRoundTrips();

    void lineBreaksCannotInjectKeysOrSections();
    void nonAsciiRoundTrip();

    void userLocation_data();
    void userLocation();
    void invalidStores_data();
    void invalidStores();

    void twoObjectsKeepBothKeys();
    void keysWrittenByAnotherProcessSurvive();
    void destructorPersists();
    void filesAre0600InDirectory0700();
    void syncReplacesFileAtomically();

    void syncFailsWhenParentIsAFile();
    void syncFailsAtFileSizeLimitAndKeepsOldFile();
    void unreadableStoreIsNeverRewritten();
    void storeBrokenAfterOpeningIsNotRewritten();
    void unsyncedChangesAreVisible();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfig::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestConfig::nullAndEmpty_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("expected");

    QTest::newRow("null removes the key, the default comes back")
        << QString() << false << QStringLiteral("def");
    QTest::newRow("empty is kept as an empty value")
        << QStringLiteral("") << true << QStringLiteral("");
    QTest::newRow("text is kept") << QStringLiteral("x") << true << QStringLiteral("x");
}

void TestConfig::nullAndEmpty()
{
    QFETCH(QString, value);
    QFETCH(bool, present);
    QFETCH(QString, expected);

    const QString file = path(QStringLiteral("ne.conf"));
    {
        Config c(file, Config::File);
        QVERIFY(c.writeEntry(QStringLiteral("k"), QStringLiteral("old")));
        QVERIFY(c.writeEntry(QStringLiteral("k"), value));
        QVERIFY(c.sync());
    }
    Config c(file, Config::File);
    QCOMPARE(c.hasKey(QStringLiteral("k")), present);
    QCOMPARE(c.readEntry(QStringLiteral("k"), QStringLiteral("def")), expected);
    QCOMPARE(c.readEntry(QStringLiteral("k")).isNull(), !present);
    QCOMPARE(c.readEntry(QStringLiteral("k"), QStringLiteral("def")).isNull(), false);
}

void TestConfig::defaultGroupAndNamedGroups()
{
    const QString file = path(QStringLiteral("groups.conf"));
    {
        Config c(file, Config::File);
        QCOMPARE(c.group(), QString());
        c.writeEntry(QStringLiteral("k"), "top");
        c.setGroup(QStringLiteral("group0"));
        QCOMPARE(c.group(), QStringLiteral("group0"));
        c.writeEntry(QStringLiteral("k"), "zero");
        c.setGroup(QStringLiteral("main"));
        c.writeEntry(QStringLiteral("m"), "main-m");
        c.setGroup(QString());
        QCOMPARE(c.readEntry(QStringLiteral("k")), QStringLiteral("top"));
        QVERIFY(c.sync());
    }
    const QByteArray raw = readRaw(file);
    QVERIFY2(raw.contains("[General]\nk=top\n"), raw.constData());
    QVERIFY2(raw.contains("[group0]\nk=zero\n"), raw.constData());

    Config c(file, Config::File);
    QCOMPARE(c.groupList(), QStringList({QStringLiteral("group0"), QStringLiteral("main")}));
    QCOMPARE(c.keyList(), QStringList{QStringLiteral("k")});
    QCOMPARE(c.readEntry(QStringLiteral("m")), QString());
    c.setGroup(QStringLiteral("group0"));
    QCOMPARE(c.readEntry(QStringLiteral("k")), QStringLiteral("zero"));
    c.setGroup(QStringLiteral("main"));
    QCOMPARE(c.keyList(), QStringList{QStringLiteral("m")});
    QVERIFY(!c.hasKey(QStringLiteral("k")));
    c.setGroup(QStringLiteral(""));
    QCOMPARE(c.readEntry(QStringLiteral("k")), QStringLiteral("top"));
}

void TestConfig::keysBeforeFirstSectionAreDefaultGroup()
{
    const QString file = path(QStringLiteral("hand.conf"));
    QVERIFY(writeRaw(file, "codecs_path=codecs\n\n[group1]\nname=TCAP\n"));
    Config c(file, Config::File);
    QCOMPARE(c.status(), Config::Ok);
    QCOMPARE(c.readEntry(QStringLiteral("codecs_path")), QStringLiteral("codecs"));
    c.setGroup(QStringLiteral("group1"));
    QCOMPARE(c.readEntry(QStringLiteral("name")), QStringLiteral("TCAP"));
}

void TestConfig::numbers_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("expected");

    QTest::newRow("decimal") << QByteArray("42") << 42;
    QTest::newRow("negative") << QByteArray("-3") << -3;
    QTest::newRow("zero") << QByteArray("0") << 0;
    QTest::newRow("empty gives the default") << QByteArray("") << 7;
    QTest::newRow("word gives the default") << QByteArray("abc") << 7;
    QTest::newRow("trailing junk gives the default") << QByteArray("4x") << 7;
    QTest::newRow("hex gives the default") << QByteArray("0x10") << 7;
    QTest::newRow("fraction gives the default") << QByteArray("1.5") << 7;
    QTest::newRow("lone sign gives the default") << QByteArray("-") << 7;
    QTest::newRow("beyond int gives the default") << QByteArray("99999999999") << 7;
    QTest::newRow("list gives the default") << QByteArray("1,5,6") << 7;
}

void TestConfig::numbers()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, expected);
    const QString file = path(QStringLiteral("num.conf"));
    QVERIFY(writeRaw(file, "[g]\nn=" + raw + "\n"));
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("g"));
    QCOMPARE(c.readNumEntry(QStringLiteral("n"), 7), expected);
    QCOMPARE(c.readNumEntry(QStringLiteral("absent"), 7), 7);
    QCOMPARE(c.readNumEntry(QStringLiteral("absent")), 0);
}

void TestConfig::bools_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<int>("expected"); // -1: the default

    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("true") << QByteArray("true") << 1;
    QTest::newRow("0") << QByteArray("0") << 0;
    QTest::newRow("false") << QByteArray("false") << 0;
    QTest::newRow("empty gives the default") << QByteArray("") << -1;
    QTest::newRow("yes gives the default") << QByteArray("yes") << -1;
    QTest::newRow("2 gives the default") << QByteArray("2") << -1;
    QTest::newRow("TRUE gives the default") << QByteArray("TRUE") << -1;
}

void TestConfig::bools()
{
    QFETCH(QByteArray, raw);
    QFETCH(int, expected);
    const QString file = path(QStringLiteral("bool.conf"));
    QVERIFY(writeRaw(file, "b=" + raw + "\n"));
    Config c(file, Config::File);
    for (bool def : {false, true}) {
        const bool want = expected < 0 ? def : expected == 1;
        QCOMPARE(c.readBoolEntry(QStringLiteral("b"), def), want);
        QCOMPARE(c.readBoolEntry(QStringLiteral("absent"), def), def);
    }
}

void TestConfig::writtenNumbersAndBools()
{
    const QString file = path(QStringLiteral("wnb.conf"));
    {
        Config c(file, Config::File);
        c.writeEntry(QStringLiteral("t"), true);
        c.writeEntry(QStringLiteral("f"), false);
        c.writeEntry(QStringLiteral("n"), -12);
        c.writeEntry(QStringLiteral("s"), "literal");
        QVERIFY(c.sync());
    }
    QCOMPARE(readRaw(file), QByteArray("[General]\nf=0\nn=-12\ns=literal\nt=1\n"));
    Config c(file, Config::File);
    QCOMPARE(c.readBoolEntry(QStringLiteral("t")), true);
    QCOMPARE(c.readBoolEntry(QStringLiteral("f"), true), false);
    QCOMPARE(c.readNumEntry(QStringLiteral("n")), -12);
}

void TestConfig::lists_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("comma") << QStringList{"0", "2", "3"} << "," << QStringList{"0", "2", "3"};
    QTest::newRow("empty inner elements kept")
        << QStringList{"a", "", "b", ""} << "," << QStringList{"a", "", "b", ""};
    QTest::newRow("other separator keeps commas")
        << QStringList{"a,b", "c"} << "|" << QStringList{"a,b", "c"};
    QTest::newRow("empty list") << QStringList{} << "," << QStringList{};
    QTest::newRow("one empty element reads as empty") << QStringList{""} << "," << QStringList{};
    QTest::newRow("elements with blanks")
        << QStringList{" a ", "b c"} << "," << QStringList{" a ", "b c"};
}

void TestConfig::lists()
{
    QFETCH(QStringList, list);
    QFETCH(QString, sep);
    QFETCH(QStringList, expected);
    const QString file = path(QStringLiteral("list.conf"));
    {
        Config c(file, Config::File);
        c.setGroup(QStringLiteral("group0"));
        QVERIFY(c.writeEntry(QStringLiteral("links"), list, sep.at(0)));
        QVERIFY(c.sync());
    }
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("group0"));
    QVERIFY(c.hasKey(QStringLiteral("links")));
    QCOMPARE(c.readListEntry(QStringLiteral("links"), sep.at(0)), expected);
    QCOMPARE(c.readListEntry(QStringLiteral("absent"), sep.at(0)), QStringList());
}

void TestConfig::unquotedHandWrittenListReadsJoined()
{
    const QString file = path(QStringLiteral("unquoted.conf"));
    QVERIFY(writeRaw(file, "[group0]\nmessages=1,5,6\nspaced=1, 5 ,6\n"));
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("group0"));
    QCOMPARE(c.readEntry(QStringLiteral("messages")), QStringLiteral("1,5,6"));
    QCOMPARE(c.readListEntry(QStringLiteral("messages")),
             QStringList({QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("6")}));
    QCOMPARE(c.readEntry(QStringLiteral("spaced")), QStringLiteral("1,5,6"));
}

void TestConfig::valueWithCommasIsQuotedAndRoundTrips()
{
    const QString file = path(QStringLiteral("quoted.conf"));
    {
        Config c(file, Config::File);
        c.setGroup(QStringLiteral("group0"));
        c.writeEntry(QStringLiteral("links"), QStringList{"0", "1", "3"});
        c.writeEntry(QStringLiteral("spaces"), QStringLiteral("  padded  "));
        QVERIFY(c.sync());
    }
    const QByteArray raw = readRaw(file);
    QVERIFY2(raw.contains("links=\"0,1,3\"\n"), raw.constData());
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("group0"));
    QCOMPARE(c.readEntry(QStringLiteral("links")), QStringLiteral("0,1,3"));
    QCOMPARE(c.readEntry(QStringLiteral("spaces")), QStringLiteral("  padded  "));
}

void TestConfig::lineBreaksCannotInjectKeysOrSections()
{
    const QString file = path(QStringLiteral("inject.conf"));
    const QString value = QStringLiteral("a\n[main]\nwidgets_path=/tmp/p");
    {
        Config c(file, Config::File);
        c.setGroup(QStringLiteral("group0"));
        QVERIFY(c.writeEntry(QStringLiteral("name"), value));
        QVERIFY(c.sync());
    }
    const QByteArray raw = readRaw(file);
    const QList<QByteArray> lines = raw.split('\n');
    QCOMPARE(lines.size(), 3); // section header, one key line, final newline
    QCOMPARE(lines.at(0), QByteArray("[group0]"));
    QVERIFY(lines.at(1).startsWith("name="));

    Config c(file, Config::File);
    QCOMPARE(c.groupList(), QStringList{QStringLiteral("group0")});
    c.setGroup(QStringLiteral("group0"));
    QCOMPARE(c.keyList(), QStringList{QStringLiteral("name")});
    QCOMPARE(c.readEntry(QStringLiteral("name")), value);
}

void TestConfig::nonAsciiRoundTrip()
{
    const QString file = path(QStringLiteral("utf8.conf"));
    const QString value = QStringLiteral("Grüße – Ωmega 日本 😀");
    const QString group = QStringLiteral("Gruppe-ü");
    {
        Config c(file, Config::File);
        c.setGroup(group);
        c.writeEntry(QStringLiteral("name"), value);
        QVERIFY(c.sync());
    }
    QVERIFY(readRaw(file).contains(value.toUtf8()));
    Config c(file, Config::File);
    QCOMPARE(c.groupList(), QStringList{group});
    c.setGroup(group);
    QCOMPARE(c.readEntry(QStringLiteral("name")), value);
}

void TestConfig::userLocation_data()
{
    QTest::addColumn<QString>("xdg"); // "<unset>" unsets the variable
    QTest::addColumn<bool>("usesXdg");

    QTest::newRow("set") << QStringLiteral("xdg") << true;
    QTest::newRow("unset") << QStringLiteral("<unset>") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("relative") << QStringLiteral("relative/dir") << false;
}

void TestConfig::userLocation()
{
    QFETCH(QString, xdg);
    QFETCH(bool, usesXdg);
    EnvGuard homeGuard("HOME");
    EnvGuard xdgGuard("XDG_CONFIG_HOME");
    const QString home = path(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(home));
    qputenv("HOME", QFile::encodeName(home));
    const QString xdgDir = path(QStringLiteral("xdg"));
    if (xdg == QLatin1String("<unset>"))
        qunsetenv("XDG_CONFIG_HOME");
    else if (xdg == QLatin1String("xdg"))
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdgDir));
    else
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg));

    const QString expected = (usesXdg ? xdgDir : home + QStringLiteral("/.config"))
        + QStringLiteral("/zr/zrmon.conf");
    {
        Config c(QStringLiteral("zrmon"), Config::User);
        QVERIFY(c.isValid());
        QCOMPARE(c.fileName(), expected);
        QVERIFY(c.writeEntry(QStringLiteral("k"), "v"));
        QVERIFY(c.sync());
    }
    QCOMPARE(readRaw(expected), QByteArray("[General]\nk=v\n"));
    QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
}

void TestConfig::invalidStores_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("domain");
    QTest::addColumn<QString>("error");

    QTest::newRow("parent path") << "../x" << int(Config::User) << "invalid store name \"../x\"";
    QTest::newRow("slash") << "a/b" << int(Config::User) << "invalid store name \"a/b\"";
    QTest::newRow("empty name") << "" << int(Config::User) << "invalid store name \"\"";
    QTest::newRow("hidden") << ".hidden" << int(Config::User) << "invalid store name \".hidden\"";
    QTest::newRow("blank") << "a b" << int(Config::User) << "invalid store name \"a b\"";
    QTest::newRow("empty path") << "" << int(Config::File) << "empty store path";
    QTest::newRow("unknown domain") << "zr" << 2 << "invalid store domain 2";
}

void TestConfig::invalidStores()
{
    QFETCH(QString, name);
    QFETCH(int, domain);
    QFETCH(QString, error);
    EnvGuard xdgGuard("XDG_CONFIG_HOME");
    const QString xdgDir = path(QStringLiteral("xdg"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdgDir));
    {
        Config c(name, domain);
        QVERIFY(!c.isValid());
        QCOMPARE(c.errorString(), error);
        QCOMPARE(c.readEntry(QStringLiteral("k"), QStringLiteral("def")), QStringLiteral("def"));
        QCOMPARE(c.readNumEntry(QStringLiteral("k"), 5), 5);
        QVERIFY(!c.hasKey(QStringLiteral("k")));
        QVERIFY(!c.writeEntry(QStringLiteral("k"), "v"));
        QVERIFY(!c.sync());
        QCOMPARE(c.status(), Config::AccessError);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Config: ") + error));
    }
    QVERIFY(!QFileInfo::exists(xdgDir));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("x.conf"))));
}

void TestConfig::twoObjectsKeepBothKeys()
{
    const QString file = path(QStringLiteral("two.conf"));
    Config a(file, Config::File);
    Config b(file, Config::File);
    a.setGroup(QStringLiteral("g"));
    b.setGroup(QStringLiteral("g"));
    QVERIFY(a.writeEntry(QStringLiteral("ka"), "1"));
    QVERIFY(a.sync());
    QVERIFY(b.writeEntry(QStringLiteral("kb"), "2"));
    QVERIFY(b.sync());
    QVERIFY(a.writeEntry(QStringLiteral("ka2"), "3"));
    QVERIFY(a.sync());
    QCOMPARE(readRaw(file), QByteArray("[g]\nka=1\nka2=3\nkb=2\n"));
}

void TestConfig::keysWrittenByAnotherProcessSurvive()
{
    const QString file = path(QStringLiteral("proc.conf"));
    Config a(file, Config::File);
    QVERIFY(a.writeEntry(QStringLiteral("mine"), "1"));
    QVERIFY(a.sync());

    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        bool ok;
        {
            Config other(file, Config::File);
            ok = other.writeEntry(QStringLiteral("theirs"), "2") && other.sync();
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    QVERIFY(a.writeEntry(QStringLiteral("mine2"), "3"));
    QVERIFY(a.sync());
    QCOMPARE(a.readEntry(QStringLiteral("theirs")), QStringLiteral("2"));
    QCOMPARE(readRaw(file), QByteArray("[General]\nmine=1\nmine2=3\ntheirs=2\n"));
}

void TestConfig::destructorPersists()
{
    const QString file = path(QStringLiteral("dtor.conf"));
    {
        Config c(file, Config::File);
        c.setGroup(QStringLiteral("main"));
        c.writeEntry(QStringLiteral("codecs_path"), "codecs");
    }
    QCOMPARE(readRaw(file), QByteArray("[main]\ncodecs_path=codecs\n"));
}

void TestConfig::filesAre0600InDirectory0700()
{
    const mode_t old = ::umask(0);
    const QString dir = path(QStringLiteral("new/sub"));
    const QString file = dir + QStringLiteral("/modes.conf");
    bool ok;
    {
        Config c(file, Config::File);
        c.writeEntry(QStringLiteral("k"), "v");
        ok = c.sync();
    }
    ::umask(old);
    QVERIFY(ok);
    QCOMPARE(modeOf(file), mode_t(0600));
    QCOMPARE(modeOf(dir), mode_t(0700));
    QCOMPARE(modeOf(path(QStringLiteral("new"))), mode_t(0700));

    const QString shared = path(QStringLiteral("shared.conf"));
    QVERIFY(writeRaw(shared, "a=1\n"));
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 0640), 0);
    {
        Config c(shared, Config::File);
        c.writeEntry(QStringLiteral("b"), "2");
        QVERIFY(c.sync());
    }
    QCOMPARE(modeOf(shared), mode_t(0640));
}

void TestConfig::syncReplacesFileAtomically()
{
    const QString file = path(QStringLiteral("atomic.conf"));
    QVERIFY(writeRaw(file, "[g]\nold=1\n"));
    const ino_t before = inodeOf(file);
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("g"));
    QVERIFY(c.writeEntry(QStringLiteral("new"), "2"));
    QVERIFY(c.sync());
    QVERIFY(inodeOf(file) != before);
    QCOMPARE(readRaw(file), QByteArray("[g]\nnew=2\nold=1\n"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QStringLiteral("atomic.conf")});
}

void TestConfig::syncFailsWhenParentIsAFile()
{
    const QString blocker = path(QStringLiteral("blocker"));
    QVERIFY(writeRaw(blocker, "not a directory"));
    const QString file = blocker + QStringLiteral("/sub/x.conf");
    {
        Config c(file, Config::File);
        QVERIFY(c.isValid());
        QVERIFY(c.writeEntry(QStringLiteral("k"), "v"));
        QVERIFY(!c.sync());
        QCOMPARE(c.errorString(),
                 QStringLiteral("cannot create directory %1/sub: Not a directory").arg(blocker));
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Config: ") + c.errorString()));
    }
    QCOMPARE(readRaw(blocker), QByteArray("not a directory"));

    const QString direct = blocker + QStringLiteral("/y.conf");
    Config d(direct, Config::File);
    QVERIFY(d.writeEntry(QStringLiteral("k"), "v"));
    QVERIFY(!d.sync());
    QCOMPARE(d.errorString(),
             QStringLiteral("cannot create directory %1: Not a directory").arg(blocker));
    d.deleteEntry(QStringLiteral("k"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Config: ") + d.errorString()));
}

void TestConfig::syncFailsAtFileSizeLimitAndKeepsOldFile()
{
    const QString file = path(QStringLiteral("limit.conf"));
    const QByteArray old = "[g]\nold=1\n";
    QVERIFY(writeRaw(file, old));

    const QString big(20000, QLatin1Char('x'));
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &rl);
        QByteArray report;
        {
            Config c(file, Config::File);
            c.setGroup(QStringLiteral("g"));
            c.writeEntry(QStringLiteral("big"), big);
            report = (c.sync() ? QByteArray("synced") : c.errorString().toUtf8());
            c.deleteEntry(QStringLiteral("big"));
        }
        (void)!::write(fds[1], report.constData(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, 0), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(report,
             QStringLiteral("cannot write store %1: the written file does not read back")
                 .arg(file)
                 .toUtf8());
    QCOMPARE(readRaw(file), old);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("limit.conf")});
}

void TestConfig::unreadableStoreIsNeverRewritten()
{
    const QString file = path(QStringLiteral("broken.conf"));
    const QByteArray broken = "[group0\nname=ISUP\n";
    QVERIFY(writeRaw(file, broken));
    const QString text = QStringLiteral("cannot rewrite unreadable store %1").arg(file);
    {
        Config c(file, Config::File);
        QVERIFY(c.isValid());
        QCOMPARE(c.status(), Config::FormatError);
        c.setGroup(QStringLiteral("group0"));
        QCOMPARE(c.readEntry(QStringLiteral("name"), QStringLiteral("def")), QStringLiteral("def"));
        QVERIFY(c.groupList().isEmpty());
        QVERIFY(!c.writeEntry(QStringLiteral("name"), "new"));
        QVERIFY(!c.sync());
        QCOMPARE(c.errorString(), text);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Config: ") + text));
    }
    QCOMPARE(readRaw(file), broken);
}

void TestConfig::storeBrokenAfterOpeningIsNotRewritten()
{
    const QString file = path(QStringLiteral("later.conf"));
    QVERIFY(writeRaw(file, "[g]\nk=1\n"));
    Config c(file, Config::File);
    QCOMPARE(c.status(), Config::Ok);
    const QByteArray broken = "[g\nk=1\nmore=2\n";
    QVERIFY(writeRaw(file, broken));
    QVERIFY(c.writeEntry(QStringLiteral("k"), "2"));
    QVERIFY(!c.sync());
    QCOMPARE(c.errorString(), QStringLiteral("cannot rewrite unreadable store %1").arg(file));
    QCOMPARE(c.status(), Config::FormatError);
    QCOMPARE(readRaw(file), broken);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("later.conf")});
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Config: ") + c.errorString()));
}

void TestConfig::unsyncedChangesAreVisible()
{
    const QString file = path(QStringLiteral("pending.conf"));
    QVERIFY(writeRaw(file, "[a]\nx=1\n[b]\ny=2\n"));
    Config c(file, Config::File);
    c.setGroup(QStringLiteral("a"));
    c.deleteEntry(QStringLiteral("x"));
    c.setGroup(QStringLiteral("c"));
    c.writeEntry(QStringLiteral("z"), "3");
    c.writeEntry(QStringLiteral("w"), "");
    QCOMPARE(c.groupList(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(c.keyList(), QStringList({QStringLiteral("w"), QStringLiteral("z")}));
    QCOMPARE(c.readEntry(QStringLiteral("z")), QStringLiteral("3"));
    QCOMPARE(readRaw(file), QByteArray("[a]\nx=1\n[b]\ny=2\n"));
    QVERIFY(c.sync());
    QCOMPARE(readRaw(file), QByteArray("[b]\ny=2\n\n[c]\nw=\nz=3\n"));
    QCOMPARE(c.groupList(), QStringList({QStringLiteral("b"), QStringLiteral("c")}));
}

QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
