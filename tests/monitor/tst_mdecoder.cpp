// MDecoder over the test codec: TEST/A on links 0 and 1, TEST/B on link 2, link 3 free.

#include "MDecoder.h"

#include "Config.h"

#include <QtTest>

#include <vector>

namespace {

const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);
// 2023-11-14 22:13:20 UTC
constexpr quint32 Seconds = 1700000000;

// A packet record: header, the frame, and two FCS octets that the decoder never sees.
std::vector<std::uint8_t> packet(unsigned link, const QByteArray& frame, quint32 usec = 7, bool withFcs = true)
{
    const QByteArray body = withFcs ? frame + QByteArray("\xaa\xbb", 2) : frame;
    std::vector<std::uint8_t> bytes(zrtrace_packet::HeaderSize + static_cast<std::size_t>(body.size()));
    zrtrace_packet::writeHeader(bytes.data(), Seconds, usec, static_cast<std::uint8_t>(link),
                                static_cast<std::uint16_t>(body.size()));
    std::copy(body.begin(), body.end(), bytes.begin() + zrtrace_packet::HeaderSize);
    return bytes;
}

const BinPacket* asPacket(const std::vector<std::uint8_t>& bytes)
{
    return reinterpret_cast<const BinPacket*>(bytes.data());
}

// type, flags, OPC/TEI 9, CIC/CallRef 258 (0x0102), CdPN "55"
QByteArray frame(char type, char flags = 0)
{
    return QByteArray(1, type) + QByteArray(1, flags) + QByteArray("\x09\x02\x01" "55", 5);
}

QStringList warnings;

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings << message;
}

void writeStore(bool useFilter)
{
    Config store("zr", Config::User);
    store.setGroup("group0");
    store.writeEntry("name", "A links");
    store.writeEntry("codec", "TEST/A");
    store.writeEntry("links", QStringList{"0", "1"}, ',');
    store.writeEntry("specs", "");
    store.writeEntry("use_filter", useFilter ? "1" : "0");
    store.writeEntry("cic", "258");
    store.writeEntry("messages", "");
    store.setGroup("group1");
    store.writeEntry("name", "B link");
    store.writeEntry("codec", "TEST/B");
    store.writeEntry("links", "2");
    store.writeEntry("use_filter", useFilter ? "1" : "0");
    QVERIFY(store.sync());
}

} // namespace

class TestMDecoder : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void columnTitles();
    void shortDecode_data();
    void shortDecode();
    void throwingCodecMarksTheRowAndWarnsOnce();
    void fullDecode_data();
    void fullDecode();
    void passesFilter_data();
    void passesFilter();
    void noGroupPassesNothing();

private:
    std::unique_ptr<MDecoder> m_decoder;
};

void TestMDecoder::initTestCase()
{
    writeStore(true);
    m_decoder = std::make_unique<MDecoder>("zr", FixtureDir + "/codecs.conf", FixtureDir);
    QVERIFY(m_decoder->buildColumns());
}

void TestMDecoder::columnTitles()
{
    const QStringList expected = {"Date", "Time", "Link", "Proto", "Type", "OPC|TEI", "DPC", "CIC|CallRef", "CdPN"};
    QCOMPARE(m_decoder->columnTitles(), expected);
    m_decoder->refreshFilters();
    QCOMPARE(m_decoder->columnTitles(), expected);
    m_decoder->buildColumns();
    QCOMPARE(m_decoder->columnTitles(), expected);
}

