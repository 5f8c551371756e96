// The plug-in through the codec collection with a codecs.conf that has no EDSS1 layer 3:
// DSS1/PRI loads, EDSS1/PRI is left out with its reason in dlerror.

#include "CodecCollection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstDssLoadAll : public QObject {
    Q_OBJECT

private slots:
    void missingEdss1LeavesOnlyDss1();
};

// Lays out a complete plug-in folder in a temporary directory, so the result depends on this
// codecs.conf and not on the installed one.
void TstDssLoadAll::missingEdss1LeavesOnlyDss1()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString codecs = QStringLiteral(ZR_CODEC_DIR);
    QVERIFY(QFile::copy(codecs + "/dsscodec.so", dir.filePath("dsscodec.so")));
    QVERIFY(QDir(dir.path()).mkdir("dss"));
    // No edss1.db is copied. The last two files have no section in codecs.conf but are placed
    // beside the descriptions that do.
    for (const char* file : {"lapd.db", "dss1.db", "q931-ies.db", "q850.db"})
        QVERIFY(QFile::copy(codecs + "/dss/" + file, dir.filePath(QStringLiteral("dss/") + file)));
    {
        // The inner scope closes the file, which flushes it, before loadAll reads it.
        QFile conf(dir.filePath("codecs.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("plugins=dsscodec.so\n"
                   "[lapd-dss1]\nsubsystem=DSS1_L2\ntitle=LAPD\ntext=ITU-T Q.921\nfile=dss/lapd.db\n"
                   "[lapd-edss1]\nsubsystem=EDSS1_L2\ntitle=LAPD\ntext=ITU-T Q.921\nfile=dss/lapd.db\n"
                   "[dss1-q931]\nsubsystem=DSS1_L3/PRI\ntitle=DSS1\ntext=\"ITU-T Q.931, Q.932\"\nfile=dss/dss1.db\n");
    }
    // The return value counts the codecs that loaded, here DSS1/PRI alone.
    QCOMPARE(Codec::CollectionRegister::loadAll(dir.filePath("codecs.conf"), dir.path()), 1);
    QVERIFY(Codec::CollectionRegister::collection);
    QCOMPARE(Codec::CollectionRegister::collection->getNames(), QStringList{"DSS1/PRI"});
    // The name stands twice because the codec's own error text already begins with it. Splitting
    // into lines demands an exact line while allowing others around it.
    QVERIFY2(Codec::CollectionRegister::dlerror.split('\n').contains(
                 "EDSS1/PRI: EDSS1/PRI: Can't find EDSS1_L3/PRI subsystem specification"),
             qPrintable(Codec::CollectionRegister::dlerror));
}

QTEST_GUILESS_MAIN(TstDssLoadAll)
#include "tst_dss_loadall.moc"
