// The ISUP codec front: codec info, decoder construction, fields, listings, the filter
// stages and the mended failure paths, over an in-memory subsystem collection.

#include "isupfixture.h"

#include "IsupCodecFields.h"
#include "IsupCodecInfo.h"
#include "IsupDecoder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace isuptest;
using Codec::IsupCodecInfo;

namespace {

// Takes ownership of the raw pointer from newDecoder. Tests declare the collection and info before
// the decoder, so the decoder is destroyed first.
std::unique_ptr<Codec::Decoder> decoderFor(const Codec::CodecInfo& info)
{
    return std::unique_ptr<Codec::Decoder>(info.newDecoder());
}

// Returns the decoding result only. The filter's verdict is separate and read through
// filterPassed: a marked frame can return false and still pass, and a well-formed one can return
// true and be filtered out.
bool decode(Codec::Decoder& d, const QByteArray& frame)
{
    return d.decode(frame.constData(), static_cast<unsigned>(frame.size()));
}

// A codec info whose decoders bind another field list.
class OtherFieldsInfo : public IsupCodecInfo {
public:
    OtherFieldsInfo(const Codec::SubsystemCollection* c, const Codec::Fields* fields)
        : IsupCodecInfo(c), m_fields(fields)
    {
    }
    // Keeps the copy of this derived type, so it still answers getFields with the same substituted
    // list.
    Codec::CodecInfo* duplicate() const override { return new OtherFieldsInfo(*this); }
    const Codec::Fields& getFields() const override { return *m_fields; }

private:
    // Borrowed, not owned: the list must outlive this info and its duplicates, which hold the same
    // pointer.
    const Codec::Fields* m_fields;
};

} // namespace

// Each test builds its own collection, so filter settings and variant choices do not leak from one
// test or data row to the next. Qt Test runs the slots in declaration order and feeds the rows of
// a slot ending in _data to the slot of the same name without the suffix.
class TestIsupFront : public QObject {
    Q_OBJECT

private slots:
    void codecInfo_data();
    void codecInfo();
    void lowestVariantChosen();
    void setSpecAndSpecNone();
    void duplicateShares();
    void registration();

    void loadFailure_data();
    void loadFailure();
    void bindingErrors();
    void noIsupProtocol();
    void noMtp2Protocol();
    void infoFieldLists();

    void fieldKeys();
    void fieldsBeforeFirstDecode();
    void fieldsOfFrames_data();
    void fieldsOfFrames();
    void undeclaredCausePath();

    void texts();

    void stages_data();
    void stages();

    void throwingFrameAfterPassingOne();
    void notReadyDecode();
    void badLength_data();
    void badLength();
    void errorTextClearedByDecode();
};

void TestIsupFront::codecInfo_data()
{
    // A null error means that the info is expected to be valid. The chosen column lists the
    // subsystems that have a variant even after a failure: the lookup runs MTP2, MTP3, ISUP and
    // stops at the first gap, so a missing MTP2 leaves MTP3 unchosen although it is present, while
    // a missing ISUP leaves the first two chosen.
    QTest::addColumn<bool>("nullCollection");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("chosen");

    const QStringList all = {"MTP2", "MTP3", "ISUP"};
    QTest::newRow("null collection") << true << QStringList() << "SS7/ISUP: SubsystemCollection is not initialized"
                                     << QStringList();
    QTest::newRow("all three") << false << all << QString() << all;
    QTest::newRow("missing MTP2 stops there") << false << QStringList{"MTP3"}
                                              << "SS7/ISUP: Can't find MTP2 subsystem specification" << QStringList();
    QTest::newRow("missing ISUP") << false << QStringList{"MTP2", "MTP3"}
                                  << "SS7/ISUP: Can't find ISUP subsystem specification"
                                  << QStringList{"MTP2", "MTP3"};
}

void TestIsupFront::codecInfo()
{
    QFETCH(bool, nullCollection);
    QFETCH(QStringList, present);
    QFETCH(QString, error);
    QFETCH(QStringList, chosen);

    Codec::SubsystemCollection c;
    // The path plays no part here: an info is valid without its files being readable, as
    // loadFailure shows, so one file serves every subsystem.
    for (const QString& name : present)
        addVariant(c, name, name, dataFile("isup_front.db"));
    const IsupCodecInfo info(nullCollection ? nullptr : &c);

    QCOMPARE(info.isValid(), error.isNull());
    QCOMPARE(info.errorText(), error);
    // QString compares null and empty as equal, so the comparison above cannot tell them apart;
    // this check can.
    QCOMPARE(info.errorText().isNull(), error.isNull());
    QCOMPARE(info.getName(), QStringLiteral("SS7/ISUP"));
    QCOMPARE(info.specMap().name, QStringLiteral("IsupCodecSpecs"));
    // An invalid info offers no fields at all, rather than a list that no decoder could fill.
    QCOMPARE(info.getFields().count(), error.isNull() ? 10 : 0);
    for (const QString& name : QStringList{"MTP2", "MTP3", "ISUP"})
        QCOMPARE(info.getSpec(name) != nullptr, chosen.contains(name));
    // The names come back in lookup order even when one of the subsystems is missing. The null
    // collection row is left out of this check.
    if (!nullCollection)
        QCOMPARE(info.getSubsystems(), (QStringList{"MTP2", "MTP3", "ISUP"}));
}

