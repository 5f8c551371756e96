// Link 3 of the bundled sample trace through MDecoder with the installed V5 codec: each
// row's Type is the manifest's message, layer-3 rows hold the manifest's port in Info,
// and no row is marked.

#include "CBData.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestV5Sample : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void link3()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
        {
            Config store("zr", Config::User);
            store.setGroup("group0");
            store.writeEntry("name", "V5");
            store.writeEntry("codec", "V5");
            store.writeEntry("links", QStringList{"3"}, ',');
            store.writeEntry("use_filter", "0");
            QVERIFY(store.sync());
        }
        QFile manifestFile(QStringLiteral(ZR_SAMPLE_MANIFEST));
        QVERIFY2(manifestFile.open(QIODevice::ReadOnly), ZR_SAMPLE_MANIFEST);
        QList<QStringList> manifest;
        manifestFile.readLine();
        while (!manifestFile.atEnd())
            manifest << QString::fromUtf8(manifestFile.readLine()).chopped(1).split(QLatin1Char('\t'));

        const QString codecs = QStringLiteral(ZR_CODEC_DIR);
        MDecoder decoder("zr", codecs + "/codecs.conf", codecs);
        QVERIFY(decoder.buildColumns());
        const QStringList titles = decoder.columnTitles();
        const int type = int(titles.indexOf("Type"));
        const int info = int(titles.indexOf("Info"));
        QVERIFY2(type > 0 && info > 0, qPrintable(titles.join(',')));

        MMFile file(QFile::encodeName(QStringLiteral(ZR_SAMPLE_TRACE)).constData(), 0, MMFile::Private);
        CBData data(file.address(), file.length());
        QCOMPARE(data.count(), int(manifest.size()));
        data.first();
        int record = 0, rows = 0, layer3 = 0;
        QStringList mismatches;
        for (const BinPacket* packet = data.current(); packet; packet = data.next() ? data.current() : nullptr) {
            const QStringList& m = manifest[record++];
            if (packet->hdlc() != 3)
                continue;
            ++rows;
            const QStringList row = decoder.shortDecode(packet);
            const QString where = QStringLiteral("record %1 (%2 %3)").arg(m[0], m[4], m[5]);
            if (decoder.error)
                mismatches << where + ": marked";
            if (row.value(type) != m[5])
                mismatches << where + ": Type " + row.value(type);
            if (m[4].startsWith(QLatin1String("V5 "))) {
                ++layer3;
                if (!row.value(info).split(QLatin1Char(' ')).contains(m[9]))
                    mismatches << where + ": Info " + row.value(info) + ", port " + m[9];
                QStringList names;
                for (const DecodedLayer& l : decoder.fullDecode(packet))
                    names << l.name;
                if (names != QStringList{"LAPV5", "V5"})
                    mismatches << where + ": layers " + names.join(',');
            }
        }
        QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join('\n')));
        QVERIFY(rows > 500);
        QVERIFY(layer3 > 300);
        qInfo("link 3: %d rows, %d with layer 3, 0 mismatches", rows, layer3);
    }
};

QTEST_GUILESS_MAIN(TestV5Sample)
#include "tst_v5_sample.moc"
