// LSCCS7Filter and CCS7::FilterMessage over test descriptions (tests/ss7/data/filter_*.db).
// Frames are MTP2 signal units without flags and check bits, built octet by octet.

#include "ccs7.h"
#include "ss7filter.h"
#include "ss7protocols.h"

#include "db/loaddb.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "protocol.h"
#include "tree.h"

#include <QTest>

#include <memory>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using ss7::CCS7;
using ss7::LSCCS7Filter;

Q_DECLARE_METATYPE(Bytes)

namespace {

std::unique_ptr<CCS7> makeRoot(const QStringList& files)
{
    auto root = std::make_unique<CCS7>();
    for (const QString& f : files) {
        const QByteArray path = QFile::encodeName(QStringLiteral(SS7_TEST_DATA "/") + f);
        engine::LoadDB(path.constData(), root.get(), 0, nullptr);
    }
    return root;
}

const QStringList kMtp = {QStringLiteral("filter_mtp.db")};
const QStringList kMtpIsup = {QStringLiteral("filter_mtp.db"), QStringLiteral("filter_isup.db")};

// MTP2 header (BSN 5, FSN 6, both indicator bits set) with the length indicator.
Bytes mtp2(int li)
{
    return {0x85, 0x86, uint8_t(li)};
}

// An MSU: SIO, ITU routing label, then the user part's octets.
Bytes msu(int si, int ni, int dpc, int opc, int sls, const Bytes& body)
{
    Bytes f = mtp2(std::min<int>(63, int(5 + body.size())));
    f.push_back(uint8_t(si | (ni << 6)));
    const uint32_t label = uint32_t(dpc) | uint32_t(opc) << 14 | uint32_t(sls) << 28;
    for (int i = 0; i < 4; ++i)
        f.push_back(uint8_t(label >> (8 * i)));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Digits as address signals, low half-octet first; the odd/even flag of their count.
Bytes bcd(const std::string& digits)
{
    Bytes out;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const uint8_t lo = uint8_t(digits[i] - '0');
        const uint8_t hi = i + 1 < digits.size() ? uint8_t(digits[i + 1] - '0') : 0;
        out.push_back(uint8_t(lo | hi << 4));
    }
    return out;
}

// The contents of a called or calling party number: nature of address with O/E, then
// numbering plan, then the digits.
Bytes number(const std::string& digits)
{
    Bytes out = {uint8_t(0x03 | (digits.size() % 2 ? 0x80 : 0)), 0x10};
    const Bytes d = bcd(digits);
    out.insert(out.end(), d.begin(), d.end());
    return out;
}

Bytes isupHead(int cic, int type)
{
    return {uint8_t(cic & 0xFF), uint8_t(cic >> 8), uint8_t(type)};
}

// IAM (Q.763): NCI, FCI, CPC, TMR, the CdPN, then the optional part: the given raw
// parameters, then the CgPN when given, then the end octet.
Bytes iam(int cic, const std::string& cdpn, const std::string* cgpn = nullptr,
          const Bytes& leadingOptional = {})
{
    Bytes b = isupHead(cic, 1);
    b.insert(b.end(), {0x00, 0x20, 0x01, 0x0a, 0x00});
    const Bytes called = number(cdpn);
    // Pointers: CdPN right after both pointer octets, optional part after the CdPN.
    b.push_back(0x02);
    b.push_back(uint8_t(2 + called.size()));
    b.push_back(uint8_t(called.size()));
    b.insert(b.end(), called.begin(), called.end());
    b.insert(b.end(), leadingOptional.begin(), leadingOptional.end());
    if (cgpn) {
        const Bytes calling = number(*cgpn);
        b.push_back(0x0a);
        b.push_back(uint8_t(calling.size()));
        b.insert(b.end(), calling.begin(), calling.end());
    }
    b.push_back(0x00);
    return msu(5, 2, 200, 100, 1, b);
}

Bytes acm(int cic) { Bytes b = isupHead(cic, 6); b.insert(b.end(), {0x16, 0x14, 0x00}); return msu(5, 2, 100, 200, 1, b); }
Bytes anm(int cic) { Bytes b = isupHead(cic, 9); b.push_back(0x00); return msu(5, 2, 100, 200, 1, b); }
Bytes rel(int cic) { Bytes b = isupHead(cic, 12); b.insert(b.end(), {0x02, 0x00, 0x02, 0x80, 0x90}); return msu(5, 2, 200, 100, 1, b); }
Bytes rlc(int cic) { Bytes b = isupHead(cic, 16); b.push_back(0x00); return msu(5, 2, 100, 200, 1, b); }

// A layer tree as Decode builds it (root key 0, one child per layer), filled by hand.
struct Layers {
    std::unique_ptr<engine::TLayerNode> root;