void TestIsupFront::lowestVariantChosen()
{
    auto c = collection();
    // Both added titles begin with "MTP3", and a string sorts before any longer string it is a
    // prefix of, so plain "MTP3" stays the lowest of the three.
    addVariant(*c, "MTP3", "MTP3-national", dataFile("isup_mtp3.db"));
    addVariant(*c, "MTP3", "MTP3-a", dataFile("isup_mtp3.db"));
    const IsupCodecInfo info(c.get());
    QVERIFY(info.isValid());
    QCOMPARE(info.getSpec("MTP3")->title(), QStringLiteral("MTP3"));
    QCOMPARE(info.getSubsystem("MTP3")->count(), 3);
    // A subsystem outside this codec yields a null pointer, not an empty subsystem.
    QCOMPARE(info.getSubsystem("SCCP"), nullptr);
}

void TestIsupFront::setSpecAndSpecNone()
{
    auto c = collection();
    addVariant(*c, "ISUP", "ISUP-b", dataFile("isup_front.db"));
    IsupCodecInfo info(c.get());
    // The first lookup finds the subsystem, the second the variant by title. The pointer refers to
    // the collection's own object, which lets the test below compare by identity.
    const Codec::Spec* other = (*(*c)["ISUP"])["ISUP-b"];

    // An unknown subsystem is refused and must leave no trace: the spec map still has three
    // entries afterwards.
    QVERIFY(!info.setSpec("SCCP", *other));
    QCOMPARE(info.getSpec("SCCP"), nullptr);
    QCOMPARE(info.specMap().specs.size(), 3);

    // The flag reads true until it is cleared, even for a name the codec does not use.
    for (const QString& name : QStringList{"MTP2", "MTP3", "ISUP", "SCCP"})
        QVERIFY(info.getSpecNone(name));
    // Cleared before the variant is changed, to show that setSpec leaves the flag as it was and
    // that clearing one subsystem does not touch another.
    info.setSpecNone("ISUP", false);
    QVERIFY(info.setSpec("ISUP", *other));
    QCOMPARE(info.getSpec("ISUP"), other);
    QVERIFY(!info.getSpecNone("ISUP"));
    QVERIFY(info.getSpecNone("MTP2"));
}

void TestIsupFront::duplicateShares()
{
    auto c = collection();
    addVariant(*c, "ISUP", "ISUP-b", dataFile("isup_front.db"));
    IsupCodecInfo info(c.get());
    // Moves one flag off its default so that the copy can be seen to inherit it; an untouched flag
    // would read true in a fresh info as well.
    info.setSpecNone("MTP2", false);
    const std::unique_ptr<Codec::CodecInfo> copy(info.duplicate());

    QVERIFY(dynamic_cast<IsupCodecInfo*>(copy.get()));
    QVERIFY(copy->isValid());
    // Compares addresses: the copy uses the very same field list, and below the same subsystem
    // object, instead of clones.
    QCOMPARE(&copy->getFields(), &info.getFields());
    QCOMPARE(copy->getSubsystem("ISUP"), info.getSubsystem("ISUP"));
    for (const QString& name : info.getSubsystems())
        QCOMPARE(copy->getSpec(name), info.getSpec(name));
    QVERIFY(!copy->getSpecNone("MTP2"));

    // The copy's choices are its own.
    QVERIFY(copy->setSpec("ISUP", *(*(*c)["ISUP"])["ISUP-b"]));
    // The copy now uses "ISUP-b", while the source keeps its own choice.
    QCOMPARE(info.getSpec("ISUP")->title(), QStringLiteral("ISUP"));
}

void TestIsupFront::registration()
{
    auto c = collection();
    Codec::CodecInfo** first = Codec::registerIsupCodec(c.get());
    QVERIFY(first);
    // Saved before the second call, because that call replaces slot 0 of the same array.
    Codec::CodecInfo* older = first[0];
    QVERIFY(older && older->isValid());
    // The array ends with a null entry, so a caller can walk it without a count.
    QCOMPARE(first[1], nullptr);

    Codec::CodecInfo** second = Codec::registerIsupCodec(c.get());
    // The array address stays the same across calls; only the info inside it is new. Code that
    // kept the array pointer therefore sees the latest registration.
    QCOMPARE(second, first);
    QVERIFY(second[0] != older);
    QCOMPARE(second[1], nullptr);

    // The earlier info still works.
    QCOMPARE(older->getName(), QStringLiteral("SS7/ISUP"));
    const auto d = decoderFor(*older);
    QVERIFY(d->isReady());
    QVERIFY(decode(*d, isupFrame(iam(7, "123"))));
    QCOMPARE(d->getField(5), QStringLiteral("7"));
}

