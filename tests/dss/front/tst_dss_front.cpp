// The DSS1 and EDSS1 codec fronts over an in-memory collection: registration, codec-info
// errors, spec-none flags, fields, listing texts and the filter stages.

#include "frontfixture.h"

#include "Decoder.h"
#include "DebugCapture.h"
#include "Dss1CodecInfo.h"
#include "Fields.h"
#include "VariantTuning.h"

#include <QtTest>

#include <memory>

using namespace dsstest;
namespace f = dssframes;
using dssframes::operator+;

namespace {

// newDecoder returns an owning raw pointer, so it is wrapped at once. The tests declare
// collection, info and decoder in that order, and so destroy them in reverse.
std::unique_ptr<Codec::Decoder> decoderOf(const Codec::CodecInfo& info)
{
    return std::unique_ptr<Codec::Decoder>(info.newDecoder());
}

// The result says whether the frame decoded without an error; the filter verdict is separate and
// is read with filterPassed afterwards.
bool decode(Codec::Decoder& d, const QByteArray& frame)
{
    return d.decode(frame.constData(), unsigned(frame.size()));
}

} // namespace

class TstDssFront : public QObject {
    Q_OBJECT

private slots:
    void registration();
    void missingEdss1();
    void nullCollection();
    void specNone();
    void fields();
    void info_data();
    void info();
    void listing();
    void textBySubsystem();
    void stages_data();
    void stages();
    void causeListWithCallTracking_data();
    void causeListWithCallTracking();
    void badFrames();
};

// Registration fills an array that ends with a null entry, here after two codecs. The test also
// pins what a repeated registration does to that array and to the objects it held.
void TstDssFront::registration()
{
    auto c = collection();
    Codec::CodecInfo** infos = Codec::registerDssCodecs(c.get());
    QVERIFY(infos[0] && infos[1]);
    QCOMPARE(infos[2], nullptr);
    QCOMPARE(infos[0]->getName(), QStringLiteral("DSS1/PRI"));
    QCOMPARE(infos[1]->getName(), QStringLiteral("EDSS1/PRI"));
    QVERIFY(infos[0]->isValid());
    QVERIFY(infos[1]->isValid());
    QCOMPARE(infos[0]->getSubsystems(), (QStringList{"DSS1_L2", "DSS1_L3/PRI"}));
    QCOMPARE(infos[1]->getSubsystems(), (QStringList{"EDSS1_L2", "EDSS1_L3/PRI"}));
    // Compares addresses, not contents: both codecs must share a single field table.
    QCOMPARE(&infos[0]->getFields(), &infos[1]->getFields());
    QCOMPARE(infos[0]->getFields().count(), 8);
    // The lowest title is the default variant.
    QCOMPARE(infos[0]->getSpec("DSS1_L3/PRI")->title(), QStringLiteral("DSS1"));
    QCOMPARE(infos[1]->getSpec("EDSS1_L3/PRI")->title(), QStringLiteral("EDSS1"));
    // Kept before the second call, because that call overwrites the slot.
    Codec::CodecInfo* first = infos[0];
    // The same array comes back with a new object in its first slot, and the object from the first
    // call must still be usable.
    QCOMPARE(Codec::registerDssCodecs(c.get()), infos);
    QVERIFY(infos[0] != first);
    QCOMPARE(first->getName(), QStringLiteral("DSS1/PRI"));
}

// With the layer-3 subsystem absent, only the EDSS1 info becomes invalid. It still has to give its
// reason and its eight fields, so a caller can question it without a valid specification.
void TstDssFront::missingEdss1()
{
    auto c = collection(false);
    Codec::Dss1CodecInfo dss1(c.get());
    Codec::Edss1CodecInfo edss1(c.get());
    QVERIFY(dss1.isValid());
    QVERIFY(!edss1.isValid());
    QCOMPARE(edss1.errorText(), QStringLiteral("EDSS1/PRI: Can't find EDSS1_L3/PRI subsystem specification"));
    QCOMPARE(edss1.getFields().count(), 8);
}

// A null collection is an accepted argument: the constructor must not dereference it but leave the
// info invalid with an error text.
void TstDssFront::nullCollection()
{
    Codec::Dss1CodecInfo dss1(nullptr);
    QVERIFY(!dss1.isValid());
    QCOMPARE(dss1.errorText(), QStringLiteral("DSS1/PRI: SubsystemCollection is not initialized"));
}