    explicit Layers(CCS7& stack) : root(std::make_unique<engine::TLayerNode>(&stack, 0)) {}
    engine::CTree* add(CCS7& stack, int key, int protocolId)
    {
        auto tree = std::make_unique<engine::CTree>(stack.protocol(protocolId));
        engine::CTree* raw = tree.get();
        root->addChild(std::make_unique<engine::TLayerNode>(&stack, key, std::move(tree)));
        return raw;
    }
};

int32_t filterOne(CCS7& root, const Bytes& frame, LSCCS7Filter& filter)
{
    engine::TSummaryRow row;
    engine::LevelMessage level(&row);
    engine::CTree* tree = nullptr;
    engine::TLayerNode* raw = nullptr;
    root.Decode(frame.data(), int32_t(frame.size()), &level, &tree, nullptr, &raw);
    const std::unique_ptr<engine::TLayerNode> layers(raw);
    return root.FilterMessage(frame.data(), int32_t(frame.size()), &filter, layers.get());
}

// The verdict of a frame whose MTP3 layer carries the service indicator si.
int32_t filterWithSi(CCS7& root, const Bytes& frame, int si, LSCCS7Filter& filter)
{
    Layers layers(root);
    layers.add(root, CCS7::MTP3, CCS7::MTP3)->SetValueByPath("MAIN.SI", uint32_t(si));
    return root.FilterMessage(frame.data(), int32_t(frame.size()), &filter, layers.root.get());
}

} // namespace

class TstSs7Filter : public QObject {
    Q_OBJECT

private slots:
    // Filter data
    void initialValues();
    void bindNames_data();
    void bindNames();
    void bindResetsCallTable();
    void patternLimits();

    // Filter decision
    void mtp3Check_data();
    void mtp3Check();
    void isupCheck_data();
    void isupCheck();
    void noMtp3LayerSkipsIsupCheck();
    void sccpCheck_data();
    void sccpCheck();
    void tcapCheck_data();
    void tcapCheck();
    void errors();
    void callTracking();
    void truncatedIamLeavesCircuitClosed();
    void emptyOptionalParameterIsNoCallingNumber();
    void longNumberPattern();
    void damagedFrames();
};

void TstSs7Filter::initialValues()
{
    const LSCCS7Filter f;
    for (uint8_t b : f.callTable)
        QCOMPARE(int(b), 3);
    for (uint8_t s : f.messageSwitches)
        QCOMPARE(int(s), 1);
    for (uint8_t s : f.sccpSwitches)
        QCOMPARE(int(s), 1);
    for (uint8_t s : f.tcapSwitches)
        QCOMPARE(int(s), 1);
    for (int i = 0; i < 256; ++i) {
        QVERIFY(!f.messageNames[i]);
        QVERIFY(!f.sccpNames[i]);
    }
    QVERIFY(f.cicPattern.empty() && f.opcPattern.empty() && f.dpcPattern.empty() &&
            f.niPattern.empty());
    QCOMPARE(f.isupFilterUsed, 0);
    QCOMPARE(int(f.callingNumberLength), 0);
    QCOMPARE(int(f.calledNumberLength), 0);
    QCOMPARE(f.showUnknown, 1);
    QCOMPARE(f.swapPointCodes, 1);
    QCOMPARE(f.noAddressFilter, 1);
    QCOMPARE(int(f.sccpFilterOn), 0);
    QCOMPARE(int(f.tcapFilterOn), 0);
    const QStringList tcap = {"Begin", "End", "Continue", "Abort", "Unidirectional"};
    for (int i = 0; i < 8; ++i)
        QCOMPARE(QString::fromLatin1(LSCCS7Filter::kTcapNames[i]), tcap.value(i));
}

