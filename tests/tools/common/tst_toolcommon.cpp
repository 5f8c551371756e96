// tools/common: what the frame builders, corpus tools and dump tools share.

#include "CorpusMix.h"
#include "DumpTool.h"
#include "ListingText.h"
#include "PcapFile.h"
#include "PcapReader.h"

#include <QTest>

namespace {

// Two levels of a listing as the engine writes it: offset, bits, label with dots, value.
const char kListing[] =
    "MTP3\n"
    "0 4 Service indicator.......... 5 ISUP\n"
    "4 2 Spare...................... 0\n"
    "32 4 Signalling link selection. 11\n"
    "ISUP\n"
    "0 8 Parameter.................. 4 Called party number\n"
    "8 8 Parameter.................. 10 Calling party number\n"
    "16 8 Parameter ................. 49\n"
    "24 8 Parameter.................. x\n"
    "32 8 Last Parameter............. 7\n";

} // namespace

// Tests the helpers that the tools share: searching a listing, quoting CSV cells, writing and
// reading pcap images, and the registry of mixes. A slot with a _data partner is table driven: Qt
// Test calls the partner first and then runs the slot once for each row. The pcap tests build
// their images in memory with pcapFile and give the same octets to the readers, so no capture file
// is needed.
class TstToolCommon : public QObject {
    Q_OBJECT

private slots:
    void listingNumbers_data();
    void listingNumbers();
    void listingWords_data();
    void listingWords();
    void csvCell_data();
    void csvCell();
    void pcapKeepsLinkTypeAndFrames();
    void pcapCutLastRecord();
    void pcapDamagedRecord_data();
    void pcapDamagedRecord();
    void mixRegistryOrder();
};

// The column first is what listingNumber gives for a label, and all is what listingNumbers gives,
// joined with commas. A label without a number has -1 and an empty string.
void TstToolCommon::listingNumbers_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<long>("first");
    QTest::addColumn<QString>("all");

    QTest::newRow("one line") << "Service indicator" << 5L << "5";
    // The lines hold 4, 10, 49, x and 7 in that order. The x drops out without ending the search,
    // and the line with a blank before its dots counts like the others.
    QTest::newRow("label ending in a dot run") << "Signalling link selection" << 11L << "11";
    // "Last Parameter" also holds the label, but after a blank: it counts.
    QTest::newRow("every occurrence, a non-number skipped") << "Parameter" << 4L << "4,10,49,7";
    // The text does occur in "Service indicator", but right after a letter, so it is no match.
    QTest::newRow("label inside a word does not count") << "ndicator" << -1L << "";
    QTest::newRow("absent") << "Nature of address" << -1L << "";
}

void TstToolCommon::listingNumbers()
{
    QFETCH(QString, label);
    QFETCH(long, first);
    QFETCH(QString, all);
    const QString listing = QString::fromLatin1(kListing);
    QCOMPARE(listingNumber(listing, label), first);
    // The leading :: reaches the free function, which the slot of the same name hides inside the
    // class.
    QCOMPARE(::listingNumbers(listing, label), all);
}

void TstToolCommon::listingWords_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("words");

    // The middle column differs in case and in its stars from line to line, which must not disturb
    // finding the label or the word after the dots.
    const QString digits = QStringLiteral(
        "      19 ***B5*** Address signals............... 4917010900\n"
        "      30 ***b36** Address signals............... 491701000\n"
        "      40 ***B4*** Originating transaction ID.... 0A0B0C0D\n");
    // Longer than a number may be, and in hex: the word as it stands.
    QTest::newRow("digits, every occurrence") << digits << "Address signals"
                                              << "4917010900,491701000";
    QTest::newRow("hex octets") << digits << "Originating transaction ID" << "0A0B0C0D";
    QTest::newRow("absent") << digits << "IMSI" << "";
    // The dots are filler and not a value, so a label with nothing behind them gives an empty
    // string.
    QTest::newRow("nothing after the label")
        << QStringLiteral("        imsi..........................\n") << "imsi" << "";
}

