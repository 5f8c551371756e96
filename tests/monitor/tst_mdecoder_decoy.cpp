// MDecoder's plain constructor runs in a working directory that holds codecs/
// with a plug-in of codec "DECOY": it looks in the program's directory instead.

#include "CodecCollection.h"
#include "MDecoder.h"

#include <QDir>
#include <QtTest>

namespace {

QStringList decoyLines;

void capture(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.startsWith("decoy"))
        decoyLines << message;
}

} // namespace

class TestMDecoderDecoy : public QObject {
    Q_OBJECT

private slots:
    void workingDirectoryIsNeverUsed()
    {
        QVERIFY(QFile::exists(QDir::currentPath() + "/codecs/decoy.so"));
        QVERIFY(QDir::currentPath() != QCoreApplication::applicationDirPath());
        qInstallMessageHandler(capture);
        MDecoder decoder("zr");
        qInstallMessageHandler(nullptr);

        QCOMPARE(decoyLines, QStringList());
        QVERIFY(Codec::CollectionRegister::collection);
        QCOMPARE((*Codec::CollectionRegister::collection)["DECOY"], nullptr);
        const QString expected = QCoreApplication::applicationDirPath() + "/codecs/codecs.conf";
        QVERIFY2(Codec::CollectionRegister::dlerror.startsWith("cannot read codec configuration " + expected + ": "),
                 qPrintable(Codec::CollectionRegister::dlerror));
    }
};

QTEST_GUILESS_MAIN(TestMDecoderDecoy)
#include "tst_mdecoder_decoy.moc"