void TstSs7Filter::bindNames_data()
{
    QTest::addColumn<QStringList>("files");
    // "type=name" pairs that must hold; every other type is unnamed.
    QTest::addColumn<QStringList>("isupNames");
    QTest::addColumn<QStringList>("sccpNames");

    QTest::newRow("no ISUP: every ISUP type unnamed") << kMtp << QStringList() << QStringList();
    QTest::newRow("ISUP names; the error entry 99 gives none")
        << kMtpIsup << QStringList{"1=IAM", "6=ACM", "9=ANM", "12=REL", "16=RLC"} << QStringList();
    QTest::newRow("SCCP with SSN: single values below 256, no error entry, no range")
        << QStringList{"filter_mtp.db", "filter_sccp.db"} << QStringList()
        << QStringList{"1=CR", "9=UDT"};
    QTest::newRow("SCCP without SSN: no names")
        << QStringList{"filter_mtp.db", "filter_sccp_nossn.db"} << QStringList() << QStringList();
}

void TstSs7Filter::bindNames()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, isupNames);
    QFETCH(QStringList, sccpNames);
    const auto root = makeRoot(files);
    LSCCS7Filter f;
    f.BindNames(root.get());

    auto check = [](const std::array<std::optional<std::string>, 256>& names,
                    const QStringList& expected) {
        QMap<int, QString> want;
        for (const QString& e : expected)
            want.insert(e.section('=', 0, 0).toInt(), e.section('=', 1));
        for (int t = 0; t < 256; ++t) {
            const QString got = names[t] ? QString::fromStdString(*names[t]) : QString();
            if (got != want.value(t))
                return QStringLiteral("type %1: got '%2', want '%3'").arg(t).arg(got, want.value(t));
        }
        return QString();
    };
    QCOMPARE(check(f.messageNames, isupNames), QString());
    QCOMPARE(check(f.sccpNames, sccpNames), QString());
}

void TstSs7Filter::bindResetsCallTable()
{
    LSCCS7Filter f;
    f.callTable.fill(7);
    f.BindNames(makeRoot(kMtp).get());
    QCOMPARE(int(f.callTable[0]), 7);
    f.BindNames(makeRoot(kMtpIsup).get());
    for (uint8_t b : f.callTable)
        QCOMPARE(int(b), 3);
}

void TstSs7Filter::patternLimits()
{
    LSCCS7Filter f;
    LSCCS7Filter::setPattern(f.opcPattern, std::string(600, '1'));
    QCOMPARE(f.opcPattern.size(), std::size_t(511));
    f.setCallingNumber(std::string(60, '5'));
    QCOMPARE(int(f.callingNumberLength), 50);
    QCOMPARE(f.callingNumberPattern(), std::string_view(std::string(50, '5')));
    f.setCalledNumber("12");
    QCOMPARE(f.calledNumberPattern(), std::string_view("12"));
}

