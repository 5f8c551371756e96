// The SS7/TCAP codec front: codec info, decoder construction, fields, listings by
// subsystem, the filter stages and the failure paths, over the descriptions as written.

#include "sccpfixture.h"

#include "SccpCodecInfo.h"
#include "SccpDecoder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sccptest;
using Codec::SccpCodecInfo;

namespace {

// newDecoder hands over a raw pointer; wrapping it at once gives each test ownership, so the
// decoder is freed even when a check returns early.
std::unique_ptr<Codec::Decoder> decoderFor(const Codec::CodecInfo& info)
{
    return std::unique_ptr<Codec::Decoder>(info.newDecoder());
}

bool decode(Codec::Decoder& d, const QByteArray& frame)
{
    return d.decode(frame.constData(), static_cast<unsigned>(frame.size()));
}

// In the order getSubsystems must return them, from the lowest layer to the highest.
const QStringList kSubsystems{"MTP2", "MTP3", "SCCP", "TCAP", "MAP"};

} // namespace

// Each test builds its own collection, codec info and decoder, so filter settings and failures do
// not pass from one test to another. They are declared in that order, and the decoder is therefore
// destroyed first and the collection last.
class TestSccpFront : public QObject {
    Q_OBJECT

private slots:
    void codecInfo_data();
    void codecInfo();
    void setSpecAndSpecNone();
    void registration();
    void loadFailure_data();
    void loadFailure();
    void infoFieldLists();
    void fields_data();
    void fields();
    void textsBySubsystem();
    void throwingDecode();
    void staleVerdict();
    void badLength_data();
    void badLength();
    void notReady();
    void isupFrameMarked();
    void deepestLayer_data();
    void deepestLayer();
    void filterError();
};

void TestSccpFront::codecInfo_data()
{
    QTest::addColumn<QString>("without");
    // A null string stands for a valid codec info; codecInfo derives the other expectations from
    // it.
    QTest::addColumn<QString>("error");
    QTest::newRow("all five") << QString() << QString();
    QTest::newRow("no SCCP") << "SCCP" << "SS7/TCAP: Can't find SCCP subsystem specification";
    QTest::newRow("no MAP") << "MAP" << "SS7/TCAP: Can't find MAP subsystem specification";
}

void TestSccpFront::codecInfo()
{
    QFETCH(QString, without);
    QFETCH(QString, error);
    auto c = collection(QString(), without);
    const SccpCodecInfo info(c.get());
    QCOMPARE(info.isValid(), error.isNull());
    QCOMPARE(info.errorText(), error);
    QCOMPARE(info.getName(), QStringLiteral("SS7/TCAP"));
    QCOMPARE(info.getSubsystems(), kSubsystems);
    QCOMPARE(info.specMap().name, QStringLiteral("SccpCodecSpecs"));
    // An invalid info offers no fields, so the name of the field list is checked for the valid
    // case alone.
    QCOMPARE(info.getFields().count(), error.isNull() ? 10 : 0);
    if (error.isNull())
        QCOMPARE(info.getFields().name(), QStringLiteral("SccpCodecFields"));
    // A null collection must give an error text and not a crash.
    const SccpCodecInfo none(nullptr);
    QCOMPARE(none.errorText(), QStringLiteral("SS7/TCAP: SubsystemCollection is not initialized"));
}

void TestSccpFront::setSpecAndSpecNone()
{
    auto c = collection();
    // Second variants under the same titles, so that setSpec has something to switch to.
    addVariant(*c, "TCAP", "TCAP-b", descriptionFile("tcap.db"));
    addVariant(*c, "MAP", "MAP-b", descriptionFile("map.db"));
    addVariant(*c, "ISUP", "ISUP", descriptionFile("isup.db"));
    SccpCodecInfo info(c.get());
    // Cleared before setSpec on purpose: in this order a setSpec that reset the flag would be
    // noticed. The flag of MAP is left alone and must still be true at the end.
    info.setSpecNone("TCAP", false);
    QVERIFY(info.setSpec("TCAP", *(*(*c)["TCAP"])["TCAP-b"]));
    QVERIFY(info.setSpec("MAP", *(*(*c)["MAP"])["MAP-b"]));
    // ISUP is in the collection but is not one of the five subsystems of this codec, so the call
    // must be refused.
    QVERIFY(!info.setSpec("ISUP", *(*(*c)["ISUP"])["ISUP"]));
    // setSpec leaves the getSpecNone flag as it was.
    QVERIFY(!info.getSpecNone("TCAP"));
    QVERIFY(info.getSpecNone("MAP"));
}

void TestSccpFront::registration()
{
    auto c = collection();
    // The result is an array ended by a null pointer, with a single codec info in it.
    Codec::CodecInfo** first = Codec::registerSccpCodec(c.get());
    QVERIFY(first && first[0] && first[0]->isValid());
    QCOMPARE(first[1], nullptr);
    const auto d = decoderFor(*first[0]);
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
    QVERIFY(decode(*d, mapBegin()));
}

void TestSccpFront::loadFailure_data()
{
    QTest::addColumn<bool>("missing");
    QTest::newRow("missing SCCP file") << true;
    QTest::newRow("SCCP file with a syntax error") << false;
}

