// DSS::FilterMessage over frame sequences built by dssframes: the verdicts follow from
// the settings and the frames' fields, so each row states them by hand.

#include "dss.h"
#include "dssfilter.h"
#include "dssframes.h"

#include "error.h"

#include "dssfixture.h"

#include <QtTest>

using dss::DSS;
using dss::DssFilter;
namespace f = dssframes;
using dssframes::operator+;

namespace {

QByteArray bytes(const f::Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

// C/R 0: a command from the user side; 1: from the network side.
f::Address side(int cr, int tei = 0) { return {0, cr, tei}; }

QByteArray msg(int cr, const f::CallRef& ref, int type, const f::Bytes& elements = {}, int tei = 0)
{
    return bytes(f::iFrame(side(cr, tei), 0, 0, 0, f::q931(ref, type, elements)));
}

QByteArray setup(int cr, const f::CallRef& ref, const f::Bytes& elements, int tei = 0)
{
    return msg(cr, ref, f::mt::SETUP, f::bearerSpeech() + f::channelId(1) + elements, tei);
}

// Filter settings of one row. The defaults ask for nothing: -1 is no TEI or reference condition,
// since 0 is a real value for both, and an empty pattern sets no number condition.
struct Settings {
    int tei = -1;
    int cic = -1;
    QByteArray cgpn;
    QByteArray cdpn;
    QList<int> messages;
    bool noFilter = true;
};

} // namespace

// addColumn and QFETCH carry Settings as a metatype; the macro has to stand outside of any
// namespace and before the first use.
Q_DECLARE_METATYPE(Settings)

class TstDssDecision : public QObject {
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void matchNumber();
    void abisPassesEverything();
};

// A row gives one verdict per frame, in order, and later verdicts depend on calls opened or closed
// by earlier frames. A call is known by its reference value and the side that opened it. In the
// row with two calls on value 5, A opens with 123 from the user and B with 999 from the network;
// the RELEASE COMPLETE on C/R 0 with flag 1 belongs to B and gets 0, so A stays open and its
// CONNECT still gets 1.
void TstDssDecision::sequences_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<QByteArrayList>("frames");
    QTest::addColumn<QList<int>>("verdicts");

    const f::CallRef r3{1, 0, 3};
    const QByteArray rr = bytes(f::sFrame(side(0, 5), f::SType::RR, 1, 0));
    const QByteArray ua = bytes(f::uFrame(side(1, 5), f::UType::UA, 1));

    QTest::newRow("defaults: everything passes")
        << Settings{} << QByteArrayList{rr, ua, setup(0, r3, f::calledNumber("1")),
                                        msg(1, {1, 1, 3}, f::mt::ALERTING)}
        << QList<int>{1, 1, 1, 1};
    QTest::newRow("tei 5: S frames of TEI 5 fail, I frames by TEI")
        << Settings{5, -1, {}, {}, {}, false}
        << QByteArrayList{rr, ua, setup(0, r3, {}, 5), setup(0, r3, {}, 6)}
        << QList<int>{0, 0, 1, 0};
    // The value is compared without the flag, so {2, 1, 3} passes; it is compared whole, so 0x103
    // and 0x4003, whose low octet is 3 too, fail.
    QTest::newRow("cic 3, one- and two-octet references")
        << Settings{-1, 3, {}, {}, {}, false}
        << QByteArrayList{msg(0, {1, 0, 3}, f::mt::SETUP), msg(0, {1, 0, 4}, f::mt::SETUP),
                          msg(0, {2, 1, 3}, f::mt::SETUP), msg(0, {2, 0, 0x103}, f::mt::SETUP),
                          msg(0, {2, 0, 0x4003}, f::mt::SETUP)}
        << QList<int>{1, 0, 1, 0, 0};