// The spec-none flag starts false, can be set by hand, and is cleared again by a successful
// setSpec.
void TstDssFront::specNone()
{
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    QVERIFY(!info.getSpecNone("DSS1_L2"));
    const Codec::Spec* spec = (*c)["DSS1_L2"]->first();
    info.setSpecNone("DSS1_L2", true);
    QVERIFY(info.getSpecNone("DSS1_L2"));
    QVERIFY(info.setSpec("DSS1_L2", *spec));
    QVERIFY(!info.getSpecNone("DSS1_L2"));
    // A subsystem that the codec does not have refuses a spec and reads as spec-none, so the two
    // answers differ from those for DSS1_L2.
    QVERIFY(!info.setSpec("MTP2", *spec));
    QVERIFY(info.getSpecNone("MTP2"));
}

// Reads the fields by index and by name after a SETUP, then after a DISCONNECT on the same
// decoder. Valid indexes run from 0 to 7; index 4, the info text, has its own test.
void TstDssFront::fields()
{
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    auto d = decoderOf(info);
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
    QVERIFY(decode(*d, setupFrame(3, "123")));
    QCOMPARE(d->getField(0L), QStringLiteral("DSS1/PRI"));
    QCOMPARE(d->getField(1L), QStringLiteral("SETUP"));
    QCOMPARE(d->getField(2L), QStringLiteral("0"));
    QCOMPARE(d->getField(3L), QStringLiteral("3"));
    QCOMPARE(d->getField(5L), QStringLiteral("5551234"));
    QCOMPARE(d->getField(6L), QStringLiteral("123"));
    QCOMPARE(d->getField(7L), QStringLiteral(""));
    // One past the end and below zero must both give a null string instead of reading outside the
    // table.
    QVERIFY(d->getField(8L).isNull());
    QVERIFY(d->getField(-1L).isNull());
    QCOMPARE(d->getField(QStringLiteral("TEI")), d->getField(2L));
    // A name that is not in the field table is null as well.
    QVERIFY(d->getField(QStringLiteral("OPC")).isNull());
    // The second decode must replace every value of the first: the cause 16 appears and the
    // calling number 5551234 of the SETUP is gone.
    QVERIFY(decode(*d, disconnectFrame(3, 16)));
    QCOMPARE(d->getField(7L), QStringLiteral("16"));
    QCOMPARE(d->getField(5L), QStringLiteral(""));
    // The lists are keyed by the code on the wire, so message 5 is SETUP and cause 16 is normal
    // clearing.
    const auto& lists = d->getInfoFieldList();
    QCOMPARE(lists.value("messages").value(5), QStringLiteral("SETUP"));
    QCOMPARE(lists.value("cv").value(16), QStringLiteral("Normal call clearing"));
    QCOMPARE(lists.value("messages").size(), 43);
}

// The info text ends in " TS:n" only when the channel is given as a number (N/M 0). A slot map
// (N/M 1) or an absent element adds nothing, and an explicit interface identifier must not hide
// the number.
void TstDssFront::info_data()
{
    QTest::addColumn<bool>("edss1");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("suffix");
    const auto channel = [](const f::Bytes& ie) {
        return userFrame(f::q931({1, 0, 1}, f::mt::CALL_PROCEEDING, ie));
    };
    QTest::newRow("DSS1, N/M 0, channel 5") << false << channel(f::channelId(5)) << " TS:5";
    QTest::newRow("DSS1, N/M 0 with an interface identifier")
        << false << channel(f::channelId(9, false, 2)) << " TS:9";
    QTest::newRow("DSS1, N/M 1") << false << channel(f::channelId(5, true)) << "";
    QTest::newRow("DSS1, no channel identification") << false << channel({}) << "";
    QTest::newRow("EDSS1, N/M 0, channel 7") << true << channel(f::channelId(7)) << " TS:7";
}

void TstDssFront::info()
{
    QFETCH(bool, edss1);
    QFETCH(QByteArray, frame);
    QFETCH(QString, suffix);
    auto c = collection();
    std::unique_ptr<Codec::CodecInfo> info;
    if (edss1)
        info = std::make_unique<Codec::Edss1CodecInfo>(c.get());
    else
        info = std::make_unique<Codec::Dss1CodecInfo>(c.get());
    auto d = decoderOf(*info);
    QVERIFY(decode(*d, frame));
    const QString text = d->getField(4L);
    // Every string ends with an empty suffix, so for those rows endsWith proves nothing and the
    // absence of " TS:" is checked instead.
    QVERIFY2(text.endsWith(suffix) && (suffix.isEmpty() ? !text.contains(" TS:") : true), qPrintable(text));
}