void TestMDecoder::shortDecode_data()
{
    QTest::addColumn<unsigned>("link");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withFcs");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("error");
    QTest::addColumn<qulonglong>("highlight");

    const QString date = "Tue Nov 14 2023";
    const QString time = "22:13:20.000007";
    const QStringList marked = {"-", "-", "-", "-", "-", "-"};
    QTest::newRow("type 1 on link 0") << 0u << frame(1) << true
                                      << QStringList{date, time, "0", "TEST/A", "ALPHA", "9", "-", "258", "55"} << false
                                      << 2ULL;
    QTest::newRow("type 61 wraps to colour 1") << 1u << frame(61) << true
                                               << QStringList{date, time, "1", "TEST/A", "M61", "9", "-", "258", "55"}
                                               << false << 1ULL;
    QTest::newRow("unknown type 200") << 0u << frame(char(200)) << true
                                      << QStringList{date, time, "0", "TEST/A", "0xC8", "9", "-", "258", "55"} << false
                                      << 0ULL;
    QTest::newRow("flags bit 0 marks the row") << 0u << frame(3, 1) << true
                                               << QStringList{date, time, "0", "TEST/A", "GAMMA", "9", "-", "258", "55"}
                                               << true << 4ULL;
    QTest::newRow("B row has no DPC and no CdPN") << 2u << frame(2) << true
                                                  << QStringList{date, time, "2", "TEST/B", "BETA", "9", "-", "258", "-"}
                                                  << false << 3ULL;
    QTest::newRow("link without decoder gives three texts") << 3u << frame(1) << true
                                                            << QStringList{date, time, "3"} << false << 0ULL;
    QTest::newRow("link 4 gives a marked row") << 4u << frame(1) << true
                                               << QStringList{date, time, "4"} + marked << true << 0ULL;
    QTest::newRow("one-octet body gives a marked row") << 0u << QByteArray("\x01", 1) << false
                                                       << QStringList{date, time, "0"} + marked << true << 0ULL;
    QTest::newRow("FCS only: an empty frame") << 0u << QByteArray() << true
                                              << QStringList{date, time, "0", "TEST/A", "-", "-", "-", "-", "-"} << true
                                              << 0ULL;
    QTest::newRow("short frame") << 1u << QByteArray("\x02\x00\x07", 3) << true
                                 << QStringList{date, time, "1", "TEST/A", "BETA", "7", "-", "-", "-"} << true << 3ULL;
}

void TestMDecoder::shortDecode()
{
    QFETCH(unsigned, link);
    QFETCH(QByteArray, body);
    QFETCH(bool, withFcs);
    QFETCH(QStringList, texts);
    QFETCH(bool, error);
    QFETCH(qulonglong, highlight);

    if (link >= 4)
        QTest::ignoreMessage(QtDebugMsg, "MDecoder::shortDecode: Invalid HDLC reference");
    const auto bytes = packet(link, body, 7, withFcs);
    QCOMPARE(m_decoder->shortDecode(asPacket(bytes)), texts);
    QCOMPARE(m_decoder->error, error);
    QCOMPARE(static_cast<qulonglong>(m_decoder->highlight), highlight);
}

void TestMDecoder::throwingCodecMarksTheRowAndWarnsOnce()
{
    const auto throwing = packet(0, QByteArray("\x01\x00\x09\x02\x01" "THROW", 10), 512);
    const auto good = packet(1, frame(1), 512);
    warnings.clear();
    qInstallMessageHandler(captureWarnings);
    const QStringList first = m_decoder->shortDecode(asPacket(throwing));
    const bool firstError = m_decoder->error;
    const QStringList second = m_decoder->shortDecode(asPacket(throwing));
    const QList<DecodedLayer> layers = m_decoder->fullDecode(asPacket(throwing));
    m_decoder->refreshFilters();
    const bool passes = m_decoder->passesFilter(asPacket(throwing));
    m_decoder->buildColumns();
    qInstallMessageHandler(nullptr);

    const QStringList marked = {"Tue Nov 14 2023", "22:13:20.000512", "0", "-", "-", "-", "-", "-", "-"};
    QCOMPARE(first, marked);
    QVERIFY(firstError);
    QCOMPARE(second, marked);
    QVERIFY(layers.isEmpty());
    QVERIFY(!passes);
    QCOMPARE(warnings, QStringList{"MDecoder: codec 'TEST/A' failed: testcodec: decode asked to throw"});
    QCOMPARE(m_decoder->shortDecode(asPacket(good)).value(4), QString("ALPHA"));
    QVERIFY(!m_decoder->error);
}