void TestIsupFront::loadFailure_data()
{
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QString>("file");

    // "missing.db" is a marker that loadFailure turns into a path in an empty temporary folder;
    // the syntax error row carries a full path already.
    QTest::newRow("missing ISUP file") << "ISUP" << "missing.db";
    QTest::newRow("ISUP syntax error") << "ISUP" << dataFile("isup_syntax.db");
    QTest::newRow("missing MTP2 file") << "MTP2" << "missing.db";
}

void TestIsupFront::loadFailure()
{
    QFETCH(QString, subsystem);
    QFETCH(QString, file);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = file == "missing.db" ? dir.filePath(file) : file;
    Codec::SubsystemCollection c;
    for (const QString& name : QStringList{"MTP2", "MTP3", "ISUP"}) {
        // Only the subsystem under test gets the bad path. The other two load from good files, so
        // the error can name just one culprit.
        const QString real = name == "MTP2" ? mtp2File()
                             : name == "MTP3" ? dataFile("isup_mtp3.db")
                                              : dataFile("isup_front.db");
        addVariant(c, name, name, name == subsystem ? path : real);
    }
    const IsupCodecInfo info(&c);
    // The info does not notice the bad file; the failure shows only once a decoder is made from
    // it.
    QVERIFY(info.isValid());
    const auto d = decoderFor(info);
    // The message carries the display text of the variant, for example "ISUP (test)", not its bare
    // title.
    const QString expected = QStringLiteral("Error loading subsystem '%1 (test)'").arg(subsystem);
    QCOMPARE(d->errorMessage(), expected);
    QVERIFY(!d->isReady());
    // A decoder that failed to load has no filter, so callers must check isReady before they reach
    // for it.
    QCOMPARE(d->filter(), nullptr);
    QVERIFY(!decode(*d, fisu()));
    QVERIFY(!d->filterPassed());
    // Decoding with an unready decoder must not wipe or replace the reason why it is unready.
    QCOMPARE(d->errorMessage(), expected);
}

void TestIsupFront::bindingErrors()
{
    auto c = collection();
    Codec::Fields unknownType(QStringLiteral("TestFields"));
    // Type 30 has a getter and 99 has none, so the bad entry comes second: one unknown type makes
    // the whole decoder unready, even with a good field before it.
    unknownType.add(30, "Proto");
    unknownType.add(99, "Odd");
    const OtherFieldsInfo info(c.get(), &unknownType);
    const auto d = decoderFor(info);
    QCOMPARE(d->errorMessage(), QStringLiteral("IsupDecoder: unknown field type: 99"));
    QVERIFY(!d->isReady());
    QCOMPARE(d->filter(), nullptr);

    // A key outside the list cannot be made through Fields::add; bind the table directly.
    struct Owner {
        QString proto() const { return text; }
        QString text = QStringLiteral("p");
    };
    Codec::GetterTable<Owner> table;
    const Codec::FieldDescription proto(30, "Proto", "", 0);
    // The last argument is the key. With a table of 10 the valid keys are 0 to 9, so 10 is the
    // first one out of range.
    const Codec::FieldDescription beyond(30, "Proto", "", 10);
    const Codec::FieldDescription* fields[] = {&proto, &beyond};
    QString error;
    // Takes the message texts from the decoder itself, so the direct bind is checked against the
    // wording that the decoder would report.
    const auto errors = Codec::GetterTable<Owner>::Errors{Codec::IsupDecoder::bindErrors().keyOutOfRange,
                                                         Codec::IsupDecoder::bindErrors().unknownType};
    QVERIFY(!table.bind(fields, 10, {{30, &Owner::proto}}, errors, &error));
    QCOMPARE(error, QStringLiteral("IsupDecoder: field key too big or too small: 10"));
    const Codec::FieldDescription* bound[] = {&proto};
    // The table that refused the bad list can be bound again with a good one.
    QVERIFY(table.bind(bound, 1, {{30, &Owner::proto}}, errors, &error));
    const Owner owner;
    QCOMPARE(table.call(owner, 0), QStringLiteral("p"));
    // With one field bound, key 1 lies past the end and yields null instead of calling a getter.
    QVERIFY(table.call(owner, 1).isNull());
}

