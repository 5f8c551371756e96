// End to end: the bundled sample trace through CBData and MDecoder with TEST/A on
// every link gives one row per record, and nothing escapes.

#include "CBData.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"

#include <QFile>
#include <QtTest>

namespace {

QStringList warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

} // namespace

class TestMDecoderSample : public QObject {
    Q_OBJECT

private slots:
    void everyRecordGivesOneRow()
    {
        const QString fixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);
        const QString sample = QStringLiteral(ZR_SAMPLE_TRACE);
        QVERIFY2(QFile::exists(sample), qPrintable(sample));
        {
            Config store("zr", Config::User);
            store.setGroup("group0");
            store.writeEntry("name", "all");
            store.writeEntry("codec", "TEST/A");
            store.writeEntry("links", QStringList{"0", "1", "2", "3"}, ',');
            store.writeEntry("use_filter", "1");
            QVERIFY(store.sync());
        }
        MDecoder decoder("zr", fixtureDir + "/codecs.conf", fixtureDir);
        QVERIFY(decoder.buildColumns());
        const int columns = static_cast<int>(decoder.columnTitles().size());
        QCOMPARE(columns, 9);

        MMFile file(QFile::encodeName(sample).constData(), 0, MMFile::Private);
        CBData data(file.address(), file.length());
        const int count = data.count();
        QVERIFY(count > 0);
        int rows = 0;
        int passed = 0;
        QList<int> perLink(4, 0);
        decoder.refreshFilters();
        qInstallMessageHandler(captureWarnings);
        data.first();
        for (const BinPacket* packet = data.current(); packet; packet = data.next() ? data.current() : nullptr) {
            const QStringList& row = decoder.shortDecode(packet);
            QCOMPARE(row.size(), packet->hdlc() < 4 ? columns : 3);
            QCOMPARE(row[2], QString::number(packet->hdlc()));
            QVERIFY(decoder.highlight <= 61);
            if (packet->hdlc() < 4)
                ++perLink[packet->hdlc()];
            if (decoder.passesFilter(packet))
                ++passed;
            const QList<DecodedLayer> layers = decoder.fullDecode(packet);
            QVERIFY2(!layers.isEmpty(), qPrintable(QString("record %1: link %2, %3 octets").arg(rows).arg(packet->hdlc()).arg(packet->data_length())));
            QCOMPARE(layers.first().name, QString("TL2"));
            ++rows;
        }
        qInstallMessageHandler(nullptr);
        QCOMPARE(warnings, QStringList());
        QCOMPARE(rows, count);
        QVERIFY(passed > 0);
        for (int link = 0; link < 4; ++link)
            QVERIFY2(perLink[link] > 0, qPrintable(QString("link %1").arg(link)));
    }
};

QTEST_GUILESS_MAIN(TestMDecoderSample)
#include "tst_mdecoder_sample.moc"
