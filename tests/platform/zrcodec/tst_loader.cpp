// The codec loader. The collection is process-wide, so CTest runs every case of
// this file in its own process; there is no QCoreApplication here on purpose.

#include "CodecCollection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);
const QString RegisterLine = QStringLiteral("testcodec: codec_register_v2_0 called");
const QString BadCodecLine = QStringLiteral("TEST/BAD: Can't find TL9 subsystem specification");

int registerCalls = 0;

void countRegisterCalls(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message == RegisterLine)
        ++registerCalls;
}

// The fixture's variants with absolute description paths.
QString fixtureVariants()
{
    return QStringLiteral(
               "[tl2-alpha]\nsubsystem=TL2\ntitle=TL2 alpha\nfile=%1/tl2-alpha.db\n"
               "[tl3]\nsubsystem=TL3\ntitle=TL3\nfile=%1/tl3.db\n"
               "[tlb]\nsubsystem=TLB\ntitle=TLB\nfile=%1/tlb.db\n")
        .arg(FixtureDir);
}

bool writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

} // namespace

class TestLoader : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        registerCalls = 0;
        qInstallMessageHandler(countRegisterCalls);
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void loadAll_data();
    void loadAll();
    void repeatedLoadChangesNothing();
    void relativePathsWithoutApplication();
    void shippedConfigurationLoadsCleanly();
};

void TestLoader::loadAll_data()
{
    QTest::addColumn<bool>("writeConf");
    QTest::addColumn<QString>("conf");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("calls");

    const QString variants = fixtureVariants();
    const QString garbage = FixtureDir + "/libgarbage.so";
    const QString absent = FixtureDir + "/absent.so";
    const QStringList ab = {"TEST/A", "TEST/B"};

    QTest::newRow("empty conf gives no codecs and no error") << true << "" << 0 << QStringList() << QString() << 0;
    QTest::newRow("missing conf") << false << "" << 0 << QStringList()
                                  << "cannot read codec configuration @CONF@: No such file or directory" << 0;
    QTest::newRow("parse error") << true << "plugins=testcodec.so\n[broken\nx=1\n" << 0 << QStringList()
                                 << "cannot read codec configuration @CONF@: malformed file" << 0;
    QTest::newRow("missing plug-in") << true << "plugins=absent.so\n" << 0 << QStringList()
                                     << "absent.so: " + absent + ": cannot open shared object file: No such file or directory"
                                     << 0;
    QTest::newRow("text file named like a library") << true << "plugins=libgarbage.so\n" << 0 << QStringList()
                                                    << "libgarbage.so: " + garbage + ": invalid ELF header" << 0;
    QTest::newRow("library without entry point") << true << "plugins=libnoentry.so\n" << 0 << QStringList()
                                                 << "libnoentry.so: no codec_register_v2_0" << 0;
    QTest::newRow("name with a slash is refused")
        << true << "plugins=" + FixtureDir + "/testcodec.so\n" << 0 << QStringList()
        << FixtureDir + "/testcodec.so: not a plain file name, refused" << 0;
    QTest::newRow("dot-dot is refused") << true << "plugins=..\n" << 0 << QStringList()
                                        << "..: not a plain file name, refused" << 0;
    QTest::newRow("variant with a missing file")
        << true << "[gone]\nsubsystem=TL2\ntitle=TL2 gone\nfile=gone.db\n" << 0 << QStringList()
        << "gone: description @DIR@/gone.db not found, variant ignored" << 0;
    QTest::newRow("variant titled None")
        << true << QString("[none]\nsubsystem=TL2\ntitle=None\nfile=%1/tl3.db\n").arg(FixtureDir) << 0 << QStringList()
        << "none: title 'None' is reserved, variant ignored" << 0;
    QTest::newRow("variant title with a bar")
        << true << QString("[bar]\nsubsystem=TL2\ntitle=a|b\nfile=%1/tl3.db\n").arg(FixtureDir) << 0 << QStringList()
        << "bar: title 'a|b' contains '|', variant ignored" << 0;
    QTest::newRow("duplicate title in a subsystem")
        << true << QString("[a1]\nsubsystem=TL2\ntitle=T\nfile=%1/tl3.db\n[a2]\nsubsystem=TL2\ntitle=T\nfile=%1/tl3.db\n").arg(FixtureDir)
        << 0 << QStringList() << "a2: duplicate title 'T' in subsystem 'TL2', variant ignored" << 0;
    QTest::newRow("variant without subsystem key")
        << true << QString("[lost]\ntitle=T\nfile=%1/tl3.db\n").arg(FixtureDir) << 0 << QStringList()
        << "lost: no subsystem, variant ignored" << 0;
    QTest::newRow("invalid codec is left out") << true << "plugins=testcodec.so\n" + variants << 2 << ab << BadCodecLine << 1;
    QTest::newRow("a name listed twice loads once")
        << true << "plugins=\"testcodec.so, testcodec.so\"\n" + variants << 2 << ab << BadCodecLine << 1;
    QTest::newRow("loading goes on after a failed plug-in")
        << true << "plugins=\"absent.so,testcodec.so\"\n" + variants << 2 << ab
        << "absent.so: " + absent + ": cannot open shared object file: No such file or directory\n" + BadCodecLine << 1;
    QTest::newRow("subsystem missing makes both codecs that need it invalid")
        << true << "plugins=testcodec.so\n" + QString("[tl2]\nsubsystem=TL2\ntitle=TL2\nfile=%1/tl2-alpha.db\n[tl3]\nsubsystem=TL3\ntitle=TL3\nfile=%1/tl3.db\n").arg(FixtureDir)
        << 1 << QStringList{"TEST/A"}
        << "TEST/B: Can't find TLB subsystem specification\n" + BadCodecLine << 1;
}