void TestIsupFront::noIsupProtocol()
{
    auto c = collection(dataFile("isup_noisup.db"));
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // A description without the ISUP protocol is no load error: the decoder is ready and has a
    // filter, but there are no names to list for it.
    QVERIFY(d->isReady());
    QVERIFY(d->errorMessage().isNull());
    QVERIFY(d->getInfoFieldList().isEmpty());
    QVERIFY(d->filter());
    // The return value is ignored on purpose; what matters is that the highlight stays 0, the
    // value for no message.
    decode(*d, isupFrame(iam(1, "12")));
    QCOMPARE(d->highlight(), 0ul);
}

// An MTP2 variant whose file declares no protocol 0: every frame is marked, and with the
// filter on the decision's "MTP2 Not Loaded" fails the frame inside decode.
void TestIsupFront::noMtp2Protocol()
{
    // Built by hand because collection() fixes MTP2 to its real description, and this test needs
    // another file in that place.
    Codec::SubsystemCollection c;
    addVariant(c, "MTP2", "MTP2", dataFile("isup_mtp3.db"));
    addVariant(c, "MTP3", "MTP3", dataFile("isup_mtp3.db"));
    addVariant(c, "ISUP", "ISUP", dataFile("isup_front.db"));
    const IsupCodecInfo info(&c);
    const auto d = decoderFor(info);
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));

    for (const QByteArray& frame : {fisu(), isupFrame(iam(1, "123"))}) {
        // With the filter off, the missing protocol still makes decode return false, but the frame
        // counts as passed and its text explains why nothing was decoded.
        d->filter()->enabled = false;
        QVERIFY(!decode(*d, frame));
        QVERIFY(d->filterPassed());
        QVERIFY(d->getAllAsText().contains(QStringLiteral("Sorry. MTP2 not currently supported.")));
        // Holds for the ISUP frame too, though its octets carry OPC 100: nothing above MTP2 is
        // decoded.
        QCOMPARE(d->getField(3), QStringLiteral("-"));
        QCOMPARE(d->getField(2), QStringLiteral(""));

        // The same frame with the filter on now fails the verdict as well, so the two runs differ
        // only in filterPassed.
        d->filter()->enabled = true;
        QVERIFY(!decode(*d, frame));
        QVERIFY(!d->filterPassed());
        QVERIFY(!d->lastDecodeOk());
    }
}

void TestIsupFront::infoFieldLists()
{
    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    const auto& lists = d->getInfoFieldList();
    // The keys are the names of the filter fields that take these codes, so a listed code can be
    // used directly in a "messages" or "cv" setting.
    QCOMPARE(lists.keys(), (QStringList{"cv", "messages"}));
    QCOMPARE(lists["messages"].keys(), (QList<unsigned>{1, 6, 9, 12, 16}));
    QCOMPARE(lists["messages"][12], QStringLiteral("REL"));
    QCOMPARE(lists["cv"].keys(), (QList<unsigned>{16, 17, 31}));
    QCOMPARE(lists["cv"][17], QStringLiteral("User busy"));

    QVERIFY(decode(*d, isupFrame(rel(3, 16))));
    // The highlight is the message type plus one, which keeps 0 free for no message: REL is type
    // 12 and gives 13.
    QCOMPARE(d->highlight(), 1ul + 12);
}

void TestIsupFront::fieldKeys()
{
    auto c = collection();
    const IsupCodecInfo info(c.get());
    const Codec::Fields& fields = info.getFields();
    QCOMPARE(fields.name(), QStringLiteral("IsupCodecFields"));
    const QStringList names = {"Proto", "Type", "NI", "OPC", "DPC", "CIC", "CgPN", "CdPN", "CV", "Info"};
    const QList<long> types = {30, 40, 41, 42, 43, 44, 45, 46, 47, 50};
    // A field's key equals its position in the list, while its type selects the getter. Other
    // tests use the bare keys, so reordering the list would break them: 5 is CIC, 7 is CdPN, 8 is
    // CV.
    for (int key = 0; key < 10; ++key) {
        QCOMPARE(fields.at(key)->getName(), names[key]);
        QCOMPARE(fields.at(key)->type(), types[key]);
        QCOMPARE(static_cast<long>(*fields.at(key)), long(key));
        QCOMPARE(fields.at(key)->text(), QStringLiteral(""));
    }

    const auto d = decoderFor(info);
    QVERIFY(decode(*d, isupFrame(iam(42, "5551234"))));
    // Keys just outside 0 to 9 on either side, and an unknown name further down, give null rather
    // than an error.
    QVERIFY(d->getField(-1).isNull());
    QVERIFY(d->getField(10).isNull());
    QCOMPARE(d->getField("CIC"), d->getField(5));
    QCOMPARE(d->getField("CIC"), QStringLiteral("42"));
    QVERIFY(d->getField("SLS").isNull());
}

