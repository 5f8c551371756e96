// ./run.sh's seeding of the row colours: samples/prepare_stores.py adds the colour map's
// "RGB_MAP" group to the user store "zrmon" only when the store has none, and the
// monitor then reads the colours from the user store.

#include "Config.h"
#include "RgbMap.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString MapFile = QStringLiteral(ZR_RGBMAP_SAMPLE);
const QString Script = QStringLiteral(ZR_PREPARE_STORES);
const QString Python = QStringLiteral(ZR_PYTHON);

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run prepare(const QStringList& arguments)
{
    QProcess p;
    p.start(Python, QStringList{Script} + arguments);
    Run r;
    if (!p.waitForFinished(30000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString entry(const QString& path, const char* group, const char* key)
{
    Config store(path, Config::File);
    store.setGroup(QString::fromLatin1(group));
    return store.readEntry(QString::fromLatin1(key));
}

} // namespace

class TestPrepareStores : public QObject {
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("added");
        QTest::newRow("absent store") << QByteArray() << true;
        QTest::newRow("store with other groups")
            << QByteArray("[main]\nrecent_files=/data/a.dat|/data/b.dat\n\n[col0]\nwidth=140\nvisible=1\n") << true;
        QTest::newRow("store whose last group is RGB_MAP_OLD")
            << QByteArray("[RGB_MAP_OLD]\n2=FF0000:FFFFFF\n") << true;
        QTest::newRow("store with its own RGB_MAP")
            << QByteArray("[main]\nrecent_files=/data/a.dat\n\n[RGB_MAP]\n2=FF0000:FFFFFF\n") << false;
        QTest::newRow("store with an empty RGB_MAP of its own") << QByteArray("[RGB_MAP]\n\n[col1]\nwidth=90\n")
                                                                << false;
    }
    void colours()
    {
        QFETCH(QByteArray, before);
        QFETCH(bool, added);
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.path() + "/zr"));
        const QString store = home.path() + "/zr/zrmon.conf";
        if (!before.isNull())
            QVERIFY(writeFile(store, before));

        const Run run = prepare({QStringLiteral("colours"), store, MapFile});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.err, QString());
        if (!added) {
            QCOMPARE(run.out, QString());
            QCOMPARE(readAll(store), before);
            return;
        }
        QCOMPARE(run.out, QStringLiteral("run.sh: added the row colours of %1 to %2\n").arg(MapFile, store));
        QCOMPARE(QFile(store).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        Config map(MapFile, Config::File);
        map.setGroup(QStringLiteral("RGB_MAP"));
        for (int key = 1; key <= 61; ++key)
            QCOMPARE(entry(store, "RGB_MAP", QByteArray::number(key).constData()), map.readEntry(QString::number(key)));
        if (before.contains("[main]")) {
            QCOMPARE(entry(store, "main", "recent_files"), QString("/data/a.dat|/data/b.dat"));
            QCOMPARE(entry(store, "col0", "width"), QString("140"));
        }
        if (before.contains("RGB_MAP_OLD"))
            QCOMPARE(entry(store, "RGB_MAP_OLD", "2"), QString("FF0000:FFFFFF"));

        // A second run finds the group and says nothing.
        const QByteArray seeded = readAll(store);
        const Run again = prepare({QStringLiteral("colours"), store, MapFile});
        QCOMPARE(again.out, QString());
        QCOMPARE(readAll(store), seeded);
    }

    // The monitor reads the seeded colours from the user store; the user's own stay.
    void monitorReadsTheUserStore_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("key2");
        QTest::addColumn<int>("entries");
        Config map(MapFile, Config::File);
        map.setGroup(QStringLiteral("RGB_MAP"));
        QTest::newRow("seeded") << QByteArray() << map.readEntry(QStringLiteral("2")) << 61;
        QTest::newRow("the user's own") << QByteArray("[RGB_MAP]\n2=FF0000:FFFFFF\n") << "FF0000:FFFFFF" << 1;
    }
    void monitorReadsTheUserStore()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, key2);
        QFETCH(int, entries);
        QTemporaryDir home;
        qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
        qputenv("ZR_RGBMAP_FILE", (home.path() + "/no-such-file.conf").toLocal8Bit());
        QVERIFY(QDir().mkpath(home.path() + "/zr"));
        const QString store = home.path() + "/zr/zrmon.conf";
        if (!before.isNull())
            QVERIFY(writeFile(store, before));
        QCOMPARE(prepare({QStringLiteral("colours"), store, MapFile}).exitCode, 0);
        const RgbMap map = RgbMap::load();
        QCOMPARE(map.size(), entries);
        QCOMPARE(map.entry(2), RgbMap::parse(key2));
    }

    void missingMapFile()
    {
        QTemporaryDir home;
        const QString store = home.path() + "/zrmon.conf";
        const Run run = prepare({QStringLiteral("colours"), store, home.path() + "/none.conf"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.contains("the row colours were not added"), qPrintable(run.err));
        QVERIFY(!QFile::exists(store));
    }
};

QTEST_GUILESS_MAIN(TestPrepareStores)
#include "tst_preparestores.moc"