void TestMDecoder::fullDecode_data()
{
    QTest::addColumn<unsigned>("link");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withFcs");
    QTest::addColumn<QStringList>("layers");

    QTest::newRow("A frame") << 0u << frame(1) << true
                             << QStringList{"TL2: TL2 alpha/type=1/flags=00", "TL3: TL3/cic=258/cdpn=55"};
    QTest::newRow("A frame without CdPN") << 1u << QByteArray("\x05\x10\x01\x00\x01", 5) << true
                                          << QStringList{"TL2: TL2 alpha/type=5/flags=10", "TL3: TL3/cic=256/cdpn="};
    QTest::newRow("B frame") << 2u << frame(2) << true
                             << QStringList{"TL2: TL2 alpha/type=2/flags=00", "TLB: TLB/tei=9/callref=258"};
    QTest::newRow("short frame has one layer") << 0u << QByteArray("\x01\x00", 2) << true
                                               << QStringList{"TL2: TL2 alpha/short frame"};
    QTest::newRow("link without decoder") << 3u << frame(1) << true << QStringList();
    QTest::newRow("link 4") << 4u << frame(1) << true << QStringList();
    QTest::newRow("one-octet body") << 0u << QByteArray("\x01", 1) << false << QStringList();
}

void TestMDecoder::fullDecode()
{
    QFETCH(unsigned, link);
    QFETCH(QByteArray, body);
    QFETCH(bool, withFcs);
    QFETCH(QStringList, layers);

    const auto bytes = packet(link, body, 7, withFcs);
    QStringList got;
    for (const DecodedLayer& layer : m_decoder->fullDecode(asPacket(bytes)))
        got << layer.name + ": " + layer.lines.join("/");
    QCOMPARE(got, layers);
    QCOMPARE(m_decoder->fullDecode(nullptr).size(), 0);
}

void TestMDecoder::passesFilter_data()
{
    QTest::addColumn<unsigned>("link");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("withFcs");
    QTest::addColumn<bool>("passes");

    QTest::newRow("A: CIC in the list") << 0u << frame(1) << true << true;
    QTest::newRow("A: CIC not in the list") << 1u << QByteArray("\x01\x00\x09\x07\x00", 5) << true << false;
    QTest::newRow("A: flags bit 1 fails") << 0u << frame(1, 2) << true << false;
    QTest::newRow("A: short frame has no CIC") << 0u << QByteArray("\x01\x00\x09", 3) << true << false;
    QTest::newRow("A: one-octet body") << 0u << QByteArray("\x01", 1) << false << false;
    QTest::newRow("B: spec-none passes after setSpec cleared it") << 2u << frame(2) << true << true;
    QTest::newRow("B: flags bit 1 fails") << 2u << frame(2, 2) << true << false;
    QTest::newRow("link without decoder") << 3u << frame(1) << true << true;
    QTest::newRow("link 4") << 4u << frame(1) << true << true;
}

void TestMDecoder::passesFilter()
{
    QFETCH(unsigned, link);
    QFETCH(QByteArray, body);
    QFETCH(bool, withFcs);
    QFETCH(bool, passes);

    const auto bytes = packet(link, body, 7, withFcs);
    m_decoder->buildColumns();
    QCOMPARE(m_decoder->passesFilter(asPacket(bytes)), true);
    m_decoder->refreshFilters();
    QCOMPARE(m_decoder->passesFilter(asPacket(bytes)), passes);
}

void TestMDecoder::noGroupPassesNothing()
{
    MDecoder fresh("zr", FixtureDir + "/codecs.conf", FixtureDir);
    const auto bytes = packet(0, frame(1));
    QCOMPARE(fresh.passesFilter(asPacket(bytes)), false);
    QCOMPARE(fresh.columnTitles(), QStringList({"Date", "Time", "Link"}));
    QCOMPARE(fresh.shortDecode(asPacket(bytes)).size(), 3);
    QCOMPARE(fresh.shortDecode(nullptr), QStringList());
}

QTEST_GUILESS_MAIN(TestMDecoder)
#include "tst_mdecoder.moc"