// The listing is null until a frame has been decoded. After a SETUP it holds one block for LAPD
// and one for DSS1, in that order, and closes with a separator line.
void TstDssFront::listing()
{
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    auto d = decoderOf(info);
    QVERIFY(d->getAllAsText().isNull());
    QVERIFY(decode(*d, setupFrame(3, "123")));
    const QString all = d->getAllAsText();
    QCOMPARE(all.count("Layer: "), 2);
    QVERIFY(all.startsWith("Layer: LAPD\n"));
    QVERIFY(all.contains("Layer: DSS1\n"));
    QVERIFY(all.endsWith("----------\n"));
}

// Each subsystem gives the text of its own layer, headed by the variant title, and an unknown
// subsystem gives null. The second half repeats this with the A-bis variant in layer 3.
void TstDssFront::textBySubsystem()
{
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    auto d = decoderOf(info);
    QVERIFY(decode(*d, setupFrame(3, "123")));
    QVERIFY(d->getTextBySubsystem("DSS1_L2").startsWith("LAPD\n"));
    QVERIFY(d->getTextBySubsystem("DSS1_L3/PRI").startsWith("DSS1\n"));
    QVERIFY(d->getTextBySubsystem("MTP2").isNull());

    QString error;
    // The string has one entry per subsystem, in getSubsystems order: None for DSS1_L2, then the
    // A-bis variant for DSS1_L3/PRI.
    auto abisInfo = Codec::tuneCodecSpecs(&info, "None|GSM A-bis", &error);
    QVERIFY2(abisInfo, qPrintable(error));
    auto abis = decoderOf(*abisInfo);
    QVERIFY2(abis->isReady(), qPrintable(abis->errorMessage()));
    // The same A-bis decoder takes both message families: this OML frame comes with SAPI 62, the
    // RSL one below with SAPI 0.
    QVERIFY(decode(*abis, bytes(f::iFrame({62, 0, 1}, 0, 0, 0,
                                          f::oml(0x80, 0x80, 1, f::omlFormatted(0x61, 1, 0, 0xFF, 0xFF, {}))))));
    QVERIFY(abis->getTextBySubsystem("DSS1_L3/PRI").startsWith("GSM A-bis\n"));
    QCOMPARE(abis->getField(1L), QStringLiteral("State Changed Event Report"));
    QVERIFY(decode(*abis, userFrame(f::rsl(4, 0, 46, f::rslChannelNumber(1, 3)))));
    QVERIFY(abis->getTextBySubsystem("DSS1_L3/PRI").contains("RF CHANNEL RELEASE"));
    // An RSL channel number is not a Q.931 channel identification, so it must not add a time slot
    // to the info text.
    QCOMPARE(abis->getField(4L).contains(" TS:"), false);
}

// The rows walk through the stages in turn. A disabled filter passes whatever the rest says; an
// enabled one fails when spec-none is false; after that a cause list, if given, demands a frame
// whose cause is in it.
void TstDssFront::stages_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("specNone");
    QTest::addColumn<QString>("cv");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("passed");
    const QByteArray cause16 = disconnectFrame(1, 16);
    const QByteArray cause17 = disconnectFrame(1, 17);
    const QByteArray setup = setupFrame(1, "1");
    const QByteArray rr = bytes(f::sFrame({0, 0, 0}, f::SType::RR, 0, 0));
    // This SETUP would fail both later stages, as spec-none is false and it has no cause 16; it
    // passes only because the filter is off.
    QTest::newRow("disabled, spec-none false") << false << false << "16" << setup << true;
    QTest::newRow("spec-none false") << true << false << "" << cause16 << false;
    QTest::newRow("spec-none true, no list") << true << true << "" << setup << true;
    QTest::newRow("list 16,31, cause 16") << true << true << "16,31" << cause16 << true;
    QTest::newRow("list 16,31, cause 17") << true << true << "16,31" << cause17 << false;
    // A frame without any cause fails a cause list, whether it is a layer-3 message as here or a
    // bare supervisory frame as in the next row.
    QTest::newRow("list 16, no cause") << true << true << "16" << setup << false;
    QTest::newRow("list 16, an RR") << true << true << "16" << rr << false;
    QTest::newRow("spec-none true, RR without keys") << true << true << "" << rr << true;
}

void TstDssFront::stages()
{
    QFETCH(bool, enabled);
    QFETCH(bool, specNone);
    QFETCH(QString, cv);
    QFETCH(QByteArray, frame);
    QFETCH(bool, passed);
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    for (const QString& s : info.getSubsystems())
        info.setSpecNone(s, specNone);
    auto d = decoderOf(info);
    d->filter()->enabled = enabled;
    QVERIFY(d->filter()->setField("cv", cv));
    QVERIFY(decode(*d, frame));
    // The verdict belongs to the frame decoded last.
    QCOMPARE(d->filterPassed(), passed);
}