void TstToolCommon::listingWords()
{
    QFETCH(QString, listing);
    QFETCH(QString, label);
    QTEST(::listingWords(listing, label), "words");
}

void TstToolCommon::csvCell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << "IAM" << "IAM";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("comma") << "1,2" << "\"1,2\"";
    // Each inner quote becomes two and the whole cell is then wrapped in a pair, so a "b" turns
    // into "a ""b""".
    QTest::newRow("quote doubled") << "a \"b\"" << "\"a \"\"b\"\"\"";
    // The break stays as it is inside the quotes; it is not escaped or replaced.
    QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
}

void TstToolCommon::csvCell()
{
    QFETCH(QString, text);
    QFETCH(QString, cell);
    QCOMPARE(zrtool::csvCell(text), cell);
}

// LAPD (203) frames written and read back, through both readers.
void TstToolCommon::pcapKeepsLinkTypeAndFrames()
{
    // The empty frame in the middle checks that a record of length 0 comes back as a frame of its
    // own and does not shift the one after it.
    const std::vector<zrtool::NamedFrame> frames{{"RR", {0x02, 0x01, 0x01, 0x0b}}, {"empty", {}},
                                                 {"UI", {0x00, 0x01, 0x03, 0x08, 0x01}}};
    const zrtool::Bytes image = zrtool::pcapFile(frames, 203);
    std::string error;
    uint32_t linkType = 0;
    const auto read = zrtool::parsePcap(image.data(), image.size(), &error, &linkType);
    QVERIFY2(read, error.c_str());
    QCOMPARE(linkType, 203u);
    QCOMPARE(read->size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        QVERIFY((*read)[i] == frames[i].bytes);

    const auto views = zrtool::pcapRecords(image.data(), image.size(), &error);
    QVERIFY(views);
    QCOMPARE(views->size(), frames.size());
    // The records are views into image and not copies: the last frame has 5 octets, so it must
    // start 5 before the end. Such views are valid only as long as image lives and is not resized.
    QCOMPARE(views->at(2).data(), image.data() + image.size() - 5);

    PcapFrames qt;
    QString qtError;
    QVERIFY(parsePcap(QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())),
                      &qt, &qtError));
    QCOMPARE(qt.linkType, 203u);
    QCOMPARE(qt.frames.size(), 3);
    // The length is given because the data begins with a zero octet, at which a plain C string
    // would end.
    QCOMPARE(qt.frames[2], QByteArray("\x00\x01\x03\x08\x01", 5));
}

void TstToolCommon::pcapCutLastRecord()
{
    // The image has 24 + (16 + 3) + (16 + 4) = 63 octets. Without the last one, record 2 still
    // claims 4 octets but only 3 are left, so it is dropped and the read succeeds with record 1
    // alone.
    zrtool::Bytes image = zrtool::pcapFile(std::vector<zrtool::Bytes>{{1, 2, 3}, {4, 5, 6, 7}}, 140);
    image.pop_back();
    std::string error;
    const auto read = zrtool::parsePcap(image.data(), image.size(), &error);
    QVERIFY(read);
    QCOMPARE(read->size(), std::size_t(1));

    // Four octets cannot hold the 24-octet file header, so here the whole read fails, unlike a cut
    // in a later record.
    const zrtool::Bytes notPcap{1, 2, 3, 4};
    QVERIFY(!zrtool::parsePcap(notPcap.data(), notPcap.size(), &error));
    QCOMPARE(error, std::string("not a pcap file: too short"));
}