void TstSs7Filter::mtp3Check_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QString>("opc");
    QTest::addColumn<QString>("dpc");
    QTest::addColumn<QString>("ni");
    QTest::addColumn<int>("swap");
    QTest::addColumn<int>("noAddress");
    QTest::addColumn<bool>("pass");

    const Bytes fisu = mtp2(0);
    const Bytes lssu = {0x85, 0x86, 0x01, 0x03};
    const Bytes lssu2 = {0x85, 0x86, 0x02, 0x03, 0x00};
    // COO, DPC 200, OPC 100, SLS 5 (checked against tshark).
    const Bytes coo = {0x85, 0x86, 0x07, 0x80, 0xc8, 0x00, 0x19, 0x50, 0x11, 0x05};
    const Bytes back = msu(0, 2, 100, 200, 5, {0x11, 0x05});
    const Bytes loop = msu(0, 2, 100, 100, 5, {0x11, 0x05});

    QTest::newRow("FISU, no address key") << fisu << "" << "" << "" << 1 << 1 << true;
    QTest::newRow("FISU after an address key") << fisu << "" << "" << "" << 1 << 0 << false;
    QTest::newRow("LSSU LI 1 after an address key") << lssu << "" << "" << "" << 1 << 0 << false;
    QTest::newRow("LSSU LI 2, no address key") << lssu2 << "" << "" << "" << 1 << 1 << true;
    QTest::newRow("MSU, empty patterns after an address key") << coo << "" << "" << "" << 1 << 0 << true;
    QTest::newRow("200->100, swap on") << coo << "100" << "200" << "" << 1 << 0 << true;
    QTest::newRow("100->200, swap on") << back << "100" << "200" << "" << 1 << 0 << true;
    QTest::newRow("100->200, swap off") << back << "100" << "200" << "" << 0 << 0 << false;
    QTest::newRow("200->100, swap off") << coo << "100" << "200" << "" << 0 << 0 << true;
    QTest::newRow("OPC matches both patterns, swap on") << loop << "100" << "1*" << "" << 1 << 0 << true;
    QTest::newRow("DPC pattern matches neither, swap on") << loop << "100" << "200" << "" << 1 << 0 << false;
    QTest::newRow("only DPC pattern, swap off") << coo << "" << "2??" << "" << 0 << 0 << true;
    QTest::newRow("only OPC pattern, swap off, mismatch") << coo << "200" << "" << "" << 0 << 0 << false;
    QTest::newRow("list of alternatives") << coo << "" << "5,20?" << "" << 0 << 0 << true;
    QTest::newRow("NI matches") << coo << "" << "" << "2" << 1 << 0 << true;
    QTest::newRow("NI differs") << coo << "" << "" << "0,1,3" << 1 << 0 << false;
    QTest::newRow("NI pattern -2 behaves as 2") << coo << "" << "" << "-2" << 1 << 0 << true;
}

void TstSs7Filter::mtp3Check()
{
    QFETCH(Bytes, frame);
    QFETCH(QString, opc);
    QFETCH(QString, dpc);
    QFETCH(QString, ni);
    QFETCH(int, swap);
    QFETCH(int, noAddress);
    QFETCH(bool, pass);
    const auto root = makeRoot(kMtp);
    LSCCS7Filter f;
    f.opcPattern = opc.toStdString();
    f.dpcPattern = dpc.toStdString();
    f.niPattern = ni.toStdString();
    f.swapPointCodes = swap;
    f.noAddressFilter = noAddress;
    // Without a layer tree the verdict is the MTP3 check alone.
    QCOMPARE(root->FilterMessage(frame.data(), int32_t(frame.size()), &f, nullptr) != 0, pass);
}

void TstSs7Filter::isupCheck_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<int>("si");
    QTest::addColumn<QString>("cic");
    QTest::addColumn<int>("isupUsed");
    QTest::addColumn<int>("showUnknown");
    QTest::addColumn<int>("offType"); // message switch turned off, -1 none
    QTest::addColumn<bool>("pass");

    const Bytes tup = msu(4, 2, 200, 100, 1, {0x07, 0x00, 0x11});
    const Bytes unnamed = msu(5, 2, 200, 100, 1, {0x07, 0x00, 0x2a, 0x00});
    const Bytes errorEntry = msu(5, 2, 200, 100, 1, {0x07, 0x00, 0x63, 0x00});

    QTest::newRow("SI 4, show unknown on") << tup << 4 << "" << 1 << 1 << -1 << true;
    QTest::newRow("SI 4, show unknown off") << tup << 4 << "" << 1 << 0 << -1 << false;
    QTest::newRow("SI 4, show unknown off, ISUP filter unused") << tup << 4 << "" << 0 << 0 << -1 << true;
    QTest::newRow("CIC matches, - skipped") << rlc(7) << 5 << "3,-7" << 1 << 1 << -1 << true;
    QTest::newRow("CIC differs") << rlc(17) << 5 << "7,1?1" << 1 << 1 << -1 << false;
    QTest::newRow("CIC differs, ISUP filter unused") << rlc(17) << 5 << "7" << 0 << 1 << -1 << true;
    QTest::newRow("named type, switch on") << acm(3) << 5 << "" << 1 << 0 << 16 << true;
    QTest::newRow("named type, switch off") << rlc(3) << 5 << "" << 1 << 1 << 16 << false;
    QTest::newRow("unnamed type, show unknown on") << unnamed << 5 << "" << 1 << 1 << 42 << true;
    QTest::newRow("unnamed type, show unknown off") << unnamed << 5 << "" << 1 << 0 << -1 << false;
    QTest::newRow("error entry counts as unnamed") << errorEntry << 5 << "" << 1 << 0 << -1 << false;
    QTest::newRow("frame under 6 octets passes the ISUP check")
        << Bytes{0x85, 0x86, 0x01, 0x03} << 5 << "1" << 1 << 0 << -1 << true;
}

