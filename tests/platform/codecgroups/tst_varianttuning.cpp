// tuneCodecSpecs over the test codec, and the decoder lifetime contract.

#include "CodecCollection.h"
#include "Decoder.h"
#include "VariantTuning.h"

#include <QtTest>

#include <memory>

namespace {

const QString FixtureDir = QStringLiteral(ZR_CODEC_FIXTURE_DIR);

const Codec::CodecInfo* codec(const QString& name)
{
    return name.isEmpty() ? nullptr : (*Codec::CollectionRegister::collection)[name];
}

QStringList chosenTitles(const Codec::CodecInfo& info)
{
    QStringList titles;
    for (const QString& name : info.getSubsystems())
        titles << (info.getSpec(name) ? info.getSpec(name)->title() : QString("<none>"));
    return titles;
}

QList<bool> specNone(const Codec::CodecInfo& info)
{
    QList<bool> flags;
    for (const QString& name : info.getSubsystems())
        flags << info.getSpecNone(name);
    return flags;
}

// A codec that failed to find its subsystems.
class InvalidInfo : public Codec::CodecInfo {
public:
    InvalidInfo() { m_error = QStringLiteral("Can't find TL9 subsystem specification"); }
    CodecInfo* duplicate() const override { return new InvalidInfo; }
    const QString& getName() const override { return m_name; }
    const QStringList& getSubsystems() const override { return m_subsystems; }
    const Codec::Subsystem* getSubsystem(const QString&) const override { return nullptr; }
    const Codec::Spec* getSpec(const QString&) const override { return nullptr; }
    bool setSpec(const QString&, const Codec::Spec&) override { return false; }
    void setSpecNone(const QString&, bool) override {}
    bool getSpecNone(const QString&) const override { return true; }
    const Codec::Fields& getFields() const override { return m_fields; }
    Codec::Decoder* newDecoder() const override { return nullptr; }

private:
    QString m_name = QStringLiteral("TEST/INVALID");
    QStringList m_subsystems;
    Codec::Fields m_fields{QStringLiteral("none")};
};

} // namespace

class TestVariantTuning : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCOMPARE(Codec::CollectionRegister::loadAll(FixtureDir + "/codecs.conf", FixtureDir), 2);
    }
    void tune_data();
    void tune();
    void invalidInfoGivesItsError();
    void decoderOutlivesTunedInfo();
};

void TestVariantTuning::tune_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("specs");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("error");

    const QStringList defaults = {"TL2 alpha", "TL3"};
    QTest::newRow("empty keeps the defaults") << "TEST/A" << "" << true << defaults << QString();
    QTest::newRow("None|None keeps the defaults") << "TEST/A" << "None|None" << true << defaults << QString();
    QTest::newRow("first subsystem chosen") << "TEST/A" << "TL2 beta|None" << true
                                            << QStringList{"TL2 beta", "TL3"} << QString();
    QTest::newRow("short specs leave the rest") << "TEST/A" << "TL2 beta" << true
                                                << QStringList{"TL2 beta", "TL3"} << QString();
    QTest::newRow("empty piece keeps the default") << "TEST/A" << "|TL3 mismatch" << true
                                                   << QStringList{"TL2 alpha", "TL3 mismatch"} << QString();
    QTest::newRow("unknown title") << "TEST/A" << "X|None" << false << QStringList()
                                   << "TEST/A: unknown variant 'X' of subsystem 'TL2'";
    QTest::newRow("title of another subsystem") << "TEST/A" << "None|TLB" << false << QStringList()
                                                << "TEST/A: unknown variant 'TLB' of subsystem 'TL3'";
    QTest::newRow("pieces beyond the subsystems are ignored")
        << "TEST/A" << "TL2 beta|TL3 mismatch|X|Y" << true << QStringList{"TL2 beta", "TL3 mismatch"} << QString();
    QTest::newRow("null info") << "" << "" << false << QStringList() << "no codec";
    QTest::newRow("codec whose setSpec clears spec-none") << "TEST/B" << "TL2 beta|TLB" << true
                                                          << QStringList{"TL2 beta", "TLB"} << QString();
}

void TestVariantTuning::tune()
{
    QFETCH(QString, codec);
    QFETCH(QString, specs);
    QFETCH(bool, made);
    QFETCH(QStringList, titles);
    QFETCH(QString, error);

    const Codec::CodecInfo* info = ::codec(codec);
    QCOMPARE(info == nullptr, codec.isEmpty());
    const QStringList titlesBefore = info ? chosenTitles(*info) : QStringList();
    const QList<bool> noneBefore = info ? specNone(*info) : QList<bool>();

    QString text;
    const std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(info, specs, &text);
    QCOMPARE(tuned != nullptr, made);
    QCOMPARE(text, error);
    if (tuned) {
        QVERIFY(tuned.get() != info);
        QCOMPARE(tuned->getName(), codec);
        QCOMPARE(chosenTitles(*tuned), titles);
        QCOMPARE(specNone(*tuned), QList<bool>({true, true}));
    }
    if (info) {
        QCOMPARE(chosenTitles(*info), titlesBefore);
        QCOMPARE(specNone(*info), noneBefore);
    }
    if (codec == "TEST/B")
        QCOMPARE(noneBefore, QList<bool>({false, false}));
}

void TestVariantTuning::invalidInfoGivesItsError()
{
    InvalidInfo invalid;
    QString error;
    QCOMPARE(Codec::tuneCodecSpecs(&invalid, "", &error), nullptr);
    QCOMPARE(error, QString("Can't find TL9 subsystem specification"));
    QCOMPARE(Codec::tuneCodecSpecs(nullptr, ""), nullptr);
}

void TestVariantTuning::decoderOutlivesTunedInfo()
{
    std::unique_ptr<Codec::CodecInfo> tuned = Codec::tuneCodecSpecs(codec("TEST/A"), "TL2 beta");
    QVERIFY(tuned);
    std::unique_ptr<Codec::Decoder> decoder(tuned->newDecoder());
    tuned.reset();
    QVERIFY(decoder->isReady());
    // type 1, flags 0, OPC 9, CIC 0x0102, CdPN "55"
    const QByteArray frame("\x01\x00\x09\x02\x01" "55", 7);
    QVERIFY(decoder->decode(frame.constData(), static_cast<unsigned>(frame.size())));
    QCOMPARE(decoder->getTextBySubsystem("TL2"), QString("TL2 beta\ntype=1\nflags=00\n"));
    QCOMPARE(decoder->getTextBySubsystem("TL3"), QString("TL3\ncic=258\ncdpn=55\n"));
    QCOMPARE(decoder->codecInfo()->getSpec("TL2")->title(), QString("TL2 beta"));
}

QTEST_GUILESS_MAIN(TestVariantTuning)
#include "tst_varianttuning.moc"