    // One call as seen from its two ends: the user that opened it sends flag 0, the network
    // answers with flag 1.
    const f::CallRef u7{1, 0, 7}, n7{1, 1, 7};
    // The RELEASE COMPLETE that ends the call still passes, and the ALERTING after it finds no
    // open call. The SETUP with 999 then takes reference 7 for a call that fails, so its CONNECT
    // gets 0 and nothing of the first verdict is carried over.
    QTest::newRow("cdpn 123*: a matching call, then the reference reused with 999")
        << Settings{-1, -1, {}, "123*", {}, false}
        << QByteArrayList{setup(0, u7, f::calledNumber("1234")), msg(1, n7, f::mt::ALERTING),
                          msg(1, n7, f::mt::DISCONNECT, f::cause(16)), msg(0, u7, f::mt::RELEASE),
                          msg(1, n7, f::mt::RELEASE_COMPLETE), msg(1, n7, f::mt::ALERTING),
                          setup(0, u7, f::calledNumber("999")), msg(1, n7, f::mt::CONNECT),
                          msg(1, n7, f::mt::RELEASE_COMPLETE)}
        << QList<int>{1, 1, 1, 1, 1, 0, 0, 0, 0};
    QTest::newRow("cgpn 555*: with and without octet 3a, another number, none")
        << Settings{-1, -1, "555*", {}, {}, false}
        << QByteArrayList{setup(0, {1, 0, 8}, f::callingNumber("5551", true)),
                          setup(0, {1, 0, 9}, f::callingNumber("5552", false)),
                          setup(0, {1, 0, 10}, f::callingNumber("4441", true)),
                          setup(0, {1, 0, 11}, f::calledNumber("77")),
                          msg(1, {1, 1, 10}, f::mt::ALERTING), msg(1, {1, 1, 11}, f::mt::ALERTING)}
        << QList<int>{1, 1, 0, 1, 0, 1};
    QTest::newRow("cgpn and cdpn: both must match")
        << Settings{-1, -1, "5*", "12", {}, false}
        << QByteArrayList{setup(0, {1, 0, 1}, f::callingNumber("5", true) + f::calledNumber("12")),
                          setup(0, {1, 0, 2}, f::callingNumber("4", true) + f::calledNumber("12")),
                          setup(0, {1, 0, 3}, f::callingNumber("5", true) + f::calledNumber("13"))}
        << QList<int>{1, 0, 0};
    QTest::newRow("cdpn set: a SETUP without called number passes")
        << Settings{-1, -1, {}, "9", {}, false}
        << QByteArrayList{setup(0, r3, f::callingNumber("1", false)), msg(1, {1, 1, 3}, f::mt::CONNECT)}
        << QList<int>{1, 1};
    // 5 is the Q.931 code of SETUP. The call matches "*", yet DISCONNECT has its own switch off
    // and fails; both conditions have to hold.
    QTest::newRow("messages 5: DISCONNECT of a matching call fails")
        << Settings{-1, -1, {}, "*", {5}, false}
        << QByteArrayList{setup(0, r3, f::calledNumber("1")), msg(1, {1, 1, 3}, f::mt::DISCONNECT)}
        << QList<int>{1, 0};

    const QByteArray dummy = msg(0, {0, 0, 0}, f::mt::FACILITY, f::facility({0xA1, 0x00}));
    QTest::newRow("dummy FACILITY without keys") << Settings{} << QByteArrayList{dummy} << QList<int>{1};
    QTest::newRow("dummy FACILITY with messages 98")
        << Settings{-1, -1, {}, {}, {98}, false} << QByteArrayList{dummy} << QList<int>{1};
    // A dummy reference has length 0 and so no value to compare; even a wanted reference of 0 does
    // not match it.
    QTest::newRow("dummy FACILITY with cic")
        << Settings{-1, 0, {}, {}, {}, false} << QByteArrayList{dummy} << QList<int>{0};
    QTest::newRow("dummy FACILITY with cdpn")
        << Settings{-1, -1, {}, "*", {}, false} << QByteArrayList{dummy} << QList<int>{0};
    const QByteArray long3 = msg(0, {3, 0, 0, {0, 0, 3}}, f::mt::SETUP);
    QTest::newRow("reference length 3 without keys") << Settings{} << QByteArrayList{long3} << QList<int>{1};
    QTest::newRow("reference length 3 with tei 0")
        << Settings{0, -1, {}, {}, {}, false} << QByteArrayList{long3} << QList<int>{0};

    // Call A from the user (flag 0 on C/R 0), call B from the network (flag 0 on C/R 1),
    // both on value 5.
    QTest::newRow("two calls on one value from opposite sides")
        << Settings{-1, -1, {}, "123", {}, false}
        << QByteArrayList{setup(0, {1, 0, 5}, f::calledNumber("123")),
                          setup(1, {1, 0, 5}, f::calledNumber("999")),
                          msg(1, {1, 1, 5}, f::mt::ALERTING),
                          msg(0, {1, 1, 5}, f::mt::RELEASE_COMPLETE),
                          msg(1, {1, 1, 5}, f::mt::CONNECT),
                          msg(0, {1, 0, 5}, f::mt::RELEASE),
                          msg(1, {1, 1, 5}, f::mt::RELEASE_COMPLETE),
                          msg(1, {1, 1, 5}, f::mt::ALERTING)}
        << QList<int>{1, 0, 1, 0, 1, 1, 1, 0};