void TstSs7Filter::isupCheck()
{
    QFETCH(Bytes, frame);
    QFETCH(int, si);
    QFETCH(QString, cic);
    QFETCH(int, isupUsed);
    QFETCH(int, showUnknown);
    QFETCH(int, offType);
    QFETCH(bool, pass);
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.cicPattern = cic.toStdString();
    f.isupFilterUsed = isupUsed;
    f.showUnknown = showUnknown;
    if (offType >= 0)
        f.messageSwitches[offType] = 0;
    QCOMPARE(filterWithSi(*root, frame, si, f) != 0, pass);
}

void TstSs7Filter::noMtp3LayerSkipsIsupCheck()
{
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.isupFilterUsed = 1;
    f.messageSwitches[16] = 0;
    const Bytes frame = rlc(1);
    QVERIFY(root->FilterMessage(frame.data(), int32_t(frame.size()), &f, nullptr));
    QVERIFY(!filterWithSi(*root, frame, 5, f));
}

void TstSs7Filter::sccpCheck_data()
{
    QTest::addColumn<bool>("sccpLayer");
    QTest::addColumn<int>("type"); // -1: Mtype_SCCP absent
    QTest::addColumn<int>("filterOn");
    QTest::addColumn<int>("offType");
    QTest::addColumn<QString>("opc");
    QTest::addColumn<bool>("pass");

    QTest::newRow("filter off") << true << 9 << 0 << 9 << "" << true;
    QTest::newRow("switch on") << true << 9 << 1 << 1 << "" << true;
    QTest::newRow("switch off") << true << 9 << 1 << 9 << "" << false;
    QTest::newRow("absent Mtype passes") << true << -1 << 1 << 9 << "" << true;
    QTest::newRow("MTP3 check still counts") << true << 9 << 1 << 1 << "555" << false;
    QTest::newRow("no SCCP layer: MTP3 check only") << false << 9 << 1 << 9 << "" << true;
}

void TstSs7Filter::sccpCheck()
{
    QFETCH(bool, sccpLayer);
    QFETCH(int, type);
    QFETCH(int, filterOn);
    QFETCH(int, offType);
    QFETCH(QString, opc);
    QFETCH(bool, pass);
    const auto root = makeRoot({"filter_mtp.db", "filter_sccp.db"});
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.sccpFilterOn = uint8_t(filterOn);
    f.sccpSwitches[offType] = 0;
    f.opcPattern = opc.toStdString();
    Layers layers(*root);
    layers.add(*root, CCS7::MTP3, CCS7::MTP3)->SetValueByPath("MAIN.SI", 3);
    if (sccpLayer) {
        engine::CTree* t = layers.add(*root, CCS7::SCCP, CCS7::SCCP);
        if (type >= 0)
            t->SetValueByPath("Mtype_SCCP", uint32_t(type));
    }
    const Bytes frame = msu(3, 2, 200, 100, 1, {0x09, 0x00});
    QCOMPARE(root->FilterMessage(frame.data(), int32_t(frame.size()), &f, layers.root.get()) != 0,
             pass);
}