void TestIsupFront::fieldsBeforeFirstDecode()
{
    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(d->isReady());
    // The protocol name is constant and needs no frame.
    QCOMPARE(d->getField(0), QStringLiteral("SS7/ISUP"));
    for (long key : {1, 3, 4, 5, 9})
        QVERIFY2(d->getField(key).isNull(), qPrintable(QString::number(key)));
    // These fields answer with an empty value before any frame, the ones above with null. A null
    // QString also counts as empty, so both checks are needed to tell the two groups apart.
    for (long key : {2, 6, 7, 8}) {
        QVERIFY2(!d->getField(key).isNull(), qPrintable(QString::number(key)));
        QVERIFY2(d->getField(key).isEmpty(), qPrintable(QString::number(key)));
    }
    QVERIFY(!d->filterPassed());
    QVERIFY(!d->lastDecodeOk());
}

void TestIsupFront::fieldsOfFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("ok");
    // Holds the expected values for keys 1 to 9, so the value for a key sits at index key - 1. The
    // protocol name, key 0, is left out because it does not depend on the frame.
    QTest::addColumn<QStringList>("fields");

    // Type, NI, OPC, DPC, CIC, CgPN, CdPN, CV, Info
    QTest::newRow("FISU") << fisu() << true << QStringList{"FISU", "", "-", "-", "-", "", "", "", ""};
    // The label is still decoded, so the network indicator and point codes are filled in while the
    // circuit is "-". msu takes the DPC first, hence 300 and 17 appear swapped in the field order.
    QTest::newRow("SI 4: no ISUP level")
        << msu(4, 2, 300, 17, 0, QByteArray("\x01\x02\x03", 3)) << false
        << QStringList{"-", "2", "17", "300", "-", "", "", "", ""};
    // The calling number comes before the called one in the fields but after it in the arguments
    // of iam.
    QTest::newRow("IAM, even numbers") << isupFrame(iam(1234, "0123456789", "5550")) << true
                                       << QStringList{"IAM", "2", "100", "200", "1234", "5550", "0123456789", "", ""};
    // 16383 is the largest 14-bit point code, so any spill between DPC and OPC in the label would
    // show in the two values. The odd count checks that the filler half octet is not read as a
    // sixth digit.
    QTest::newRow("IAM, odd called number, no calling number")
        << isupFrame(iam(5, "12345"), 16383, 1) << true
        << QStringList{"IAM", "2", "1", "16383", "5", "", "12345", "", ""};
    // Seven digits, so the values above 9 are tested together with the odd-count bit.
    QTest::newRow("IAM, digits 10-15") << isupFrame(iam(5, "12bcef0")) << true
                                       << QStringList{"IAM", "2", "100", "200", "5", "", "12bcef0", "", ""};
    QTest::newRow("IAM, no digits") << isupFrame(iam(5, "")) << true
                                    << QStringList{"IAM", "2", "100", "200", "5", "", "", "", ""};
    // 4095 is the largest 12-bit circuit code: it fills the low octet and the low half of the next
    // one.
    QTest::newRow("REL 16") << isupFrame(rel(4095, 16)) << true
                            << QStringList{"REL", "2", "100", "200", "4095", "", "", "16", "Normal call clearing"};
    // Cause 0 has no name in the description, so the number is still shown and only the text falls
    // back.
    QTest::newRow("REL with an unnamed cause") << isupFrame(rel(9, 0)) << true
                                               << QStringList{"REL", "2", "100", "200", "9", "", "", "0", "Unknown value"};
}

void TestIsupFront::fieldsOfFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);

    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QCOMPARE(decode(*d, frame), ok);
    QCOMPARE(d->lastDecodeOk(), ok);
    for (int key = 1; key < 10; ++key) {
        const QString value = d->getField(key);
        // Once a frame is decoded no field here is null, even where the value is missing. The
        // comparison below would accept null for empty, so null is ruled out first.
        QVERIFY2(!value.isNull(), qPrintable(QString::number(key)));
        QCOMPARE(value, fields[key - 1]);
    }
}

void TestIsupFront::undeclaredCausePath()
{
    auto c = collection(dataFile("isup_nocause.db"));
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // The missing cause path does not stop the decoder from being built; it comes to light when
    // something asks for the cause.
    QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
    QVERIFY(decode(*d, isupFrame(iam(11, "1234"))));
    {
        DebugCapture debug;
        QVERIFY(d->getField(8).isNull());
        // The failed lookup costs one debug line and a null value, and nothing is thrown at the
        // caller. Asking again by name repeats the lookup, so the count below rises to 2.
        QCOMPARE(debug.lines().size(), 1);
        QCOMPARE(debug.lines().first(), QStringLiteral("decoding error: CTree.: Unknown identifier: pCauseIndicators"));
        QVERIFY(d->getField("CV").isNull());
        QCOMPARE(debug.count("decoding error: "), 2);
    }
    // The failed field read leaves the decoder usable: the next frame gives fresh values.
    QVERIFY(decode(*d, isupFrame(iam(12, "987"))));
    QCOMPARE(d->getField(5), QStringLiteral("12"));
    QCOMPARE(d->getField(7), QStringLiteral("987"));

    // A frame without an ISUP level never asks for the path.
    QVERIFY(decode(*d, fisu()));
    QCOMPARE(d->getField(8), QStringLiteral(""));
}