    const QByteArray cutI = bytes({0x00, 0x01, 0x00});
    QTest::newRow("cut I frame without keys") << Settings{} << QByteArrayList{cutI} << QList<int>{1};
    QTest::newRow("cut I frame with tei 0")
        << Settings{0, -1, {}, {}, {}, false} << QByteArrayList{cutI} << QList<int>{0};
    QByteArray cutSetup = setup(0, {1, 0, 6}, f::calledNumber("12345"));
    cutSetup.chop(3);
    QTest::newRow("cut SETUP without keys") << Settings{} << QByteArrayList{cutSetup} << QList<int>{1};
    // The cut SETUP has the reference of the open call; it gets 0 though the digits left, 12, fit
    // 1*, and the ALERTING after it shows that the first call is closed as well.
    QTest::newRow("cut SETUP with cdpn leaves its call closed")
        << Settings{-1, -1, {}, "1*", {}, false}
        << QByteArrayList{setup(0, {1, 0, 6}, f::calledNumber("1")), cutSetup, msg(1, {1, 1, 6}, f::mt::ALERTING)}
        << QList<int>{1, 0, 0};
}

void TstDssDecision::sequences()
{
    QFETCH(Settings, settings);
    QFETCH(QByteArrayList, frames);
    QFETCH(QList<int>, verdicts);
    auto root = dsstest::rootWith({"lapd", "dss1"});
    QVERIFY(root);
    DssFilter s;
    s.BindNames(root.get());
    s.tei = settings.tei;
    s.callReference = settings.cic;
    s.setCallingNumber(settings.cgpn.toStdString());
    s.setCalledNumber(settings.cdpn.toStdString());
    if (!settings.messages.isEmpty()) {
        // All switches are cleared first, so that the listed types are the only ones left on.
        s.messageSwitches.fill(0);
        for (int m : settings.messages)
            s.messageSwitches[std::size_t(m)] = 1;
    }
    s.noFilter = settings.noFilter ? 1 : 0;
    QList<int> got;
    for (const QByteArray& frame : frames)
        got << root->FilterMessage(reinterpret_cast<const uint8_t*>(frame.constData()),
                                   int32_t(frame.size()), &s);
    QCOMPARE(got, verdicts);
}

// position counts bits and count counts octets: 8 and 2 pick the octets 32 33, the number 23,
// which fails the alternative 9 and fits 2?. The pattern has to cover the whole number, so 12 does
// not match 123.
void TstDssDecision::matchNumber()
{
    auto root = dsstest::rootWith({"lapd"});
    QVERIFY(root);
    const f::Bytes frame{0x31, 0x32, 0x33};
    const auto match = [&](const char* pattern, int32_t position, int32_t count) {
        return root->matchNumber(frame.data(), int32_t(frame.size()), pattern,
                                 int(std::strlen(pattern)), position, count);
    };
    QCOMPARE(match("123", 0, 3), 1);
    QCOMPARE(match("12", 0, 3), 0);
    QCOMPARE(match("9,2?", 8, 2), 1);
    QCOMPARE(match("*", 0, 0), 1);
    QCOMPARE(match("1", 0, 0), 0);
    QCOMPARE(match("*", 0, -2), 1);
    // From octet 1 three octets would reach octet 3, one past the end of the frame; this throws
    // even for a pattern that takes anything.
    QVERIFY_THROWS_EXCEPTION(engine::TError, match("*", 8, 3));
}

// With the A-bis description loaded, neither TEI 9 nor the called number is applied: none of the
// frames meets them, and each gets 1, the two-octet one too.
void TstDssDecision::abisPassesEverything()
{
    auto root = dsstest::rootWith({"lapd", "abis"});
    QVERIFY(root);
    DssFilter s;
    s.BindNames(root.get());
    QCOMPARE(s.abisInactive, 0);
    s.tei = 9;
    s.noFilter = 0;
    s.setCalledNumber("1");
    const QByteArrayList frames{bytes(f::sFrame(side(0), f::SType::RR, 0, 0)),
                                bytes(f::iFrame(side(0), 0, 0, 0, f::rsl(1, 0, 1, f::rslChannelNumber(1, 1)))),
                                bytes({0x00, 0x01})};
    for (const QByteArray& frame : frames)
        QCOMPARE(root->FilterMessage(reinterpret_cast<const uint8_t*>(frame.constData()),
                                     int32_t(frame.size()), &s), 1);
}

QTEST_APPLESS_MAIN(TstDssDecision)
#include "tst_dss_decision.moc"