void TstSs7Filter::tcapCheck_data()
{
    QTest::addColumn<QStringList>("paths"); // per TCAP layer "key:PATH", "key:" for none
    QTest::addColumn<int>("filterOn");
    QTest::addColumn<int>("offSwitch");
    QTest::addColumn<bool>("pass");

    QTest::newRow("filter off") << QStringList{"13:MAIN.BEGIN"} << 0 << 0 << true;
    QTest::newRow("BEGIN, Begin off") << QStringList{"13:MAIN.BEGIN"} << 1 << 0 << false;
    QTest::newRow("BEGIN, End off") << QStringList{"13:MAIN.BEGIN"} << 1 << 1 << true;
    QTest::newRow("END, End off") << QStringList{"13:MAIN._END"} << 1 << 1 << false;
    QTest::newRow("CONTINUE, Continue off") << QStringList{"13:MAIN.CONTINUE"} << 1 << 2 << false;
    QTest::newRow("ABORT, Abort off") << QStringList{"13:MAIN.ABORT"} << 1 << 3 << false;
    QTest::newRow("ABORT, End off") << QStringList{"13:MAIN.ABORT"} << 1 << 1 << true;
    QTest::newRow("UNIDIRECTIONAL, Unidirectional off")
        << QStringList{"13:MAIN.UNIDIRECTIONAL"} << 1 << 4 << false;
    QTest::newRow("UNIDIRECTIONAL, Begin off") << QStringList{"13:MAIN.UNIDIRECTIONAL"} << 1 << 0 << true;
    QTest::newRow("BEGIN is tried before UNIDIRECTIONAL")
        << QStringList{"13:MAIN.BEGIN,MAIN.UNIDIRECTIONAL"} << 1 << 4 << true;
    QTest::newRow("none of the paths") << QStringList{"13:"} << 1 << 0 << true;
    QTest::newRow("no TCAP layer") << QStringList() << 1 << 0 << true;
    QTest::newRow("INAP layer alone") << QStringList{"12:MAIN.BEGIN"} << 1 << 0 << false;
    QTest::newRow("the MAP layer's verdict replaces INAP's")
        << QStringList{"12:MAIN.BEGIN", "13:MAIN._END"} << 1 << 0 << true;
}

void TstSs7Filter::tcapCheck()
{
    QFETCH(QStringList, paths);
    QFETCH(int, filterOn);
    QFETCH(int, offSwitch);
    QFETCH(bool, pass);
    const auto root = makeRoot({"filter_mtp.db", "filter_sccp.db", "filter_tcap.db"});
    LSCCS7Filter f;
    f.tcapFilterOn = uint8_t(filterOn);
    f.tcapSwitches[offSwitch] = 0;
    Layers layers(*root);
    layers.add(*root, CCS7::MTP3, CCS7::MTP3)->SetValueByPath("MAIN.SI", 3);
    layers.add(*root, CCS7::SCCP, CCS7::SCCP)->SetValueByPath("Mtype_SCCP", 9);
    for (const QString& layer : paths) {
        const int key = layer.section(':', 0, 0).toInt();
        // The test description is loaded as protocol 13; its tree serves key 12 too.
        engine::CTree* t = layers.add(*root, key, CCS7::MAP_TCAP);
        for (const QString& path : layer.section(':', 1).split(',', Qt::SkipEmptyParts))
            t->SetValueByPath(path.toStdString(), 0x62);
    }
    const Bytes frame = msu(3, 2, 200, 100, 1, {0x09, 0x00});
    QCOMPARE(root->FilterMessage(frame.data(), int32_t(frame.size()), &f, layers.root.get()) != 0,
             pass);
}

