// The V5 codec front over an in-memory collection: codec info, decoder, fields, texts.

#include "v5frontfixture.h"

#include "CodecCollection.h"
#include "V5CodecInfo.h"
#include "V5Decoder.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace v5fronttest;

namespace {

// Takes ownership of the raw pointer from newDecoder. The tests declare the collection and the
// codec info before the decoder, so the decoder is destroyed first.
std::unique_ptr<Codec::Decoder> decoderFor(const Codec::CodecInfo& info)
{
    return std::unique_ptr<Codec::Decoder>(info.newDecoder());
}

bool decode(Codec::Decoder& d, const QByteArray& f)
{
    return d.decode(f.constData(), static_cast<unsigned>(f.size()));
}

} // namespace

// Most tests build the same chain: a collection names the description files, a V5CodecInfo is made
// over it, and the info creates the decoder. Each test makes its own chain, so no decoder state
// passes from one test to the next.
class TestV5Front : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // texts() compares captured debug lines, and a category with debug switched off would emit
    // none.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zr.codec.v5.debug=true")); }

    void codecInfo()
    {
        auto c = collection();
        const Codec::V5CodecInfo info(c.get());
        QVERIFY(info.isValid());
        QCOMPARE(info.getName(), QStringLiteral("V5"));
        QCOMPARE(info.getSubsystems(), (QStringList{"LAPV5", "V5"}));
        QCOMPARE(info.getFields().count(), 3);
        QVERIFY(!info.getSubsystem("ISUP"));
        QVERIFY(!info.getSpec("ISUP"));
        const auto d = decoderFor(info);
        QVERIFY2(d->isReady(), qPrintable(d->errorMessage()));
        QVERIFY(decode(*d, frame(frames::establish)));
        QCOMPARE(d->getField(0L), QStringLiteral("V5"));
        QCOMPARE(d->getField(1L), QStringLiteral("ESTABLISH"));
        QCOMPARE(d->getField(2L), QStringLiteral("1"));
        // The three fields have indexes 0 to 2, so 3 is the first one past the end and must give
        // null, as an unknown name does.
        QVERIFY(d->getField(3L).isNull());
        QCOMPARE(d->getField(QStringLiteral("Info")), QStringLiteral("1"));
        QVERIFY(d->getField(QStringLiteral("CIC")).isNull());
    }

    void invalidInfos_data()
    {
        QTest::addColumn<bool>("nullCollection");
        QTest::addColumn<QString>("error");
        QTest::newRow("null collection") << true << "V5: SubsystemCollection is not initialized";
        QTest::newRow("missing V5") << false << "V5: Can't find V5 subsystem specification";
    }
    void invalidInfos()
    {
        QFETCH(bool, nullCollection);
        QFETCH(QString, error);
        // Holds LAPV5 alone, so the second row fails on the missing V5. The first row ignores it
        // and passes a null collection.
        auto c = std::make_unique<Codec::SubsystemCollection>();
        c->add("LAPV5", std::make_unique<Codec::Spec>("LAPV5", "t", "LAPV5 (test)", dataFile("lapv5")));
        const Codec::V5CodecInfo info(nullCollection ? nullptr : c.get());
        QVERIFY(!info.isValid());
        QCOMPARE(info.errorText(), error);
        QCOMPARE(info.getFields().count(), 0);
    }

    // The flag starts out true for both subsystems. After it is cleared for V5, choosing a
    // specification must not set it again, and LAPV5 must keep its own value.
    void setSpecLeavesSpecNone()
    {
        auto c = collection();
        Codec::V5CodecInfo info(c.get());
        QVERIFY(info.getSpecNone("V5"));
        info.setSpecNone("V5", false);
        // The first index finds the subsystem in the collection, the second finds the
        // specification in it by title; both happen to be "V5".
        QVERIFY(info.setSpec("V5", *(*(*c)["V5"])["V5"]));
        QVERIFY(!info.getSpecNone("V5"));
        QVERIFY(info.getSpecNone("LAPV5"));
    }

    // The codec info is valid although the V5 file does not exist, because loading fails later, in
    // the decoder. The message names the subsystem by its display text, "V5 (test)". A decoder
    // that is not ready must refuse frames and report the filter as not passed.
    void loadFailure()
    {
        auto c = collection(dataFile("lapv5"), QStringLiteral("/nonexistent/v5.db"));
        const Codec::V5CodecInfo info(c.get());
        QVERIFY(info.isValid());
        const auto d = decoderFor(info);
        QVERIFY(!d->isReady());
        QVERIFY(d->errorMessage().startsWith(QStringLiteral("Error loading subsystem 'V5 (test)'\n")));
        QVERIFY(d->errorMessage().contains(QLatin1Char(':')));
        QVERIFY(!decode(*d, frame(frames::establish)));
        QVERIFY(!d->filterPassed());
    }

    // Info holds the layer-3 address when the frame has one: 0101 gives 1, 8003 gives 3, and the
    // ISDN port address 0C11 gives 3 * 128 + 8 = 392. Otherwise it holds the envelope address:
    // FCE1 gives 63 * 128 + 112 = 8176, FCE5 gives 8178 and 0011 gives 8.
    void fields_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("info");
        QTest::newRow("ESTABLISH") << frame(frames::establish) << true << "ESTABLISH" << "1";
        QTest::newRow("SIGNAL") << frame(frames::signal) << true << "SIGNAL" << "1";
        QTest::newRow("PORT CONTROL") << frame(frames::portControl) << true << "PORT CONTROL" << "1";
        QTest::newRow("ALLOCATION") << frame(frames::allocation) << true << "ALLOCATION" << "3";
        QTest::newRow("SWITCH-OVER REQ") << frame(frames::switchOver) << true << "SWITCH-OVER REQ" << "1";
        QTest::newRow("LINK CONTROL") << frame(frames::linkControl) << true << "LINK CONTROL" << "1";
        QTest::newRow("ISDN port control") << frame("FCE3 FCE3 0000 48 0C11 10 2001 81") << true
                                           << "PORT CONTROL" << "392";
        QTest::newRow("RR") << frame(frames::rr) << true << "RR" << "8176";
        QTest::newRow("SABME") << frame(frames::sabme) << true << "SABME" << "8178";
        QTest::newRow("ISDN I") << frame(frames::isdnI) << true << "I" << "8";
        // The bad frames still expect a type and an address: what was read before the error has to
        // stay available although decode returns false.
        QTest::newRow("unknown type") << frame("FCE1 FCE1 0000 48 0101 0B 00") << false
                                      << "unknown message type" << "1";
        QTest::newRow("wrong IE length") << frame("FCE1 FCE1 0000 48 0101 03 0002 81") << false
                                         << "SIGNAL ACK" << "1";
        QTest::newRow("unexpected IE") << frame("FCE1 FCE1 0000 48 0101 03 4001 81") << false
                                       << "SIGNAL ACK" << "1";
        QTest::newRow("trailing octets") << frame("FCE1 FCE1 0101 00") << false << "RR" << "8176";
    }
    void fields()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, ok);
        QFETCH(QString, type);
        QFETCH(QString, info);
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        QCOMPARE(decode(*d, frame), ok);
        QCOMPARE(d->getField(QStringLiteral("Type")), type);
        QCOMPARE(d->getField(QStringLiteral("Info")), info);
        QCOMPARE(d->getField(QStringLiteral("Proto")), QStringLiteral("V5"));
    }

    void timeSlot()
    {
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto base = decoderFor(codec);
        // The time slot is read through the V5 decoder's own get_field_tsl, hence the cast from
        // the general decoder that newDecoder returns.
        auto* d = dynamic_cast<Codec::V5Decoder*>(base.get());
        QVERIFY(d);
        QVERIFY(d->get_field_tsl().isEmpty());
        QVERIFY(decode(*d, frame(frames::allocation)));
        QCOMPARE(d->get_field_tsl(), QStringLiteral("5"));
        // ESTABLISH has no time slot, so the 5 from the ALLOCATION before it must be gone. A value
        // left over would be shown against the wrong frame.
        QVERIFY(decode(*d, frame(frames::establish)));
        QVERIFY(d->get_field_tsl().isEmpty());
    }

    void texts()
    {
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        // Before the first frame both text queries return null, which sets "nothing decoded" apart
        // from a text that is merely empty.
        QVERIFY(d->getAllAsText().isNull());
        QVERIFY(d->getTextBySubsystem("V5").isNull());
        QVERIFY(decode(*d, frame(frames::establish)));
        const QString all = d->getAllAsText();
        QVERIFY(all.startsWith(QStringLiteral("Layer: LAPV5\n")));
        QVERIFY(all.contains(QStringLiteral("Layer: V5\n")));
        QVERIFY(all.endsWith(QStringLiteral("----------\n")));

        DebugCapture debug;
        const QString lap = d->getTextBySubsystem("LAPV5");
        QVERIFY(lap.startsWith(QStringLiteral("LAPV5\n")));
        QVERIFY(lap.contains(QStringLiteral("Envelope function address")));
        QVERIFY(!lap.contains(QStringLiteral("Message type")));
        // After the two heading lines come the name that was found and then the layers of the
        // frame. The ISUP query below stops after the heading, because that subsystem is unknown,
        // and returns null.
        QCOMPARE(debug.lines(), (QStringList{"All ss: LAPV5, V5", "Req   : LAPV5", "LAPV5", "LAPV5", "V5"}));

        // A fresh capture for each query keeps the lines of the earlier ones out of the
        // comparison.
        DebugCapture second;
        const QString l3 = d->getTextBySubsystem("V5");
        QVERIFY(l3.startsWith(QStringLiteral("V5\n")));
        QVERIFY(l3.contains(QStringLiteral("ESTABLISH")));
        QCOMPARE(second.lines(), (QStringList{"All ss: LAPV5, V5", "Req   : V5", "V5", "LAPV5", "V5"}));

        DebugCapture third;
        QVERIFY(d->getTextBySubsystem("ISUP").isNull());
        QCOMPARE(third.lines(), (QStringList{"All ss: LAPV5, V5", "Req   : ISUP"}));

        // An RR has no V5 level: empty, not null.
        QVERIFY(decode(*d, frame(frames::rr)));
        const QString none = d->getTextBySubsystem("V5");
        QVERIFY(!none.isNull());
        QVERIFY(none.isEmpty());
    }

    void throwingFrameThenGoodOne()
    {
        // Layer 3 without HEADER throws for every frame that names a group.
        auto c = collection(dataFile("lap_items"), dataFile("l3_noheader"));
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        QVERIFY(d->isReady());
        // The filter is switched on so that filterPassed reports a real verdict for both frames.
        d->filter()->enabled = true;
        QVERIFY(!decode(*d, frame("0100 48 01")));
        QVERIFY(!d->filterPassed());
        // This frame carries no layer 3 and so avoids the missing HEADER. Its success shows that
        // the exception before it left the decoder usable and did not leave the filter result
        // stuck at false.
        QVERIFY(decode(*d, frame("0600")));
        QVERIFY(d->filterPassed());
        QCOMPARE(d->getField(2L), QString(QLatin1String("")));
    }

    // A frame cut inside the header is marked by the reader.
    void cutFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("in HEADER") << frame("FCE1 FCE1 0000 48");
        QTest::newRow("in the envelope address") << frame("FC");
        QTest::newRow("in the control field") << frame("FCE1 FCE1");
        QTest::newRow("in an element") << frame("FCE1 FCE1 0000 48 0101 02 00");
    }
    void cutFrames()
    {
        QFETCH(QByteArray, frame);
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        QVERIFY(!decode(*d, frame));
        // The error has to appear in the text as well, so a user can see why the frame failed, and
        // the layers read up to the cut are still printed.
        QVERIFY(d->getAllAsText().contains(QStringLiteral("Error: Message too short")));
        // The fetched variable frame hides the function of the same name here, so the call needs
        // the namespace.
        QVERIFY(decode(*d, v5fronttest::frame(frames::signal)));
    }

    // A frame of 301 octets is refused because of its length, and the log line names that length.
    // The count of 1 makes sure it is reported once.
    void badLength()
    {
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        const QByteArray big(301, '\0');
        DebugCapture debug;
        QVERIFY(!decode(*d, big));
        QCOMPARE(debug.count(QStringLiteral("V5Decoder: bad frame length 301")), 1);
    }

    void infoFieldLists()
    {
        auto c = collection();
        const Codec::V5CodecInfo codec(c.get());
        const auto d = decoderFor(codec);
        const auto& lists = d->getInfoFieldList();
        // The keys come back sorted, not in the order of the filter's own field list. v5_showl2 is
        // absent because it is a single switch with no values to choose from.
        QCOMPARE(lists.keys(), (QStringList{"v5bcc_messages", "v5control_messages", "v5lap_subsystems",
                                            "v5link_control_messages", "v5protection_messages",
                                            "v5ptstn_messages"}));
        const auto lap = lists.value("v5lap_subsystems");
        // The values follow their keys 0 to 4, so the position of a name here is the number to
        // write in v5lap_subsystems.
        QCOMPARE(lap.values(), (QStringList{"V5 PSTN", "V5 Control", "V5 Protection", "V5 BCC",
                                            "V5 LinkControl"}));
        // The keys are message types, the same numbers the filter lists take. They have gaps, so a
        // position in the list must not be used as a type.
        QCOMPARE(lists.value("v5ptstn_messages").keys(), (QList<unsigned>{0, 1, 2, 3, 8, 9, 12, 13, 14}));
        QCOMPARE(lists.value("v5control_messages").keys(), (QList<unsigned>{16, 17, 18, 19}));
        QCOMPARE(lists.value("v5protection_messages").size(), 8);
        QCOMPARE(lists.value("v5bcc_messages").size(), 11);
        QCOMPARE(lists.value("v5link_control_messages").keys(), (QList<unsigned>{48, 49}));
        QCOMPARE(lists.value("v5bcc_messages").value(41), QStringLiteral("AN FAULT ACKNOWLEDGE"));
    }

    void registration()
    {
        auto c = collection();
        Codec::CodecInfo** first = Codec::registerV5Codec(c.get());
        // The result is an array closed by a null pointer; V5 registers one codec, so the second
        // entry is the end mark.
        QVERIFY(first && first[0] && !first[1]);
        QVERIFY(first[0]->isValid());
    }
};

QTEST_GUILESS_MAIN(TestV5Front)
#include "tst_v5_front.moc"