void TestLoader::loadAll()
{
    QFETCH(bool, writeConf);
    QFETCH(QString, conf);
    QFETCH(int, count);
    QFETCH(QStringList, names);
    QFETCH(QString, error);
    QFETCH(int, calls);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString confPath = dir.filePath("codecs.conf");
    if (writeConf)
        QVERIFY(writeFile(confPath, conf));
    QCOMPARE(Codec::CollectionRegister::collection, nullptr);

    QCOMPARE(Codec::CollectionRegister::loadAll(confPath, FixtureDir), count);
    error.replace("@CONF@", confPath).replace("@DIR@", dir.path());
    QCOMPARE(Codec::CollectionRegister::dlerror, error);
    QCOMPARE(Codec::CollectionRegister::dlerror.isNull(), error.isNull());
    QVERIFY(Codec::CollectionRegister::collection);
    QCOMPARE(Codec::CollectionRegister::collection->getNames(), names);
    QCOMPARE((*Codec::CollectionRegister::collection)["TEST/BAD"], nullptr);
    QCOMPARE(registerCalls, calls);
}

void TestLoader::repeatedLoadChangesNothing()
{
    const QString conf = FixtureDir + "/codecs.conf";
    QCOMPARE(Codec::CollectionRegister::loadAll(conf, FixtureDir), 2);
    const Codec::CodecCollection* codecs = Codec::CollectionRegister::collection;
    QVERIFY(codecs);
    const Codec::CodecInfo* a = (*codecs)["TEST/A"];
    const Codec::CodecInfo* b = (*codecs)["TEST/B"];
    QVERIFY(a && b);
    QCOMPARE(Codec::CollectionRegister::dlerror, BadCodecLine);

    QCOMPARE(Codec::CollectionRegister::loadAll(FixtureDir + "/./codecs.conf", FixtureDir + "/"), 2);
    QCOMPARE(Codec::CollectionRegister::collection, codecs);
    QCOMPARE((*codecs)["TEST/A"], a);
    QCOMPARE((*codecs)["TEST/B"], b);
    QCOMPARE(Codec::CollectionRegister::dlerror, BadCodecLine);
    QCOMPARE(registerCalls, 1);

    QTemporaryDir other;
    QCOMPARE(Codec::CollectionRegister::loadAll(other.filePath("codecs.conf"), other.path()), 2);
    QCOMPARE(Codec::CollectionRegister::dlerror,
             BadCodecLine + "\ncodec collection already loaded from " + conf);
    QCOMPARE(codecs->getNames(), QStringList({"TEST/A", "TEST/B"}));
    QCOMPARE(registerCalls, 1);
}

void TestLoader::relativePathsWithoutApplication()
{
    QVERIFY(!QCoreApplication::instance());
    QCOMPARE(Codec::CollectionRegister::loadAll("codecs.conf", "codecs"), 0);
    QCOMPARE(Codec::CollectionRegister::dlerror, QString("cannot resolve codecs: no application"));
    QCOMPARE(Codec::CollectionRegister::collection, nullptr);
    QCOMPARE(registerCalls, 0);

    // A relative conf inside an absolute directory needs no application.
    QCOMPARE(Codec::CollectionRegister::loadAll("codecs.conf", FixtureDir), 2);
    QCOMPARE(registerCalls, 1);
}

void TestLoader::shippedConfigurationLoadsCleanly()
{
    const QString dir = QStringLiteral(ZR_SHIPPED_CODEC_DIR);
    QVERIFY(QFile::exists(dir + "/codecs.conf"));
    Codec::CollectionRegister::loadAll(dir + "/codecs.conf", dir);
    QCOMPARE(Codec::CollectionRegister::dlerror, QString());
    QVERIFY(Codec::CollectionRegister::collection);
}

QTEST_APPLESS_MAIN(TestLoader)
#include "tst_loader.moc"