void TstSs7Filter::errors()
{
    LSCCS7Filter f;
    const Bytes frame = rlc(1);
    {
        CCS7 empty;
        try {
            empty.FilterMessage(frame.data(), int32_t(frame.size()), &f, nullptr);
            QFAIL("no TError");
        } catch (const engine::TError& e) {
            QCOMPARE(QString(e.where()), QStringLiteral("CCS7 FILTER"));
            QCOMPARE(QString(e.what()), QStringLiteral("MTP2 Not Loaded"));
        }
    }
    const auto root = makeRoot(kMtp);
    try {
        root->FilterMessage(frame.data(), -1, &f, nullptr);
        QFAIL("no TError");
    } catch (const engine::TError& e) {
        QCOMPARE(QString(e.what()), QStringLiteral("Invalid arguments"));
    }
    // Bits beyond the frame are never read: the MSU's routing label is cut off.
    const Bytes cut = {0x85, 0x86, 0x07, 0x05, 0xc8};
    try {
        root->FilterMessage(cut.data(), int32_t(cut.size()), &f, nullptr);
        QFAIL("no TError");
    } catch (const engine::TError& e) {
        QCOMPARE(QString(e.what()), QStringLiteral("Read:Stream limits exceeded!"));
    }
}

// One filter over a run of frames, each decoded by the root first.
void TstSs7Filter::callTracking()
{
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.isupFilterUsed = 1;
    f.setCalledNumber("123*");

    QVERIFY(filterOne(*root, iam(7, "1234567"), f));
    QVERIFY(filterOne(*root, acm(7), f));
    QVERIFY(filterOne(*root, anm(7), f));
    QVERIFY(filterOne(*root, rel(7), f));
    QVERIFY(filterOne(*root, rlc(7), f));
    QVERIFY(!filterOne(*root, rlc(7), f));

    QVERIFY(!filterOne(*root, iam(8, "999"), f));
    QVERIFY(!filterOne(*root, acm(8), f));
    // The CIC alone keys the table: another circuit was never opened.
    QVERIFY(!filterOne(*root, acm(9), f));

    // Odd digit count: no filler digit.
    f.setCalledNumber("123");
    QVERIFY(filterOne(*root, iam(10, "123"), f));
    QVERIFY(!filterOne(*root, iam(11, "1230"), f));

    // Calling number: an IAM without one matches the pattern against the empty text.
    f.setCalledNumber("");
    f.setCallingNumber("*");
    QVERIFY(filterOne(*root, iam(12, "1"), f));
    f.setCallingNumber("5*");
    QVERIFY(!filterOne(*root, iam(13, "1"), f));
    const std::string calling = "5551234";
    QVERIFY(filterOne(*root, iam(14, "1", &calling, {0x31, 0x01, 0x00}), f));
    QVERIFY(filterOne(*root, acm(14), f));

    // Both numbers must match.
    f.setCalledNumber("9");
    QVERIFY(!filterOne(*root, iam(15, "1", &calling), f));
    QVERIFY(!filterOne(*root, acm(15), f));

    // With no number check the table is left alone and does not count.
    f.setCalledNumber("");
    f.setCallingNumber("");
    QVERIFY(filterOne(*root, acm(15), f));
    QCOMPARE(int(f.callTable[15]), 3);
}

void TstSs7Filter::truncatedIamLeavesCircuitClosed()
{
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.isupFilterUsed = 1;
    f.setCalledNumber("*");
    f.setCallingNumber("5*");
    const std::string calling = "5551234";
    QVERIFY(filterOne(*root, iam(7, "1234", &calling), f));

    // The same call again, cut inside the calling number: the called number matched
    // already, but the entry must end up closed.
    Bytes cut = iam(7, "1234", &calling);
    cut.resize(cut.size() - 3);
    auto throwsRead = [&](const Bytes& frame) {
        try {
            filterWithSi(*root, frame, 5, f);
        } catch (const engine::TError&) {
            return true;
        }
        return false;
    };
    QVERIFY(throwsRead(cut));
    QCOMPARE(f.callTable[7] & LSCCS7Filter::kCallOpen, 0);
    QVERIFY(!filterOne(*root, acm(7), f));

    // Cut inside the called number.
    Bytes cutCalled = iam(8, "12345678", &calling);
    cutCalled.resize(23);
    QVERIFY(throwsRead(cutCalled));
    QVERIFY(!filterOne(*root, acm(8), f));
}