void TestSccpFront::loadFailure()
{
    QFETCH(bool, missing);
    QTemporaryDir dir;
    // The first path lies in a new, empty directory, so the file cannot exist. The second file
    // exists but cannot be parsed. Both must end in the same error.
    auto c = collection(missing ? dir.filePath("missing.db") : dataFile("isup_syntax.db"));
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // The message quotes the display text that collection() gave the variant, not the bare title.
    QCOMPARE(d->errorMessage(), QStringLiteral("Error loading subsystem 'SCCP (test)'"));
    QVERIFY(!d->isReady());
    // A decoder that failed to load has no filter, so code using filter() has to check isReady
    // first.
    QCOMPARE(d->filter(), nullptr);
}

void TestSccpFront::infoFieldLists()
{
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    const auto& lists = d->getInfoFieldList();
    QCOMPARE(lists.keys(), (QStringList{"messages", "tcap_messages"}));
    QCOMPARE(lists["messages"].size(), 20);
    // The keys are message type codes and start at 1, not positions in a list; code 9 is UDT.
    QCOMPARE(lists["messages"].firstKey(), 1u);
    QCOMPARE(lists["messages"].lastKey(), 20u);
    QCOMPARE(lists["messages"][9], QStringLiteral("UDT"));
    QCOMPARE(lists["tcap_messages"].keys(), (QList<unsigned>{0, 1, 2, 3, 4}));
    QCOMPARE(lists["tcap_messages"][4], QStringLiteral("Unidirectional"));
    // No message names: every row keeps the default colour.
    QVERIFY(decode(*d, mapBegin()));
    QCOMPARE(d->highlight(), 0ul);
}

void TestSccpFront::fields_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("info");
    // Empty for the FISU, which ends at MTP2 and has no network indicator.
    QTest::addColumn<QString>("ni");
    QTest::newRow("MAP Begin") << mapBegin() << "UDT Begin" << "updateLocation" << "2";
    QTest::newRow("SCMG") << corpusFrame("SCMG SSP") << "UDT SSP" << "SSN 8 PC 300" << "2";
    QTest::newRow("FISU") << fisu() << "FISU" << "" << "";
}

void TestSccpFront::fields()
{
    QFETCH(QByteArray, frame);
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(decode(*d, frame));
    QCOMPARE(d->getField(0), QStringLiteral("SS7/TCAP"));
    // QTEST compares with the named column of the current row, so no QFETCH is needed for it.
    QTEST(d->getField(1), "type");
    QTEST(d->getField(2), "ni");
    QTEST(d->getField(9), "info");
    // These fields are empty but not null. QCOMPARE treats the two as equal, so isNull needs a
    // check of its own.
    for (long key : {6L, 7L, 8L}) {
        QCOMPARE(d->getField(key), QStringLiteral(""));
        QVERIFY(!d->getField(key).isNull());
    }
    // Valid keys run from 0 to 9; one beyond either end gives a null string.
    QVERIFY(d->getField(10).isNull());
    QVERIFY(d->getField(-1).isNull());
    QCOMPARE(d->getField(QStringLiteral("CIC")), d->getField(5));
}

void TestSccpFront::textsBySubsystem()
{
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(decode(*d, mapBegin()));
    // The dialogue part belongs to the TCAP text and the component to the MAP text. The negative
    // checks below make sure that neither text holds lines of the other.
    const QString tcap = d->getTextBySubsystem("TCAP");
    const QString map = d->getTextBySubsystem("MAP");
    QVERIFY(tcap.startsWith(QStringLiteral("TCAP\n")));
    QVERIFY(tcap.contains(QStringLiteral("Originating transaction ID")));
    QVERIFY(tcap.contains(QStringLiteral("Dialogue request (AARQ)")));
    QVERIFY(!tcap.contains(QStringLiteral("Invoke")));
    QVERIFY(map.startsWith(QStringLiteral("MAP\n")));
    QVERIFY(map.contains(QStringLiteral("updateLocation")));
    QVERIFY(map.contains(QStringLiteral("262011234567890")));
    QVERIFY(!map.contains(QStringLiteral("Originating transaction ID")));
    const QString all = d->getAllAsText();
    // One heading for each of the five levels that a MAP message passes through.
    QCOMPARE(all.count(QStringLiteral("Layer: ")), 5);
}

void TestSccpFront::throwingDecode()
{
    // This SCCP description loads without an error and fails once a message is decoded, so the
    // decoder is ready and the failure comes from decode.
    auto c = collection(dataFile("sccp_nomtype.db"));
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
    d->filter()->enabled = true;
    {
        // The inner block ends the capture before the next decode, and exactly one debug line may
        // come from the failing frame.
        DebugCapture debug;
        QVERIFY(!decode(*d, mapBegin()));
        QCOMPARE(debug.lines().size(), 1);
        QCOMPARE(debug.count(QStringLiteral("TCAP/MAP Decoding error: SCCPProtocol :: decodeMessage: "
                                            "Required component not present")), 1);
    }
    QVERIFY(!d->filterPassed());
    QVERIFY(!d->lastDecodeOk());
    // The decoder must stay usable after an exception. A FISU ends at MTP2 and so does not reach
    // the failing SCCP description.
    QVERIFY(decode(*d, fisu()));
    QVERIFY(d->filterPassed());
}