void TestIsupFront::texts()
{
    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // Before the first frame both text queries give null, which differs from the empty text of a
    // level that a decoded frame lacks.
    QVERIFY(d->getAllAsText().isNull());
    QVERIFY(d->getTextBySubsystem("ISUP").isNull());

    QVERIFY(decode(*d, isupFrame(iam(1, "1234", "56"))));
    const QString all = d->getAllAsText();
    QCOMPARE(all.count(QStringLiteral("Layer: ")), 3);
    QVERIFY(all.startsWith(QStringLiteral("Layer: MTP2\n")));
    QVERIFY(all.contains(QStringLiteral("Layer: MTP3\n")));
    QVERIFY(all.contains(QStringLiteral("Layer: ISUP\n")));
    QVERIFY(all.endsWith(QLatin1Char('\n')));

    const QString isup = d->getTextBySubsystem("ISUP");
    QVERIFY(isup.startsWith(QStringLiteral("ISUP\n")));
    QVERIFY(isup.contains(QStringLiteral("Called party number")));
    QVERIFY(!isup.contains(QStringLiteral("Routing label")));
    // ISUP is the last layer, so its text must equal the tail of the full text. The subsystem
    // query only drops the "Layer: " prefix from the heading.
    QCOMPARE(QStringLiteral("Layer: ") + isup, all.mid(all.indexOf(QStringLiteral("Layer: ISUP"))));
    QVERIFY(d->getTextBySubsystem("MTP3").startsWith(QStringLiteral("MTP3\n")));
    // A name that is no subsystem of this codec gives null.
    QVERIFY(d->getTextBySubsystem("SCCP").isNull());
    QVERIFY(d->getTextBySubsystem("").isNull());

    // A FISU has no ISUP level: empty, not null.
    QVERIFY(decode(*d, fisu()));
    // Only MTP2 remains for a fill-in unit, and nothing of the three-layer text from the previous
    // frame.
    QCOMPARE(d->getAllAsText().count(QStringLiteral("Layer: ")), 1);
    const QString none = d->getTextBySubsystem("ISUP");
    QVERIFY(!none.isNull());
    QVERIFY(none.isEmpty());
}

void TestIsupFront::stages_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("skipFisu");
    QTest::addColumn<QString>("cv");
    QTest::addColumn<QString>("specNoneOff");
    QTest::addColumn<QString>("cdpn");
    QTest::addColumn<bool>("callOpened");
    QTest::addColumn<QByteArray>("frame");
    // Compared with filterPassed only. The return value of decode is not part of a row.
    QTest::addColumn<bool>("verdict");

    struct Frame {
        const char* name;
        QByteArray bytes;
    };
    // The order here fixes the order of the verdicts in each setting below. The three ISUP frames
    // share circuit 1, so an opening IAM on that circuit affects them.
    const Frame frames[] = {{"FISU", fisu()},
                            {"IAM", isupFrame(iam(1, "123"))},
                            {"REL 16", isupFrame(rel(1, 16))},
                            {"REL 17", isupFrame(rel(1, 17))},
                            {"SI 4", msu(4, 2, 200, 100, 0, QByteArray("\x01\x02\x03", 3))}};
    struct Setting {
        const char* name;
        bool enabled;
        QString skipFisu;
        QString cv;
        QString specNoneOff;
        // One verdict per frame, in order: FISU, IAM, REL 16, REL 17, SI 4.
        bool verdicts[5];
        // A called-number filter, and whether an IAM to 4930123 on CIC 1 comes first.
        QString cdpn = QString();
        bool callOpened = false;
    };
    // Null stands for a setting that stages() does not touch, which leaves the filter at its
    // default.
    const QString none;
    // A cause list fails frames that carry no cause, so "16" passes only REL 16. In "16, 17" the
    // blank belongs to the second entry, which then does not match 17. Clearing a spec-none flag
    // fails frames whose topmost decoded level is that subsystem: MTP2 for the FISU, MTP3 for SI
    // 4, ISUP for the rest. With "4930*", a REL has no called number and is judged by its
    // circuit's call: it passes after the IAM to 4930123 and fails without it, while the IAM to
    // 123 fails either way.
    const Setting settings[] = {
        {"filter off", false, "1", "16", "ISUP", {true, true, true, true, true}},
        {"defaults", true, none, none, none, {true, true, true, true, true}},
        {"skip_fisu", true, "1", none, none, {false, true, true, true, true}},
        {"skip_fisu 0", true, "0", none, none, {true, true, true, true, true}},
        {"cv 16", true, none, "16", none, {false, false, true, false, false}},
        {"cv 16 after the IAM", true, none, "16", none, {false, false, true, false, false}, none, true},
        {"cv 16, 17 keeps the blank", true, none, "16, 17", none, {false, false, true, false, false}},
        {"cv 16,17", true, none, "16,17", none, {false, false, true, true, false}},
        {"spec-none ISUP off", true, none, none, "ISUP", {true, false, false, false, true}},
        {"spec-none MTP2 off", true, none, none, "MTP2", {false, true, true, true, true}},
        {"spec-none MTP3 off", true, none, none, "MTP3", {true, true, true, true, false}},
        // The call table follows every frame the front stages pass, whatever the cause list.
        {"cdpn 4930* after the IAM", true, none, none, none, {false, false, true, true, true}, "4930*", true},
        {"cdpn 4930* without the IAM", true, none, none, none, {false, false, false, false, true}, "4930*"},
        {"cdpn 4930*, cv 16 after the IAM", true, none, "16", none, {false, false, true, false, false}, "4930*", true},
        {"cdpn 4930*, cv 16 without the IAM", true, none, "16", none, {false, false, false, false, false}, "4930*"},
    };
    for (const Setting& s : settings) {
        // Crosses each setting with each frame, giving row names such as "cv 16: REL 17".
        for (int i = 0; i < 5; ++i) {
            QTest::addRow("%s: %s", s.name, frames[i].name)
                << s.enabled << s.skipFisu << s.cv << s.specNoneOff << s.cdpn << s.callOpened
                << frames[i].bytes << s.verdicts[i];
        }
    }
}

