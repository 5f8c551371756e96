// Codeset shifts over the real descriptions: an element of another codeset is listed
// apart and never read as the codeset-0 element of the same identifier, neither by the
// listing nor by the decision.

#include "dss.h"
#include "dssfilter.h"
#include "dssframes.h"

#include "layer.h"
#include "listing.h"
#include "tree.h"

#include "dssfixture.h"

#include <QtTest>

#include <memory>

using dss::DSS;
namespace f = dssframes;
using dssframes::operator+;

class TstDssCodesets : public QObject {
    Q_OBJECT

private slots:
    void findInfoElement_data();
    void findInfoElement();
    void setupAfterShiftedCalledNumber();
};

void TstDssCodesets::findInfoElement_data()
{
    QTest::addColumn<QByteArray>("elements");
    QTest::addColumn<int>("identifier");
    QTest::addColumn<int>("octet"); // of the element in the list; -1 none
    const auto b = [](const f::Bytes& x) { return QByteArray(reinterpret_cast<const char*>(x.data()), qsizetype(x.size())); };
    QTest::newRow("plain") << b(f::bearerSpeech() + f::calledNumber("1")) << 0x70 << 5;
    QTest::newRow("single-octet elements are stepped over")
        << b(f::sendingComplete() + f::calledNumber("1")) << 0x70 << 1;
    QTest::newRow("locking shift to 6 hides 0x70")
        << b(f::shift(6, true) + f::ie(0x70, {0x81, 0x39})) << 0x70 << -1;
    // The shift takes one octet, the codeset-6 element three and the shift back one, so the called
    // number starts at octet 1 + 3 + 1 = 5.
    QTest::newRow("locking shift to 6, then back to 0")
        << b(f::shift(6, true) + f::ie(0x70, {0x81}) + f::shift(0, true) + f::calledNumber("2")) << 0x70 << 5;
    // The shift covers only the 0x6C element right after it, octets 1 to 3; the second 0x6C at
    // octet 4 is codeset 0 again and is the one to find.
    QTest::newRow("non-locking shift to 5 covers one element")
        << b(f::shift(5, false) + f::ie(0x6C, {0x81}) + f::callingNumber("3", false)) << 0x6C << 4;
    QTest::newRow("non-locking shift to 0") << b(f::shift(0, false) + f::calledNumber("4")) << 0x70 << 1;
    QTest::newRow("absent") << b(f::bearerSpeech()) << 0x70 << -1;
}

void TstDssCodesets::findInfoElement()
{
    QFETCH(QByteArray, elements);
    QFETCH(int, identifier);
    QFETCH(int, octet);
    auto root = dsstest::rootWith({"lapd"});
    QVERIFY(root);
    // Nine zero octets come before the list, so the search starts at bit 9 * 8 = 72; an element at
    // octet 5 is expected at bit 72 + 40 = 112, and 0 means that none was found.
    const QByteArray frame = QByteArray(9, '\0') + elements;
    const auto* data = reinterpret_cast<const uint8_t*>(frame.constData());
    QCOMPARE(root->findInfoElement(data, int32_t(frame.size()), identifier, 72),
             octet < 0 ? 0 : 72 + 8 * octet);
}

void TstDssCodesets::setupAfterShiftedCalledNumber()
{
    auto root = dsstest::rootWith({"lapd", "dss1"});
    QVERIFY(root);
    const f::Bytes frame = f::iFrame({0, 0, 0}, 0, 0, 0,
                                     f::q931({1, 0, 9}, f::mt::SETUP,
                                             f::bearerSpeech() + f::shift(6, false) +
                                                 f::ie(0x70, {0x81, '9', '9'}) + f::calledNumber("123")));
    engine::TSummaryRow row;
    engine::LevelMessage top(&row);
    engine::CTree* tree = nullptr;
    engine::TLayerNode* layers = nullptr;
    root->Decode(frame.data(), int32_t(frame.size()), &top, &tree, nullptr, &layers);
    // The layer tree is the caller's after Decode; own deletes it on each way out, a failed
    // QVERIFY included.
    std::unique_ptr<engine::TLayerNode> own(layers);
    QVERIFY(!top.isMarked());
    const QStringList lines = dsstest::listing(&top);
    QVERIFY(lines.contains("Codeset 6 information element"));
    QVERIFY(own && own->find(DSS::DSS1));
    // Only the digits of the codeset-0 element may reach this path; the 99 of the shifted element
    // with the same identifier must not be added to them.
    QCOMPARE(own->find(DSS::DSS1)->getTree()->GetCharsByPath("pCalledPartyNumber.fNumberDigits_CdPN"),
             std::optional<std::string>("123"));

    dss::DssFilter s;
    s.BindNames(root.get());
    s.setCalledNumber("123");
    s.noFilter = 0;
    QCOMPARE(root->FilterMessage(frame.data(), int32_t(frame.size()), &s), 1);
    // 99 are the digits of the codeset-6 element, so a verdict of 1 here would mean that the
    // filter read it as the called number.
    s.setCalledNumber("99");
    QCOMPARE(root->FilterMessage(frame.data(), int32_t(frame.size()), &s), 0);
}

QTEST_APPLESS_MAIN(TstDssCodesets)
#include "tst_dss_codesets.moc"