void TstToolCommon::pcapDamagedRecord_data()
{
    // Records of 3, 4 and 2 octets: headers at 24, 43 and 63, the file 81 octets long.
    QTest::addColumn<int>("size");
    // Offset of the record header whose length field is overwritten with the next column; 0 leaves
    // the image as built, as no record header can start there.
    QTest::addColumn<int>("lengthAt");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("damage");

    QTest::newRow("whole") << 81 << 0 << 0u << 3 << "" << "";
    // Writes the length that is already there: 63 + 16 + 2 = 81, so a record that ends exactly at
    // the end of the file is whole.
    QTest::newRow("last record ends on the last byte") << 81 << 63 << 2u << 3 << "" << "";
    QTest::newRow("last record one byte short")
        << 80 << 0 << 0u << 2 << "record 3 at offset 63 is cut short: length 2, 1 bytes left; it is left out" << "";
    // 70 - 63 leaves 7 of the 16 header octets, so there is no complete length to report.
    QTest::newRow("last header cut") << 70 << 0 << 0u << 2
                                     << "record 3 at offset 63 is cut short: the file ends inside its header" << "";
    // The data of record 2 starts at 43 + 16 = 59, which leaves 81 - 59 = 22 octets; 23 is the
    // smallest length that does not fit.
    QTest::newRow("length one past the end, more data after")
        << 81 << 43 << 23u << 1 << "" << "record 2 at offset 43: length 23 runs past the end of the file";
    // 262144 is 256 * 1024 and still an allowed length, so the complaint is about the end of the
    // file. One more, in the next row, is refused for its size, although it runs past the end as
    // well.
    QTest::newRow("length at 256 KiB runs past") << 81 << 43 << 262144u << 1 << ""
                                                 << "record 2 at offset 43: length 262144 runs past the end of the file";
    QTest::newRow("length above 256 KiB") << 81 << 43 << 262145u << 1 << ""
                                          << "record 2 at offset 43: length 262145 is too large";
}

// Lengths that the file cannot hold: a capture cut short keeps what came before it with a
// warning, a damaged length is named with its record and offset.
void TstToolCommon::pcapDamagedRecord()
{
    QFETCH(int, size);
    QFETCH(int, lengthAt);
    QFETCH(quint32, length);
    QFETCH(int, frames);
    QFETCH(QString, warning);
    QFETCH(QString, damage);

    zrtool::Bytes image = zrtool::pcapFile(std::vector<zrtool::Bytes>{{1, 2, 3}, {4, 5, 6, 7}, {8, 9}}, 140);
    QCOMPARE(image.size(), std::size_t(81));
    image.resize(std::size_t(size));
    if (lengthAt != 0) {
        // The captured length sits 8 octets into a record header, after the two time fields, and
        // is written low octet first: 262145 becomes 01 00 04 00.
        for (int i = 0; i < 4; ++i)
            image[std::size_t(lengthAt + 8 + i)] = uint8_t(length >> (8 * i));
    }
    PcapFrames read;
    QString error;
    QVERIFY(parsePcap(QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())),
                      &read, &error));
    // This reader returns true even for a damaged file: the frames before the damage are kept, and
    // the trouble is told in warning or damage.
    QCOMPARE(read.frames.size(), frames);
    QCOMPARE(read.warning, warning);
    QCOMPARE(read.damage, damage);

    std::string plainError;
    const auto plain = zrtool::parsePcap(image.data(), image.size(), &plainError);
    // The plain reader has no place for a partial result, so damage makes it fail with the same
    // text, while a record cut short at the end is accepted by both.
    QCOMPARE(bool(plain), damage.isEmpty());
    if (!plain)
        QCOMPARE(QString::fromStdString(plainError), damage);
}

void TstToolCommon::mixRegistryOrder()
{
    auto build = [](const zrtool::MixOptions& o) {
        // Makes as many equal frames as the options ask for, so the size of the result shows which
        // options reached the builder.
        return std::vector<zrtool::NamedFrame>(o.count, zrtool::NamedFrame{"x", {1}});
    };
    zrtool::MixRegistry registry({{"base", "built in", build}});
    QVERIFY(registry.add({"extra", "added", build}));
    QCOMPARE(registry.all().size(), std::size_t(2));
    // An added mix goes behind the ones given to the constructor, so the built-in one stays in
    // front.
    QCOMPARE(registry.all().front().name, std::string("base"));
    QVERIFY(registry.find("extra"));
    QCOMPARE(registry.find("extra")->build({3, 1}).size(), std::size_t(3));
    QVERIFY(!registry.find("nosuch"));
}

QTEST_GUILESS_MAIN(TstToolCommon)
#include "tst_toolcommon.moc"
