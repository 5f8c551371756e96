// The sample trace's link 1 through MDecoder with the installed codecs and the sample's
// link groups: every row is unmarked, its Type and Info are the manifest's, and the full
// decode holds every layer.

#include "CBData.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"

#include <QFile>
#include <QSettings>
#include <QtTest>

namespace {

// Texts from three tab-separated columns of the manifest, one row for each record of the trace in
// the same order.
struct ManifestRow {
    QString protocol;
    QString message;
    QString info;
};

QList<ManifestRow> manifest()
{
    QList<ManifestRow> rows;
    QFile file(QStringLiteral(ZR_SAMPLE_MANIFEST));
    // An unreadable manifest gives an empty list, which linkOneRows() rejects before using it.
    if (!file.open(QIODevice::ReadOnly))
        return rows;
    // Drops the heading line, so that row 0 belongs to record 0.
    file.readLine();
    while (!file.atEnd()) {
        // chopped(1) takes off the line feed, so the last line must end with one too. value()
        // gives an empty string where a row has too few columns.
        const QStringList cells = QString::fromUtf8(file.readLine()).chopped(1).split('\t');
        rows.append({cells.value(4), cells.value(5), cells.value(6)});
    }
    return rows;
}

// The sample's link groups into the test's "zr" store.
bool storeGroups()
{
    QSettings sample(QStringLiteral(ZR_SAMPLE_CONF), QSettings::IniFormat);
    // The decoder in linkOneRows() is built with the same "zr" name, so the groups have to be
    // stored before it is created.
    Config store("zr", Config::User);
    for (const QString& group : sample.childGroups()) {
        sample.beginGroup(group);
        store.setGroup(group);
        for (const QString& key : sample.childKeys()) {
            // The links entry goes through the list form of writeEntry as a list of one item; the
            // other keys are written as plain text.
            if (key == QLatin1String("links"))
                store.writeEntry(key, QStringList{sample.value(key).toString()}, ',');
            else
                store.writeEntry(key, sample.value(key).toString());
        }
        sample.endGroup();
    }
    return store.sync();
}

} // namespace

class TestSccpSample : public QObject {
    Q_OBJECT

private slots:
    void linkOneRows()
    {
        const QList<ManifestRow> rows = manifest();
        QVERIFY(!rows.isEmpty());
        QVERIFY(storeGroups());
        const QString codecs = QStringLiteral(ZR_CODEC_DIR);
        MDecoder decoder("zr", codecs + "/codecs.conf", codecs);
        QVERIFY(decoder.buildColumns());
        const QStringList titles = decoder.columnTitles();
        const qsizetype type = titles.indexOf(QStringLiteral("Type"));
        const qsizetype info = titles.indexOf(QStringLiteral("Info"));
        // indexOf() gives -1 for a missing title, which would make every value() lookup below
        // return an empty string.
        QVERIFY2(type > 0 && info > 0, qPrintable(titles.join(',')));

        MMFile file(QFile::encodeName(QStringLiteral(ZR_SAMPLE_TRACE)).constData(), 0, MMFile::Private);
        CBData data(file.address(), file.length());
        // With equal counts, rows[index] exists for each record of the trace.
        QCOMPARE(data.count(), rows.size());
        decoder.refreshFilters();
        QStringList problems;
        int linkOne = 0;
        int tcap = 0;
        int index = 0;
        data.first();
        // The index advances in the loop header, so the continue statements below still count
        // their record and index stays in step with the manifest.
        for (const BinPacket* packet = data.current(); packet;
             packet = data.next() ? data.current() : nullptr, ++index) {
            if (packet->hdlc() != 1)
                continue;
            ++linkOne;
            const ManifestRow& m = rows[index];
            const QStringList row = decoder.shortDecode(packet);
            const QString where = QStringLiteral("record %1: ").arg(index);
            // Read straight after shortDecode(), before fullDecode() runs on the same decoder.
            if (decoder.error)
                problems << where + QStringLiteral("marked");
            if (!m.protocol.startsWith(QLatin1String("TCAP/"))) {
                if (row.value(type) != m.message)
                    problems << where + row.value(type) + " != " + m.message;
                continue;
            }
            ++tcap;
            // The manifest names just the TCAP message, while the Type column puts the SCCP
            // message in front: "Begin" is expected as "UDT Begin".
            if (row.value(type) != QStringLiteral("UDT ") + m.message)
                problems << where + row.value(type) + " != UDT " + m.message;
            // Commas of the manifest text appear as blanks in the row, so "a,b" is expected as "a
            // b". The copy is needed because replace() changes the string in place.
            if (row.value(info) != QString(m.info).replace(',', ' '))
                problems << where + row.value(info) + " != " + m.info;
            QStringList names;
            for (const DecodedLayer& layer : decoder.fullDecode(packet))
                names << layer.name;
            QStringList expected{"MTP2", "MTP3", "SCCP", "TCAP"};
            if (m.protocol == QLatin1String("TCAP/MAP"))
                expected << "MAP";
            for (const QString& name : expected)
                if (!names.contains(name))
                    problems << where + "no layer " + name + " in " + names.join(',');
        }
        // Shows at most the first 20 problems, to keep a broad failure readable.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 20).join('\n')));
        // These minimums stop the test from passing on a trace in which hardly any record was
        // compared.
        QVERIFY(linkOne > 100);
        QVERIFY(tcap > 100);
    }
};

QTEST_GUILESS_MAIN(TestSccpSample)
#include "tst_sccp_sample.moc"
