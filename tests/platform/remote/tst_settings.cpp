// Remote::Settings: the per-program INI file and its entry helpers.

#include "remotetestenv.h"

#include <Settings.h>

#include <QtTest>

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void livesInXdgConfigHome();
    void nestedGroupsRoundTrip();
    void missingKeyGivesDefault();
    void numbers_data();
    void numbers();
    void absoluteKeysIgnoreTheOpenGroup();
    void unwritableFileMakesWriteEntryFalse();

private:
    std::unique_ptr<RemoteTestEnv> m_env;
};

void TestSettings::init()
{
    m_env = std::make_unique<RemoteTestEnv>();
}

void TestSettings::cleanup()
{
    m_env.reset();
}

void TestSettings::livesInXdgConfigHome()
{
    Remote::Settings s(QStringLiteral("zrrc"));
    QCOMPARE(s.fileName(), m_env->configDir() + QStringLiteral("/zr/zrrc.conf"));
    QCOMPARE(s.format(), QSettings::IniFormat);
    QVERIFY(s.writeEntry(QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(QFile::exists(s.fileName()));
}

void TestSettings::nestedGroupsRoundTrip()
{
    {
        Remote::Settings s(QStringLiteral("app"));
        s.beginGroup(QStringLiteral("/app//Geometry"));
        QVERIFY(s.writeEntry(QStringLiteral("width"), 640));
        s.beginGroup(QStringLiteral("/inner"));
        QVERIFY(s.writeEntry(QStringLiteral("name"), QStringLiteral("a b")));
        s.endGroup();
        s.endGroup();
    }
    Remote::Settings s(QStringLiteral("app"));
    QCOMPARE(s.readNumEntry(QStringLiteral("app/Geometry/width")), 640);
    s.beginGroup(QStringLiteral("app/Geometry/inner"));
    QCOMPARE(s.readEntry(QStringLiteral("name")), QStringLiteral("a b"));
    s.endGroup();
}

void TestSettings::missingKeyGivesDefault()
{
    Remote::Settings s(QStringLiteral("app"));
    QCOMPARE(s.readEntry(QStringLiteral("nothing"), QStringLiteral("def")), QStringLiteral("def"));
    QVERIFY(s.readEntry(QStringLiteral("nothing")).isNull());
    bool ok = true;
    QCOMPARE(s.readNumEntry(QStringLiteral("nothing"), 7, &ok), 7);
    QCOMPARE(ok, false);
}

void TestSettings::numbers_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("ok");
    QTest::newRow("decimal") << "4411" << 4411 << true;
    QTest::newRow("negative") << "-3" << -3 << true;
    QTest::newRow("letters give the default") << "12ab" << 99 << false;
    QTest::newRow("empty gives the default") << "" << 99 << false;
}

void TestSettings::numbers()
{
    QFETCH(QString, stored);
    QFETCH(int, value);
    QFETCH(bool, ok);
    Remote::Settings s(QStringLiteral("app"));
    QVERIFY(s.writeEntry(QStringLiteral("n"), stored));
    bool good = !ok;
    QCOMPARE(s.readNumEntry(QStringLiteral("n"), 99, &good), value);
    QCOMPARE(good, ok);
}

void TestSettings::absoluteKeysIgnoreTheOpenGroup()
{
    Remote::Settings s(QStringLiteral("app"));
    s.beginGroup(QStringLiteral("/monitor"));
    s.beginGroup(QStringLiteral("deep"));
    QVERIFY(s.writeAbsolute(QStringLiteral("other/host"), QStringLiteral("h")));
    QCOMPARE(s.group(), QStringLiteral("monitor/deep"));
    QCOMPARE(s.readAbsolute(QStringLiteral("other/host")), QStringLiteral("h"));
    s.endGroup();
    s.endGroup();
    QCOMPARE(s.readEntry(QStringLiteral("other/host")), QStringLiteral("h"));
    QVERIFY(!s.contains(QStringLiteral("monitor/deep/other/host")));
}

void TestSettings::unwritableFileMakesWriteEntryFalse()
{
    // A regular file where the directory should be: not even root can write there.
    QFile blocker(m_env->configDir() + QStringLiteral("/zr"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Remote::Settings s(QStringLiteral("app"));
    QCOMPARE(s.writeEntry(QStringLiteral("k"), QStringLiteral("v")), false);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