// A frame that fails before decoding never keeps the verdict of the frame before it.
void TestSccpFront::staleVerdict()
{
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    d->filter()->enabled = true;
    // Sets a passing verdict first; otherwise the false at the end would prove nothing.
    QVERIFY(decode(*d, mapBegin()));
    QVERIFY(d->filterPassed());
    DebugCapture debug;
    QVERIFY(!d->decode(nullptr, 5));
    QVERIFY(!d->filterPassed());
}

void TestSccpFront::badLength_data()
{
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<unsigned>("length");
    // One above the limit of 300, the smallest length that must be refused.
    QTest::newRow("above 300") << false << 301u;
    // As a signed 32-bit number this is -2, so a signed comparison with the limit would let it
    // through.
    QTest::newRow("wrapped length") << false << 0xfffffffeu;
    QTest::newRow("null data") << true << 4u;
}

void TestSccpFront::badLength()
{
    QFETCH(bool, nullData);
    QFETCH(unsigned, length);
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // Fills the fields first, so the null fields at the end show that the refused frame cleared
    // them.
    QVERIFY(decode(*d, mapBegin()));
    // Longer than 301 octets, so that row fails by its length and not by a short buffer.
    const QByteArray big(400, '\0');
    DebugCapture debug;
    QVERIFY(!d->decode(nullData ? nullptr : big.constData(), length));
    // Compares the whole list, so a second debug line would fail too. The length is printed
    // unsigned, 4294967294 for the wrapped one.
    QCOMPARE(debug.lines(), QStringList{QStringLiteral("SccpDecoder: bad frame length %1").arg(length)});
    QVERIFY(d->getField(1).isNull());
    QVERIFY(d->getField(9).isNull());
}

void TestSccpFront::notReady()
{
    auto c = collection(dataFile("missing.db"));
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(!d->isReady());
    DebugCapture debug;
    QVERIFY(!decode(*d, mapBegin()));
    // Decoding without loaded descriptions fails quietly: the error from construction is kept, and
    // no debug line is added for each frame.
    QVERIFY(debug.lines().isEmpty());
    QCOMPARE(d->errorMessage(), QStringLiteral("Error loading subsystem 'SCCP (test)'"));
}

void TestSccpFront::isupFrameMarked()
{
    auto c = collection();
    const SccpCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // The frame counts as failed, yet its listing stays available and holds the reason.
    QVERIFY(!decode(*d, corpusFrame("SI 5")));
    QVERIFY(d->getAllAsText().contains(QStringLiteral("Sorry. ISUP not currently supported.")));
}

void TestSccpFront::deepestLayer_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("deepest");
    QTest::newRow("FISU") << fisu() << "MTP2";
    QTest::newRow("SCMG UDT") << corpusFrame("SCMG SST") << "SCCP";
    QTest::newRow("CAP Begin") << capBegin() << "TCAP";
    QTest::newRow("MAP Begin") << mapBegin() << "MAP";
}

// The getSpecNone stage asks for the deepest layer's subsystem, and only for it.
void TestSccpFront::deepestLayer()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, deepest);
    // Turns off one subsystem at a time. For the FISU, turning off MTP2 must block the frame,
    // while each of the other four must let it pass.
    for (const QString& off : kSubsystems) {
        auto c = collection();
        SccpCodecInfo info(c.get());
        info.setSpecNone(off, false);
        const auto d = decoderFor(info);
        d->filter()->enabled = true;
        // The frame decodes in each round; the switched-off subsystem affects the filter verdict
        // and not the result of decode.
        QVERIFY(decode(*d, frame));
        QCOMPARE(d->filterPassed(), off != deepest);
    }
}

// "MTP2 Not Loaded" from the filter decision fails the frame without a debug line.
void TestSccpFront::filterError()
{
    Codec::SubsystemCollection c;
    // The MTP2 title points at the MTP3 description, so all files load and the decoder is ready,
    // but MTP2 itself is missing.
    addVariant(c, "MTP2", "MTP2", descriptionFile("mtp3.db"));
    addVariant(c, "MTP3", "MTP3", descriptionFile("mtp3.db"));
    addVariant(c, "SCCP", "SCCP", descriptionFile("sccp.db"));
    addVariant(c, "TCAP", "TCAP", descriptionFile("tcap.db"));
    addVariant(c, "MAP", "MAP", descriptionFile("map.db"));
    const SccpCodecInfo info(&c);
    const auto d = decoderFor(info);
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
    // The error comes from the filter decision, so the filter has to be on for it to appear.
    d->filter()->enabled = true;
    DebugCapture debug;
    QVERIFY(!decode(*d, mapBegin()));
    QVERIFY(!d->filterPassed());
    QVERIFY(debug.lines().isEmpty());
}

QTEST_GUILESS_MAIN(TestSccpFront)
#include "tst_sccp_front.moc"
