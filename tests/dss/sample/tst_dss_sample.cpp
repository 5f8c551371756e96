// The sample trace's link 2 (a DSS1 primary rate D channel) through CBData and MDecoder
// with a DSS1/PRI link group over the installed codecs: every record decodes, and its
// message, call reference, numbers and cause are those the generator wrote.

#include "CBData.h"
#include "Config.h"
#include "MDecoder.h"
#include "MMFile.h"

#include <QFile>
#include <QtTest>

namespace {

// One manifest row as text, compared with the decoder's columns without conversion. An empty
// string means that the column must show no value.
struct Expected {
    QString protocol;
    QString message;
    QString ref;
    QString cgpn;
    QString cdpn;
    QString cause;
};

// Pairs each record number with its expected values, in file order. A manifest that cannot be
// opened gives an empty list, which the caller's size check turns into a failure.
QList<std::pair<int, Expected>> manifestOfLink2()
{
    QList<std::pair<int, Expected>> out;
    QFile file(QStringLiteral(ZR_SAMPLE_MANIFEST));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    file.readLine();
    while (!file.atEnd()) {
        // chopped(1) removes the line end, so every row has to finish with one. The size test
        // below must come before any index, as columns up to 12 are read.
        const QStringList c = QString::fromUtf8(file.readLine()).chopped(1).split('\t');
        if (c.size() < 13 || c[3] != QLatin1String("2"))
            continue;
        out.append({c[0].toInt(), {c[4], c[5], c[9], c[10], c[11], c[12]}});
    }
    return out;
}

} // namespace

class TstDssSample : public QObject {
    Q_OBJECT

private slots:
    void link2MatchesTheManifest();
};

void TstDssSample::link2MatchesTheManifest()
{
    const QString codecs = QStringLiteral(ZR_CODEC_DIR);
    QVERIFY(QFile::exists(QStringLiteral(ZR_SAMPLE_TRACE)));
    const QList<std::pair<int, Expected>> expected = manifestOfLink2();
    QVERIFY(expected.size() > 100);
    {
        // The link group has to be stored before MDecoder is created under the same name "zr". The
        // block and the checked sync() make sure of that order.
        Config store("zr", Config::User);
        store.setGroup("group0");
        store.writeEntry("name", "D channel");
        store.writeEntry("codec", "DSS1/PRI");
        store.writeEntry("links", QStringList{"2"}, ',');
        store.writeEntry("use_filter", "0");
        QVERIFY(store.sync());
    }
    MDecoder decoder("zr", codecs + "/codecs.conf", codecs);
    QVERIFY(decoder.buildColumns());
    const QStringList titles = decoder.columnTitles();
    const auto column = [&](const char* title) { return titles.indexOf(QLatin1String(title)); };
    const int type = column("Type");
    const int cic = column("CIC");
    const int cgpn = column("CgPN");
    const int cdpn = column("CdPN");
    const int cv = column("CV");
    const int info = column("Info");
    // indexOf() gives -1 for a missing title, so this stops the test before a wrong column is
    // read. It also requires that none of these columns is the first one.
    QVERIFY(type > 0 && cic > 0 && cgpn > 0 && cdpn > 0 && cv > 0 && info > 0);

    // CBData works on the address of this mapping, so the file must be declared first: locals are
    // destroyed in reverse order, and the mapping then outlives its reader.
    MMFile file(QFile::encodeName(QStringLiteral(ZR_SAMPLE_TRACE)).constData(), 0, MMFile::Private);
    CBData data(file.address(), file.length());
    data.first();
    int number = 0;
    int next = 0;
    int compared = 0;
    int timeSlots = 0;
    QStringList problems;
    // The number counts the records of every link, because the manifest numbers them that way. The
    // increment is in the loop header, so the continue for other links still advances it.
    for (const BinPacket* packet = data.current(); packet; packet = data.next() ? data.current() : nullptr, ++number) {
        if (packet->hdlc() != 2)
            continue;
        // Moves past rows of earlier records: after record 5, a link 2 record 8 skips the row for
        // 5 and must then find one for 8. The index never goes back, so the manifest has to be in
        // ascending order.
        while (next < expected.size() && expected[next].first < number)
            ++next;
        QVERIFY2(next < expected.size() && expected[next].first == number, qPrintable(QString::number(number)));
        const Expected& e = expected[next].second;
        const QStringList row = decoder.shortDecode(packet);
        // The monitor shows an empty field as "-".
        const auto check = [&](const char* what, int at, const QString& want) {
            ++compared;
            if (row.value(at) != (want.isEmpty() ? QStringLiteral("-") : want))
                problems << QStringLiteral("record %1 %2: %3, expected %4").arg(number).arg(what, row.value(at), want);
        };
        // The flag belongs to the shortDecode() call just made, so it is read before the next
        // record.
        if (decoder.error)
            problems << QStringLiteral("record %1: decode false").arg(number);
        check("message", type, e.message);
        // Other records on the link, such as plain LAPD frames, are checked for the message column
        // only.
        if (e.protocol == QLatin1String("Q.931")) {
            check("call reference", cic, e.ref);
            check("CgPN", cgpn, e.cgpn);
            check("CdPN", cdpn, e.cdpn);
            check("cause", cv, e.cause);
            if (row.value(info).contains(QLatin1String(" TS:")))
                ++timeSlots;
        }
    }
    // Prints at most 20 problems, while the comparison below still counts all of them.
    for (const QString& p : problems.mid(0, 20))
        qWarning("%s", qPrintable(p));
    qInfo("%d values compared, %d rows with a time slot", compared, timeSlots);
    QCOMPARE(problems.size(), 0);
    // The slot numbers are not compared; this only makes sure that the Info column showed one at
    // least once.
    QVERIFY(timeSlots > 0);
}

QTEST_GUILESS_MAIN(TstDssSample)
#include "tst_dss_sample.moc"