// One call: SETUP to 4930123, DISCONNECT with cause 16, RELEASE COMPLETE. The call
// table must follow the SETUP even while a cause list fails it.
void TstDssFront::causeListWithCallTracking_data()
{
    QTest::addColumn<QString>("cdpn");
    QTest::addColumn<QString>("cv");
    QTest::addColumn<QList<bool>>("passed");
    QTest::newRow("neither") << "" << "" << QList<bool>{true, true, true};
    // Only the SETUP carries the called number. The two later messages pass because the call table
    // remembers call 7 as selected.
    QTest::newRow("number filter alone") << "4930*" << "" << QList<bool>{true, true, true};
    QTest::newRow("cause list alone") << "" << "16" << QList<bool>{false, true, false};
    // The SETUP has no cause and fails the list, yet the DISCONNECT passes, which is possible only
    // if the failed SETUP was still entered in the call table. RELEASE COMPLETE is sent without a
    // cause and fails.
    QTest::newRow("both: the DISCONNECT of the selected call") << "4930*" << "16" << QList<bool>{false, true, false};
    // 5* does not match 4930123, so cause 16 alone does not let the DISCONNECT through.
    QTest::newRow("both, another number") << "5*" << "16" << QList<bool>{false, false, false};
}

// Sends the three frames through one decoder, in call order, because the call table lives across
// decodes; a fresh decoder per frame would lose the selection made by the SETUP.
void TstDssFront::causeListWithCallTracking()
{
    QFETCH(QString, cdpn);
    QFETCH(QString, cv);
    QFETCH(QList<bool>, passed);
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    for (const QString& s : info.getSubsystems())
        info.setSpecNone(s, true);
    auto d = decoderOf(info);
    d->filter()->enabled = true;
    QVERIFY(d->filter()->setField("cdpn", cdpn));
    QVERIFY(d->filter()->setField("cv", cv));
    const QList<QByteArray> call{
        setupFrame(7, "4930123"), disconnectFrame(7, 16),
        bytes(f::iFrame({0, 1, 0}, 4, 5, 0, f::q931({1, 1, 7}, f::mt::RELEASE_COMPLETE, {})))};
    QList<bool> verdicts;
    for (const QByteArray& frame : call) {
        QVERIFY(decode(*d, frame));
        // Read right after each decode, since the next frame replaces the verdict.
        verdicts << d->filterPassed();
    }
    QCOMPARE(verdicts, passed);
}

// A frame that fails to decode must also fail the filter, even with an enabled filter that has no
// keys, and must leave the decoder fit for the next good frame.
void TstDssFront::badFrames()
{
    auto c = collection();
    Codec::Dss1CodecInfo info(c.get());
    for (const QString& s : info.getSubsystems())
        info.setSpecNone(s, true);
    auto d = decoderOf(info);
    d->filter()->enabled = true;
    // The explicit length is needed: the data starts with a zero byte, so a plain C string would
    // be empty.
    const QByteArray cut("\x00\x01", 2);
    QVERIFY(!decode(*d, cut));
    QVERIFY(!d->lastDecodeOk());
    QVERIFY(!d->filterPassed());
    // The verdict and the error state of the cut frame must not stick to this one.
    QVERIFY(decode(*d, setupFrame(2, "1")));
    QVERIFY(d->filterPassed());
    {
        // The inner scope limits the capture to the oversized frame, whose length must be reported
        // exactly once.
        DebugCapture capture;
        const QByteArray big(301, '\0');
        QVERIFY(!decode(*d, big));
        QCOMPARE(capture.count("BaseDss1Decoder: bad frame length 301"), 1);
        QVERIFY(!d->filterPassed());
    }
    // PD 9, an unknown element, a wrong element length: marked and false.
    QVERIFY(!decode(*d, userFrame(f::q931({1, 0, 1}, f::mt::SETUP, {}, 9))));
    QVERIFY(!decode(*d, userFrame(f::q931({1, 0, 1}, f::mt::SETUP, f::ie(0x7A, {1})))));
    QVERIFY(!decode(*d, userFrame(f::q931({1, 0, 1}, f::mt::SETUP, f::ie(0x14, {1, 2, 3})))));
    // Here the elements are fine and the message type 0x7C alone makes decode return false.
    QVERIFY(!decode(*d, userFrame(f::q931({1, 0, 1}, 0x7C, {}))));
}

QTEST_GUILESS_MAIN(TstDssFront)
#include "tst_dss_front.moc"
