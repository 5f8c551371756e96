// The bundled colour map samples/zrrgbm.conf: every key 1..61, values the monitor reads
// as two colours, the message groups it promises, readable contrast, one comment per
// key in step with docs/monitor.md, and the build's copy.

#include "Config.h"
#include "RgbMap.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

const QString Source = QStringLiteral(ZR_RGBMAP_SOURCE);
const QString Copy = QStringLiteral(ZR_RGBMAP_SAMPLE);
const QString MonitorDoc = QStringLiteral(ZR_MONITOR_DOC);
constexpr int FirstKey = 1;
constexpr int LastKey = 61;

// The colour key of a message type, as the codecs' highlight gives it.
int keyOf(int messageType)
{
    return 1 + messageType % 61;
}

// WCAG 2 relative luminance of an sRGB colour.
double luminance(unsigned rgb)
{
    const auto channel = [](unsigned v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((rgb >> 16) & 0xFF) + 0.7152 * channel((rgb >> 8) & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

double contrast(unsigned a, unsigned b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QStringList readLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
}

QString valueOf(int key)
{
    Config file(Source, Config::File);
    file.setGroup(QStringLiteral("RGB_MAP"));
    return file.readEntry(QString::number(key));
}

// "2 | set-up | IAM | ALERTING, INFORMATION" from the file's comment line of a key.
QMap<int, QString> commentRows()
{
    static const QRegularExpression comment(QStringLiteral(R"(^; (\d+) \(([a-z-]+)\): (.*)$)"));
    static const QRegularExpression parts(QStringLiteral(R"(^(?:ISUP ([^;]+))?(?:; )?(?:DSS1 (.+))?$)"));
    QMap<int, QString> rows;
    for (const QString& line : readLines(Source)) {
        const QRegularExpressionMatch m = comment.match(line);
        if (!m.hasMatch())
            continue;
        QString isup = QStringLiteral("-");
        QString dss1 = QStringLiteral("-");
        const QRegularExpressionMatch p = parts.match(m.captured(3));
        if (p.hasMatch() && m.captured(3) != QLatin1String("no ISUP or DSS1 message")) {
            if (!p.captured(1).isEmpty())
                isup = p.captured(1);
            if (!p.captured(2).isEmpty())
                dss1 = p.captured(2);
        }
        rows.insert(m.captured(1).toInt(), m.captured(1) + " | " + m.captured(2) + " | " + isup + " | " + dss1);
    }
    return rows;
}

} // namespace

class TestZrRgbm : public QObject {
    Q_OBJECT

private slots:
    void contrastFormula_data()
    {
        QTest::addColumn<unsigned>("fg");
        QTest::addColumn<unsigned>("bg");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << 0x000000u << 0xFFFFFFu << 21.0;
        QTest::newRow("#777777 on white, just below 4.5") << 0x777777u << 0xFFFFFFu << 4.48;
        QTest::newRow("white on #0000FF") << 0xFFFFFFu << 0x0000FFu << 8.59;
    }
    void contrastFormula()
    {
        QFETCH(unsigned, fg);
        QFETCH(unsigned, bg);
        QFETCH(double, ratio);
        QCOMPARE(std::round(contrast(fg, bg) * 100) / 100, ratio);
    }

    void everyKey_data()
    {
        QTest::addColumn<int>("key");
        for (int key = FirstKey; key <= LastKey; ++key)
            QTest::newRow(qPrintable(QStringLiteral("key %1").arg(key))) << key;
    }
    void everyKey()
    {
        QFETCH(int, key);
        static const QRegularExpression form(QStringLiteral("^([0-9A-F]{6}):([0-9A-F]{6})$"));
        const QString value = valueOf(key);
        const QRegularExpressionMatch m = form.match(value);
        QVERIFY2(m.hasMatch(), qPrintable(QStringLiteral("\"%1\"").arg(value)));
        const RgbMap::Pair expected{m.captured(1).toUInt(nullptr, 16), m.captured(2).toUInt(nullptr, 16)};
        QCOMPARE(RgbMap::parse(value), std::optional<RgbMap::Pair>(expected));
        const double ratio = contrast(expected.fg, expected.bg);
        QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 has contrast %2").arg(value).arg(ratio)));
    }

    // The map the monitor builds from the file holds keys 1..61 and nothing else.
    void readsAsTheMap()
    {
        Config file(Source, Config::File);
        RgbMap map;
        map.read(file);
        QCOMPARE(map.size(), LastKey);
        QVERIFY(!map.entry(0));
        for (int key = FirstKey; key <= LastKey; ++key)
            QVERIFY2(map.entry(static_cast<unsigned long>(key)), qPrintable(QString::number(key)));
    }

    // The messages of a group share one pair; ISUP message types of Q.763, DSS1 ones of Q.931.
    void groups_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::newRow("set-up: IAM, SAM, SETUP, INFORMATION") << QList<int>{0x01, 0x02, 0x05, 0x7B};
        QTest::newRow("progress: ACM, CPG, PROGRESS") << QList<int>{0x06, 0x2C, 0x03};
        QTest::newRow("answer: ANM, CON, CONNECT, CONNECT ACKNOWLEDGE") << QList<int>{0x09, 0x07, 0x0F};
        QTest::newRow("release: REL, RLC, DISCONNECT, RELEASE, RELEASE COMPLETE")
            << QList<int>{0x0C, 0x10, 0x45, 0x4D, 0x5A};
        QTest::newRow("maintenance: RSC, BLO, UBL, BLA, UBA, GRS, GRA, CGB, CGU, CGBA, CGUA")
            << QList<int>{0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x29, 0x18, 0x19, 0x1A, 0x1B};
    }
    void groups()
    {
        QFETCH(QList<int>, types);
        const QString first = valueOf(keyOf(types.first()));
        QVERIFY(!first.isEmpty());
        for (int type : types)
            QCOMPARE(valueOf(keyOf(type)), first);
    }

    void groupsDiffer()
    {
        // IAM, ACM, ANM, REL, BLO, and SUS (no group).
        QSet<QString> pairs;
        for (int type : {0x01, 0x06, 0x09, 0x0C, 0x13, 0x0D})
            pairs.insert(valueOf(keyOf(type)));
        QCOMPARE(pairs.size(), 6);
    }

    // One comment line per key, just above it, and the same rows in docs/monitor.md.
    void commentsAndDoc()
    {
        const QStringList lines = readLines(Source);
        int previousKey = 0;
        for (int i = 0; i < lines.size(); ++i) {
            static const QRegularExpression entry(QStringLiteral(R"(^(\d+)=)"));
            const QRegularExpressionMatch m = entry.match(lines[i]);
            if (!m.hasMatch())
                continue;
            const int key = m.captured(1).toInt();
            QCOMPARE(key, previousKey + 1);
            previousKey = key;
            QVERIFY2(i > 0 && lines[i - 1].startsWith(QStringLiteral("; %1 (").arg(key)), qPrintable(lines[i]));
        }
        QCOMPARE(previousKey, LastKey);

        const QMap<int, QString> rows = commentRows();
        QCOMPARE(rows.size(), LastKey);
        QCOMPARE(rows.value(2), QString("2 | set-up | IAM | ALERTING, INFORMATION"));
        const QStringList doc = readLines(MonitorDoc);
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            QVERIFY2(doc.contains("| " + it.value() + " |"), qPrintable(it.value()));
    }

    void buildCopiesTheFile()
    {
        QFile source(Source);
        QFile copy(Copy);
        QVERIFY(source.open(QIODevice::ReadOnly));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(Copy));
        QCOMPARE(copy.readAll(), source.readAll());
    }
};

QTEST_GUILESS_MAIN(TestZrRgbm)
#include "tst_zrrgbm.moc"