void TstSs7Filter::emptyOptionalParameterIsNoCallingNumber()
{
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.isupFilterUsed = 1;
    const std::string calling = "5551234";
    // A length-0 parameter (code 0x31) ends the walk before the calling number.
    const Bytes frame = iam(7, "1", &calling, {0x31, 0x00});

    f.setCallingNumber("*");
    QVERIFY(filterOne(*root, frame, f));
    f.setCallingNumber("5*");
    QVERIFY(!filterOne(*root, frame, f));
    QVERIFY(!filterOne(*root, acm(7), f));
}

void TstSs7Filter::longNumberPattern()
{
    const auto root = makeRoot(kMtpIsup);
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.isupFilterUsed = 1;
    // 50 characters, no terminator: only the stored length may be read.
    f.setCalledNumber(std::string(49, '?') + "*");
    const std::string digits(51, '7');
    QVERIFY(!filterOne(*root, iam(7, digits.substr(0, 20)), f));
    // 51 digits (the most the text holds) and more.
    QVERIFY(filterOne(*root, iam(8, digits), f));
    QVERIFY(filterOne(*root, iam(9, digits + "7777"), f));
    f.setCalledNumber(std::string(50, '7'));
    QVERIFY(!filterOne(*root, iam(10, digits), f));
    QVERIFY(filterOne(*root, iam(11, digits.substr(0, 50)), f));
}

// Every prefix and seeded bit flips of a few frames, decoded and then filtered with
// every key set: only TError may come out, and nothing is read beyond the frame
// (each frame lives in a buffer of exactly its size, for the sanitizer build).
void TstSs7Filter::damagedFrames()
{
    const auto root = makeRoot({"filter_mtp.db", "filter_isup.db", "filter_sccp.db"});
    LSCCS7Filter f;
    f.BindNames(root.get());
    f.niPattern = "*";
    f.opcPattern = "1*,2*";
    f.dpcPattern = "*";
    f.cicPattern = "*";
    f.setCallingNumber("*");
    f.setCalledNumber("*");
    f.isupFilterUsed = 1;
    f.noAddressFilter = 0;
    f.sccpFilterOn = 1;
    f.tcapFilterOn = 1;
    const std::string calling = "5551234";
    const std::vector<Bytes> frames = {
        mtp2(0), {0x85, 0x86, 0x02, 0x03, 0x00}, iam(7, "1234567", &calling, {0x31, 0x01, 0x00}),
        acm(7), rel(7), rlc(7), msu(3, 2, 200, 100, 1, {0x09, 0x00, 0x03, 0x05, 0x07})};
    std::mt19937 random(1);
    int errors = 0;
    auto run = [&](const Bytes& frame) {
        const auto copy = std::make_unique<uint8_t[]>(std::max<std::size_t>(1, frame.size()));
        std::copy(frame.begin(), frame.end(), copy.get());
        try {
            engine::TSummaryRow row;
            engine::LevelMessage level(&row);
            engine::CTree* tree = nullptr;
            engine::TLayerNode* raw = nullptr;
            root->Decode(copy.get(), int32_t(frame.size()), &level, &tree, nullptr, &raw);
            const std::unique_ptr<engine::TLayerNode> layers(raw);
            root->FilterMessage(copy.get(), int32_t(frame.size()), &f, layers.get());
        } catch (const engine::TError&) {
            ++errors;
        }
    };
    for (const Bytes& frame : frames) {
        for (std::size_t n = 0; n <= frame.size(); ++n)
            run(Bytes(frame.begin(), frame.begin() + std::ptrdiff_t(n)));
        for (int i = 0; i < 300; ++i) {
            Bytes flipped = frame;
            for (int k = 0; k < 3; ++k)
                flipped[random() % flipped.size()] ^= uint8_t(1u << (random() % 8));
            run(flipped);
        }
    }
    // The short prefixes at least end in the reader's TError.
    QVERIFY(errors > 0);
}

QTEST_GUILESS_MAIN(TstSs7Filter)
#include "tst_ss7filter.moc"
