// End to end with the remote monitor: Edit fetches the device's configuration,
// runs the real filter setup on it (ended by SIGTERM once loaded) and sends the
// file back unchanged.

#include "exchangerig.h"
#include "remotetestenv.h"

#include <QFile>
#include <QtTest>

class TestFilterConfRemote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("ZR_FILTERCONF", ZR_BIN_DIR "/zrfilterconf");
        setFilterConf(QStringLiteral(ZR_TERM_AFTER));
    }

    void editSendsTheFileBack()
    {
        ExchangeRig rig;
        const QByteArray config = "[group0]\nname=ISUP\nlinks=\"0,1\"\ncodec=SS7/ISUP\nuse_filter=1\nopc=1001\n"
                                  "messages=\"1,16\"\n\n[group1]\nname=\"a=b;c,d\"\nlinks=2\ncodec=SS7/TCAP\n";
        const QString in = rig.device.writeFile("c.conf", config);
        const QString out = rig.device.path("set.out");
        QVERIFY(rig.open({"--config", in, "--set-out", out}));
        rig.exchange.start();
        QVERIFY(rig.waitForEnd(60000));
        QVERIFY2(!rig.logs.isEmpty() && rig.logs.last() == QStringLiteral("File sent"),
                 qPrintable(rig.logs.join('\n')));
        QFile sent(out);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QCOMPARE(sent.readAll(), config);
    }

private:
    RemoteTestEnv m_env;
};

QTEST_MAIN(TestFilterConfRemote)
#include "tst_filterconf_remote.moc"
