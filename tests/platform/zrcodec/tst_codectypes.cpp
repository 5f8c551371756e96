// Subsystems, variants, specs and field lists as the fixture's codecs.conf gives them,
// and the base decoder's highlight rule, through the test codec.

#include "CodecCollection.h"
#include "Decoder.h"

#include <QtTest>

#include <memory>

namespace {

const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

const Codec::CodecInfo* codec(const QString& name)
{
    return (*Codec::CollectionRegister::collection)[name];
}

} // namespace

class TestCodecTypes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void variantsInTitleOrder_data();
    void variantsInTitleOrder();
    void unknownNamesGiveNull();
    void specTexts_data();
    void specTexts();
    void fieldsInKeyOrder();
    void defaultVariantIsLowestTitle();
    void highlight_data();
    void highlight();
};

void TestCodecTypes::initTestCase()
{
    QCOMPARE(Codec::CollectionRegister::loadAll(FixtureDir + "/codecs.conf", FixtureDir), 2);
}

void TestCodecTypes::variantsInTitleOrder_data()
{
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("TL2") << "TL2" << QStringList{"TL2 alpha", "TL2 beta"};
    QTest::newRow("TL3") << "TL3" << QStringList{"TL3", "TL3 mismatch"};
    QTest::newRow("TLB") << "TLB" << QStringList{"TLB"};
}

void TestCodecTypes::variantsInTitleOrder()
{
    QFETCH(QString, subsystem);
    QFETCH(QStringList, titles);
    const Codec::Subsystem* sub = (*Codec::CollectionRegister::subsystems)[subsystem];
    QVERIFY(sub);
    QCOMPARE(sub->name(), subsystem);
    QCOMPARE(sub->names(), titles);
    QStringList walked;
    for (const Codec::Spec* spec : *sub)
        walked << spec->title();
    QCOMPARE(walked, titles);
    QCOMPARE(sub->first()->title(), titles.first());
    QCOMPARE(codec("TEST/A")->getSubsystem(subsystem), sub);
}

void TestCodecTypes::unknownNamesGiveNull()
{
    const Codec::SubsystemCollection& subsystems = *Codec::CollectionRegister::subsystems;
    QCOMPARE(subsystems.names(), QStringList({"TL2", "TL3", "TLB"}));
    QCOMPARE(subsystems["TL9"], nullptr);
    QCOMPARE((*subsystems["TL2"])["TL2 gamma"], nullptr);
    QCOMPARE((*subsystems["TL2"])["None"], nullptr);
    QCOMPARE((*Codec::CollectionRegister::collection)["TEST/C"], nullptr);
}

void TestCodecTypes::specTexts_data()
{
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("file");
    QTest::newRow("quoted text with a comma") << "TL2" << "TL2 alpha" << "test link layer, alpha" << "TL2 (alpha)"
                                              << "tl2-alpha.db";
    QTest::newRow("display defaults to the title") << "TL3" << "TL3" << "test network layer" << "TL3" << "tl3.db";
}

void TestCodecTypes::specTexts()
{
    QFETCH(QString, subsystem);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, display);
    QFETCH(QString, file);
    const Codec::Spec* spec = (*(*Codec::CollectionRegister::subsystems)[subsystem])[title];
    QVERIFY(spec);
    QCOMPARE(spec->title(), title);
    QCOMPARE(spec->text(), text);
    QCOMPARE(spec->display(), display);
    const auto specFile = spec->createFile();
    QCOMPARE(specFile->fileName(), FixtureDir + "/" + file);
    QCOMPARE(spec->path(), FixtureDir + "/" + file);
}

void TestCodecTypes::fieldsInKeyOrder()
{
    const Codec::Fields& fields = codec("TEST/A")->getFields();
    QCOMPARE(fields.name(), QString("TestAFields"));
    QCOMPARE(fields.count(), 6);
    QStringList names;
    QList<long> types;
    long expectedKey = 0;
    for (const Codec::FieldDescription* field : fields) {
        QCOMPARE(static_cast<long>(*field), expectedKey++);
        names << field->getName();
        types << field->type();
        QCOMPARE(field->text(), QString(""));
    }
    QCOMPARE(names, QStringList({"Proto", "Type", "OPC", "DPC", "CdPN", "CIC"}));
    QCOMPARE(types, QList<long>({30, 40, 42, 43, 46, 44}));
    QVERIFY(fields.find("CIC"));
    QCOMPARE(static_cast<long>(*fields.find("CIC")), 5L);
    QCOMPARE(fields.find("CallRef"), nullptr);
    QCOMPARE(fields.at(6), nullptr);
    QCOMPARE(fields.at(-1), nullptr);
}

void TestCodecTypes::defaultVariantIsLowestTitle()
{
    const Codec::CodecInfo* a = codec("TEST/A");
    QCOMPARE(a->getSpec("TL2")->title(), QString("TL2 alpha"));
    QCOMPARE(a->getSpec("TL3")->title(), QString("TL3"));
    QVERIFY(a->getSpecNone("TL2"));
    QVERIFY(a->isValid());
    QVERIFY(a->errorText().isNull());
}

void TestCodecTypes::highlight_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<qulonglong>("highlight");
    QTest::newRow("ALPHA is type 1") << QByteArray("\x01\x00\x05\x07\x00", 5) << 2ULL;
    QTest::newRow("type 60 takes the last colour") << QByteArray("\x3c\x00\x05\x07\x00", 5) << 61ULL;
    QTest::newRow("type 61 wraps to colour 1") << QByteArray("\x3d\x00\x05\x07\x00", 5) << 1ULL;
    QTest::newRow("type 127") << QByteArray("\x7f\x00\x05\x07\x00", 5) << 6ULL;
    QTest::newRow("unknown type 200 names no message") << QByteArray("\xc8\x00\x05\x07\x00", 5) << 0ULL;
    QTest::newRow("empty frame has no type") << QByteArray() << 0ULL;
}

void TestCodecTypes::highlight()
{
    QFETCH(QByteArray, frame);
    QFETCH(qulonglong, highlight);
    std::unique_ptr<Codec::Decoder> decoder(codec("TEST/A")->newDecoder());
    QVERIFY(decoder->isReady());
    QCOMPARE(decoder->highlight(), 0UL);
    decoder->decode(frame.constData(), static_cast<unsigned>(frame.size()));
    QCOMPARE(static_cast<qulonglong>(decoder->highlight()), highlight);
}

QTEST_GUILESS_MAIN(TestCodecTypes)
#include "tst_codectypes.moc"