void TestIsupFront::stages()
{
    QFETCH(bool, enabled);
    QFETCH(QString, skipFisu);
    QFETCH(QString, cv);
    QFETCH(QString, specNoneOff);
    QFETCH(QString, cdpn);
    QFETCH(bool, callOpened);
    QFETCH(QByteArray, frame);
    QFETCH(bool, verdict);

    auto c = collection();
    IsupCodecInfo info(c.get());
    // The spec-none flag lives on the info, so it is set before the decoder is made; the other
    // settings go to the decoder's own filter afterwards.
    if (!specNoneOff.isNull())
        info.setSpecNone(specNoneOff, false);
    const auto d = decoderFor(info);
    QVERIFY(d->isReady());
    if (!skipFisu.isNull())
        QVERIFY(d->filter()->setField("skip_fisu", skipFisu));
    if (!cv.isNull())
        QVERIFY(d->filter()->setField("cv", cv));
    if (!cdpn.isNull())
        QVERIFY(d->filter()->setField("cdpn", cdpn));
    // Set for each row explicitly. In the "filter off" rows the skip, cause and spec-none settings
    // are all present, yet every frame must pass.
    d->filter()->enabled = enabled;
    if (callOpened) {
        // The IAM carries no cause: with a cause list it fails, yet opens its circuit.
        decode(*d, isupFrame(iam(1, "4930123")));
        // With "4930*" alone the opening IAM matches and passes.
        QCOMPARE(d->filterPassed(), cv.isNull());
    }
    // The SI 4 frame has no user part here and is marked; its verdict still counts.
    decode(*d, frame);
    QCOMPARE(d->filterPassed(), verdict);
}

void TestIsupFront::throwingFrameAfterPassingOne()
{
    // Without cause indicators in the description, the cause-value stage throws.
    auto c = collection(dataFile("isup_nocause.db"));
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // Passing a frame first sets both flags to true, so a value left over from it would be noticed
    // when the next frame throws.
    QVERIFY(decode(*d, isupFrame(iam(1, "123"))));
    QVERIFY(d->filterPassed());
    QVERIFY(d->lastDecodeOk());

    d->filter()->enabled = true;
    QVERIFY(d->filter()->setField("cv", "16"));
    DebugCapture debug;
    // The exception stays inside decode and comes out as false, with the verdict and the decode
    // flag both cleared.
    QVERIFY(!decode(*d, isupFrame(iam(2, "456"))));
    QVERIFY(!d->filterPassed());
    QVERIFY(!d->lastDecodeOk());
    // The filter stage fails without a debug line, unlike reading the CV field, which logs the
    // same missing path.
    QCOMPARE(debug.lines(), QStringList());
    // The frame's decoded fields stay readable.
    QCOMPARE(d->getField(5), QStringLiteral("2"));
    QCOMPARE(d->getField(7), QStringLiteral("456"));

    // A FISU has no ISUP level: the stage fails it without throwing.
    QVERIFY(decode(*d, fisu()));
    QVERIFY(!d->filterPassed());
    // With the cause list reset, the same decoder passes an IAM again, so the earlier throw has no
    // lasting effect.
    QVERIFY(d->filter()->setField("cv", ""));
    QVERIFY(decode(*d, isupFrame(iam(3, "789"))));
    QVERIFY(d->filterPassed());
}

void TestIsupFront::notReadyDecode()
{
    QTemporaryDir dir;
    // The temporary folder is new and empty, so the path cannot exist.
    auto c = collection(dir.filePath("absent.db"));
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(!d->isReady());
    DebugCapture debug;
    QVERIFY(!decode(*d, fisu()));
    // A null pointer with a huge length is harmless to try here because readiness is checked
    // first. A ready decoder would log a bad length, and the empty capture at the end shows that
    // this one does not get that far.
    QVERIFY(!d->decode(nullptr, 0xFFFFFFFEu));
    QVERIFY(!d->lastDecodeOk());
    QVERIFY(!d->filterPassed());
    QCOMPARE(d->errorMessage(), QStringLiteral("Error loading subsystem 'ISUP (test)'"));
    QVERIFY(d->getAllAsText().isNull());
    QVERIFY(d->getField(1).isNull());
    QCOMPARE(debug.lines(), QStringList());
}

void TestIsupFront::badLength_data()
{
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<uint>("length");
    QTest::addColumn<bool>("refused");

    // Close to the top of the unsigned range, where adding a few octets or converting to a signed
    // int would wrap to a small or negative number.
    QTest::newRow("0xFFFFFFFE") << false << 0xFFFFFFFEu << true;
    QTest::newRow("0xFFFFFFFF") << false << 0xFFFFFFFFu << true;
    // One past the largest accepted length; the 300 row below sits exactly on the limit.
    QTest::newRow("301") << false << 301u << true;
    QTest::newRow("null data, 5 octets") << true << 5u << true;
    // Accepted lengths decode, marked, with the verdict of a filter that is off.
    QTest::newRow("300") << false << 300u << false;
    // Null data is refused only together with a non-zero length; with none there is nothing to
    // read.
    QTest::newRow("null data, 0 octets") << true << 0u << false;
}

void TestIsupFront::badLength()
{
    QFETCH(bool, nullData);
    QFETCH(uint, length);
    QFETCH(bool, refused);

    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    // Leaves circuit 1 in the decoder, so a refused frame can be seen to clear the old fields and
    // text instead of showing them again.
    QVERIFY(decode(*d, isupFrame(iam(1, "123"))));
    QVERIFY(d->filterPassed());

    // Only the first octets of a long buffer make a frame; the rest is padding.
    QByteArray buffer = isupFrame(rel(3, 16));
    // The REL takes 16 octets: 3 of header, 1 service octet, 4 of label and 8 of ISUP. The buffer
    // ends at 300, so the longer lengths below must be refused before the data is read.
    buffer.resize(300, '\0');
    DebugCapture debug;
    QVERIFY(!d->decode(nullData ? nullptr : buffer.constData(), length));
    // A refused length fails the verdict even though the filter is off. An accepted one keeps the
    // verdict and only fails decoding.
    QCOMPARE(d->filterPassed(), !refused);
    QVERIFY(!d->lastDecodeOk());
    const QString line = QStringLiteral("IsupDecoder: bad frame length %1").arg(length);
    // The length is logged as an unsigned decimal, so 0xFFFFFFFE appears as 4294967294. Accepted
    // lengths must not log this line.
    QCOMPARE(debug.lines().contains(line), refused);
    if (refused) {
        QVERIFY(d->getField(5).isNull());
        QVERIFY(d->getAllAsText().isNull());
    }
    // Neither a refused nor a marked frame blocks the decoder: the next good frame decodes as
    // usual.
    QVERIFY(decode(*d, isupFrame(rel(4, 16))));
    QCOMPARE(d->getField(5), QStringLiteral("4"));
}

void TestIsupFront::errorTextClearedByDecode()
{
    auto c = collection();
    const IsupCodecInfo info(c.get());
    const auto d = decoderFor(info);
    QVERIFY(d->errorMessage().isNull());
    // Two octets end before the length indicator, so decoding fails. That is a property of the
    // frame and not of the decoder, and errorMessage stays null.
    QVERIFY(decode(*d, QByteArray("\x81\x81", 2)) == false);
    QVERIFY(d->errorMessage().isNull());
    QVERIFY(decode(*d, fisu()));
    QVERIFY(d->errorMessage().isNull());
}

// Runs the tests with a core application only, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestIsupFront)
#include "tst_isup_front.moc"
