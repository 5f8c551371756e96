// Conformance of the installed ISUP description (isup.db with its includes) loaded into
// the SS7 root: names the codec reads, the message and parameter tables, the cause
// table, and decoding of frames built from Q.763 without the description.

#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "field.h"
#include "isupframes.h"
#include "mtpfixture.h"
#include "protocol.h"
#include "ss7protocols.h"
#include "strcond.h"
#include "tree.h"

#include <QSettings>
#include <QStringList>
#include <QTest>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <set>

using namespace ss7frames;

namespace {

// Q.763 Table 4, as tshark knows the ITU set.
const std::map<int, QString> kMessageTypes = {
    {1, "IAM"},   {2, "SAM"},   {3, "INR"},   {4, "INF"},   {5, "COT"},   {6, "ACM"},
    {7, "CON"},   {8, "FOT"},   {9, "ANM"},   {12, "REL"},  {13, "SUS"},  {14, "RES"},
    {16, "RLC"},  {17, "CCR"},  {18, "RSC"},  {19, "BLO"},  {20, "UBL"},  {21, "BLA"},
    {22, "UBA"},  {23, "GRS"},  {24, "CGB"},  {25, "CGU"},  {26, "CGBA"}, {27, "CGUA"},
    {31, "FAR"},  {32, "FAA"},  {33, "FRJ"},  {36, "LPA"},  {40, "PAM"},  {41, "GRA"},
    {42, "CQM"},  {43, "CQR"},  {44, "CPG"},  {45, "USR"},  {46, "UCIC"}, {47, "CFN"},
    {48, "OLM"},  {49, "CRG"},  {50, "NRM"},  {51, "FAC"},  {52, "UPT"},  {53, "UPA"},
    {54, "IDR"},  {55, "IRS"},  {56, "SGM"},  {64, "LOP"},  {65, "APM"},  {66, "PRI"},
    {67, "SDN"}};

// Null means either that the name is unknown or that the component it names is not a Field.
const engine::Field* fieldNamed(engine::TProtocol* p, const char* name)
{
    const int id = p->findIdByName(name);
    return id < 0 ? nullptr : dynamic_cast<const engine::Field*>(p->getComponent(id));
}

// Codes with a single "=" entry in a field's value table, and whether any entry is an
// error entry.
std::set<int> tableCodes(const engine::Field* f, bool* anyError = nullptr)
{
    std::set<int> codes;
    if (anyError)
        *anyError = false;
    // A null field, or one without a value table, skips the loop and gives an empty set.
    for (const engine::StrCond* c = f ? f->valueTable() : nullptr; c; c = c->next()) {
        if (c->condKind() == engine::StrCond::Equal)
            codes.insert(int(c->value()));
        // Entries of every kind are examined for the error flag, not only the "=" ones collected
        // above.
        if (anyError && c->errorFlag())
            *anyError = true;
    }
    return codes;
}

QString join(const std::set<int>& codes)
{
    QStringList out;
    for (int c : codes)
        out << QString::number(c);
    return out.join(' ');
}

// Every frame gets the same SIO and routing label, so the rows differ only in their ISUP part.
// That part starts at octet 8 of the frame, after three octets of MTP2 header, the SIO and a
// four-octet label.
Bytes isupMsu(const isup::Message& m)
{
    const Bytes body = isup::encode(m);
    return msu(Sio{5, 2, 0}, RoutingLabel{200, 100, 3}, body);
}

} // namespace

// The description is loaded once into m_root and the tests share it. One group of tests inspects
// names and tables through isupProtocol(); the other builds frames with the isup encoders, decodes
// them against m_root and reads the listing columns or the tree. If initTestCase() fails, QtTest
// skips the rest.
class TestIsupDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void protocolNameIsCodecsConfTitle();
    void namesResolve_data();
    void namesResolve();
    void messageTypesAreQ763Set();
    void parametersAndParamTableAgree();
    void causeTableIsQ850();
    void decodes_data();
    void decodes();
    void addressDigits_data();
    void addressDigits();
    void corpusDecodesUnmarked();
    void encodeReproducesFrame_data();
    void encodeReproducesFrame();

private:
    // Index 2 is also the one the decoding tests pass to d.tree() to reach the ISUP part.
    engine::TProtocol* isupProtocol() const { return m_root.protocol(2); }
    ss7::CCS7 m_root;
};

void TestIsupDb::initTestCase()
{
    // The loader reports a bad description by throwing, and the handler turns that into a test
    // failure giving the position and the reason.
    try {
        mtptest::loadIsup(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QString("isup.db: %1: %2").arg(e.where(), e.what())));
    }
    QVERIFY(isupProtocol());
    // This check is what permits the plain static_cast to ISUPProtocol in the message type and
    // cause tests.
    QVERIFY(dynamic_cast<ss7::ISUPProtocol*>(isupProtocol()));
}

void TestIsupDb::protocolNameIsCodecsConfTitle()
{
    QSettings conf(ISUPDB_CODECS_CONF, QSettings::IniFormat);
    QCOMPARE(conf.status(), QSettings::NoError);
    QStringList titles;
    // The groups are walked by content, not by name, so a second ISUP entry would give two titles
    // and fail the comparison below.
    for (const QString& group : conf.childGroups()) {
        conf.beginGroup(group);
        if (conf.value("subsystem").toString() == "ISUP") {
            titles << conf.value("title").toString();
            QCOMPARE(conf.value("file").toString(), QString("ss7/isup.db"));
        }
        // Without this the next beginGroup() would nest inside the current group and its keys
        // would not be found.
        conf.endGroup();
    }
    QCOMPARE(titles, QStringList{"ISUP"});
    QCOMPARE(QString::fromStdString(isupProtocol()->name()), titles.first());
}

void TestIsupDb::namesResolve_data()
{
    QTest::addColumn<QString>("path");
    for (const char* p : {"CIC", "SP4", "MType", "Point", "Length", "Param", "CV",
                          "pCalledPartyNumber.fAS_CalledPartyNumber",
                          "pCallingPartyNumber.fAS_CallingPartyNumber", "pCauseIndicators.CV"})
        QTest::newRow(p) << QString(p);
}

// Every part is a declared component; the header parts are fields the protocol class uses.
void TestIsupDb::namesResolve()
{
    QFETCH(QString, path);
    engine::TProtocol* p = isupProtocol();
    // Each part is looked up by itself in the protocol's component names; whether the parts fit
    // together as a path is left to ParsePath() below.
    for (const QString& part : path.split('.')) {
        const int id = p->findIdByName(part.toStdString());
        QVERIFY2(id >= 0, qPrintable(part));
        QVERIFY2(p->getComponent(id), qPrintable(part));
    }
    // Only the undotted names must be Fields. A dotted path begins with a parameter, for which
    // being a component is enough.
    if (!path.contains('.'))
        QVERIFY(fieldNamed(p, path.toLatin1().constData()));
    engine::CTree tree(p);
    // ParsePath() must give one element per part: "pCauseIndicators.CV" has one dot and so yields
    // 2, while "CIC" yields 1.
    QCOMPARE(int(tree.ParsePath(path.toStdString()).size()), int(path.count('.')) + 1);
}

void TestIsupDb::messageTypesAreQ763Set()
{
    auto* isup = static_cast<ss7::ISUPProtocol*>(isupProtocol());
    std::map<int, QString> named;
    // The whole octet range is scanned, so a name outside the expected set fails the comparison
    // just as a missing one does.
    for (int type = 0; type < 256; ++type)
        if (const std::string* name = isup->messageName(type))
            named[type] = QString::fromStdString(*name);
    QCOMPARE(named, kMessageTypes);
    // A type can have a name and still lack a message layout, so this is checked separately.
    // Missing codes are collected so that one run reports them together.
    std::set<int> missing;
    for (const auto& [type, name] : kMessageTypes)
        if (!isup->getMessage(type))
            missing.insert(type);
    QVERIFY2(missing.empty(), qPrintable("no MESSAGE for " + join(missing)));
    const engine::Field* mtype = fieldNamed(isup, "MType");
    QCOMPARE(mtype->width(), 8);
}

// Each PARAMETER (component ids 1-255) has a Param name and each Param name but 0 is a
// PARAMETER.
void TestIsupDb::parametersAndParamTableAgree()
{
    engine::TProtocol* p = isupProtocol();
    const std::set<int> names = tableCodes(fieldNamed(p, "Param"));
    std::set<int> parameters;
    for (int id = 1; id < 256; ++id)
        if (p->getComponent(id))
            parameters.insert(id);
    // The comparison runs in both directions, and each direction has its own set so that the
    // failure text tells which side lacks the entry.
    std::set<int> unnamed, undefined;
    for (int id : parameters)
        if (!names.count(id))
            unnamed.insert(id);
    for (int id : names)
        if (id != 0 && !parameters.count(id))
            undefined.insert(id);
    QVERIFY2(unnamed.empty(), qPrintable("PARAMETER without Param entry: " + join(unnamed)));
    QVERIFY2(undefined.empty(), qPrintable("Param entry without PARAMETER: " + join(undefined)));
    // Code 0 ends the optional part in Q.763, so it needs a name for the listing but has no
    // PARAMETER behind it.
    QVERIFY(names.count(0));
    // The lower bound keeps the test from passing on a nearly empty description, where a table
    // holding just code 0 would agree with no parameters at all.
    QVERIFY(parameters.size() >= 90);
}

void TestIsupDb::causeTableIsQ850()
{
    auto* isup = static_cast<ss7::ISUPProtocol*>(isupProtocol());
    const engine::Field* cv = fieldNamed(isup, "CV");
    QVERIFY(cv);
    // The cause value shares its octet with the extension bit, which leaves 7 bits and a range of
    // 0 to 127.
    QCOMPARE(cv->width(), 7);
    // Starting from true means the check below passes only if tableCodes() really wrote its
    // result.
    bool anyError = true;
    const std::set<int> codes = tableCodes(cv, &anyError);
    QVERIFY(!anyError);
    QVERIFY(!codes.count(0));
    // The set is ordered, so its last element is the highest code.
    QCOMPARE(*codes.rbegin(), 127);
    for (int code : codes)
        QVERIFY2(isup->causeName(code), qPrintable(QString::number(code)));
    QCOMPARE(QString::fromStdString(*isup->causeName(16)), QString("Normal call clearing"));
    QCOMPARE(QString::fromStdString(*isup->causeName(17)), QString("User busy"));
    // 15 is a gap in the table; an unlisted code must give null and not a neighbouring name.
    QVERIFY(!isup->causeName(15));
}

// Besides the frame, each row holds the expected listing texts and cause value. A cv of -1 stands
// for a message without a cause, and an empty digit string for a number that is absent or has no
// digits. encodeReproducesFrame() runs on these rows too.
void TestIsupDb::decodes_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("cdpn");
    QTest::addColumn<QString>("cgpn");
    QTest::addColumn<int>("cv");
    QTest::addColumn<QString>("info");

    const Bytes iamFixed{0x00, 0x20, 0x01, 0x0A, 0x00};
    auto iam = [&](std::string_view cd, std::vector<isup::Parameter> optional) {
        return isupMsu({7, isup::msg::IAM, iamFixed, {isup::calledPartyNumber(cd)}, true,
                        std::move(optional)});
    };
    const isup::Parameter cgpnOdd{isup::par::CallingPartyNumber,
                                  isup::callingPartyNumber("5551234")};
    // Seven digits take four octets and leave one half-octet as filler, which must not appear
    // after "5551234".
    QTest::newRow("IAM, even CdPN, odd CgPN: no filler digit")
        << iam("12345678", {cgpnOdd}) << "IAM" << "12345678" << "5551234" << -1 << "";
    QTest::newRow("IAM, odd CdPN with ST, no CgPN")
        << iam("123f", {}) << "IAM" << "123f" << "" << -1 << "";
    QTest::newRow("IAM, 0 digits, B/C/E digits in CgPN")
        << iam("", {{isup::par::CallingPartyNumber, isup::callingPartyNumber("1bce")}})
        << "IAM" << "" << "1bce" << -1 << "";
    QTest::newRow("REL 16 with diagnostics")
        << isupMsu({7, isup::msg::REL, {}, {isup::causeIndicators(16, 2, {0x01, 0x02})}, true, {}})
        << "REL" << "" << "" << 16 << "Normal call clearing";
    QTest::newRow("REL 17 with the recommendation octet")
        << isupMsu({7, isup::msg::REL, {}, {isup::causeIndicators(17, 4, {}, 0, 0)}, true, {}})
        << "REL" << "" << "" << 17 << "User busy";
    // Here the cause travels in the optional list, whereas REL carries it as a mandatory
    // parameter. Both must be reachable by the path pCauseIndicators.CV.
    QTest::newRow("RLC with cause 31")
        << isupMsu({7, isup::msg::RLC, {}, {}, true,
                    {{isup::par::CauseIndicators, isup::causeIndicators(31)}}})
        << "RLC" << "" << "" << 31 << "Normal, unspecified";
    QTest::newRow("ACM without optional parameters")
        << isupMsu({7, isup::msg::ACM, {0x16, 0x14}, {}, true, {}}) << "ACM" << "" << ""
        << -1 << "";
}

void TestIsupDb::decodes()
{
    QFETCH(Bytes, frame);
    QFETCH(QString, type);
    QFETCH(QString, cdpn);
    QFETCH(QString, cgpn);
    QFETCH(int, cv);
    QFETCH(QString, info);
    mtptest::Decoded d = mtptest::decode(m_root, frame);
    // The message tests for an empty list first because front() on an empty vector is undefined.
    QVERIFY2(!d.marked(), qPrintable(QString::fromStdString(
                              d.markedLines().empty() ? "" : d.markedLines().front())));
    QCOMPARE(QString::fromStdString(d.column(6)), type);
    // 7 is the leading value given to each message in decodes_data().
    QCOMPARE(QString::fromStdString(d.column(5)), QString("7"));
    QCOMPARE(QString::fromStdString(d.column(10)), info);
    const engine::CTree* t = d.tree(2);
    QVERIFY(t);
    // A missing number becomes a null QString, which compares equal to an empty one, so this test
    // does not tell an absent number from one with no digits. addressDigits() does.
    auto digits = [&](const char* path) {
        const std::optional<std::string> text = t->GetDigitsByPath(path);
        return text ? QString::fromStdString(*text) : QString();
    };
    QCOMPARE(digits("pCalledPartyNumber.fAS_CalledPartyNumber"), cdpn);
    QCOMPARE(digits("pCallingPartyNumber.fAS_CallingPartyNumber"), cgpn);
    QCOMPARE(t->GetValueByPath("pCauseIndicators.CV"), cv);
}

void TestIsupDb::addressDigits_data()
{
    QTest::addColumn<Bytes>("frame");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("digits");

    auto withOptional = [](uint8_t type, Bytes fixed, isup::Parameter p) {
        return isupMsu({9, type, std::move(fixed), {}, true, {std::move(p)}});
    };
    const Bytes iamFixed{0x00, 0x20, 0x01, 0x0A, 0x00};
    // The called number is held at "1" so that the optional parameter is what distinguishes these
    // rows.
    auto iamWith = [&](isup::Parameter p) {
        return isupMsu({9, isup::msg::IAM, iamFixed, {isup::calledPartyNumber("1")}, true,
                        {std::move(p)}});
    };
    // Octet 1 O/E and nature of address, octet 2 the indicators, then the digits.
    auto number = [](std::string_view digits, uint8_t octet2) {
        // The top bit is the O/E flag: the nine digits of "495678901" give 0x83, the ten of
        // "4923456789" give 0x03.
        Bytes out{uint8_t((digits.size() % 2 ? 0x80 : 0x00) | 0x03), octet2};
        const Bytes packed = isup::packDigits(digits);
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    // One octet precedes the digits. "567" packs into two octets, so L is 3 and the count is
    // 2(3-1)-1 = 3.
    QTest::newRow("SAM, odd subsequent number: 2(L-1)-O/E")
        << isupMsu({9, isup::msg::SAM, {}, {isup::subsequentNumber("567")}, true, {}})
        << "pSubsequentNumber.fAS_SubsequentNumber" << "567";
    QTest::newRow("SAM, even subsequent number with ST")
        << isupMsu({9, isup::msg::SAM, {}, {isup::subsequentNumber("5678f")}, true, {}})
        << "pSubsequentNumber.fAS_SubsequentNumber" << "5678f";
    // A generic number has one octet more in front of a body laid out like a calling party number.
    // For "4922334" L is 1+2+4 = 7, and 2(7-3)-1 gives 7 digits.
    Bytes generic{0x06};
    const Bytes gn = isup::callingPartyNumber("4922334");
    generic.insert(generic.end(), gn.begin(), gn.end());
    QTest::newRow("generic number, odd: 2(L-3)-O/E")
        << iamWith({192, generic}) << "pGenericNumber.fAS_GenericNumber" << "4922334";
    QTest::newRow("redirecting number")
        << iamWith({11, number("4923456789", 0x10)}) << "pRedirectingNumber.fAS_RedirectingNumber"
        << "4923456789";
    QTest::newRow("original called number, odd")
        << iamWith({40, number("495678901", 0x10)})
        << "pOriginalCalledNumber.fAS_OriginalCalledNumber" << "495678901";
    QTest::newRow("location number")
        << iamWith({63, number("4967890123", 0x13)}) << "pLocationNumber.fAS_LocationNumber"
        << "4967890123";
    QTest::newRow("redirection number in ACM")
        << withOptional(isup::msg::ACM, {0x16, 0x14}, {12, number("493456789", 0x90)})
        << "pRedirectionNumber.fAS_RedirectionNumber" << "493456789";
    QTest::newRow("connected number in ANM")
        << withOptional(isup::msg::ANM, {}, {33, number("4945678901", 0x13)})
        << "pConnectedNumber.fAS_ConnectedNumber" << "4945678901";
    // The parameter is only its two leading octets, so the count comes to 0. The number must still
    // be found in the tree, with empty text.
    QTest::newRow("connected number, address not available: no digits")
        << withOptional(isup::msg::ANM, {}, {33, Bytes{0x03, 0x08}})
        << "pConnectedNumber.fAS_ConnectedNumber" << "";
    QTest::newRow("call transfer number in FAC")
        << withOptional(isup::msg::FAC, {}, {69, number("4978901234", 0x13)})
        << "pCallTransferNumber.fAS_CallTransferNumber" << "4978901234";
}

// Each number's digit count follows from its length and O/E bit, so an odd count lists
// no filler digit.
void TestIsupDb::addressDigits()
{
    QFETCH(Bytes, frame);
    QFETCH(QString, path);
    QFETCH(QString, digits);
    mtptest::Decoded d = mtptest::decode(m_root, frame);
    QVERIFY2(!d.marked(), qPrintable(QString::fromStdString(
                              d.markedLines().empty() ? "" : d.markedLines().front())));
    const engine::CTree* t = d.tree(2);
    QVERIFY(t);
    const std::optional<std::string> text = t->GetDigitsByPath(path.toStdString());
    // Here a number that is absent from the tree fails, even where the expected digits are empty.
    QVERIFY(text);
    QCOMPARE(QString::fromStdString(*text), digits);
}

// The encoders' corpus uses every message type and parameter code; only PAM and CRG,
// whose contents the layouts cannot describe, end in the marked remainder.
void TestIsupDb::corpusDecodesUnmarked()
{
    // Failures are gathered over the whole corpus so that one bad frame does not hide the others.
    QStringList failures;
    for (const NamedFrame& f : isup::isupCorpus()) {
        mtptest::Decoded d = mtptest::decode(m_root, f.bytes);
        std::vector<std::string> marked = d.markedLines();
        // The message type follows the 8 octets before the ISUP part and the two-octet CIC. A
        // shorter frame gives 0, which is neither PAM nor CRG, so it is held to the ordinary rule.
        const uint8_t type = f.bytes.size() > 10 ? f.bytes[10] : 0;
        if (type == isup::msg::PAM || type == isup::msg::CRG) {
            // For these two types a listing without marks is itself a failure, and the remainder
            // must be the first marked line.
            if (marked.empty() || marked.front() != "ISUP error: Message too long")
                failures << QString::fromStdString(f.name) + ": no remainder";
            continue;
        }
        if (marked.empty())
            continue;
        // The listing up to the first marked line names the parameter.
        std::string context, previous;
        for (const std::string& line : d.fullLines()) {
            // rfind() with position 0 matches only at the start of the line, so a "!" further
            // along does not stop the search.
            if (line.rfind("!", 0) == 0)
                break;
            // Each match replaces the one before, leaving the heading nearest to the error. It
            // stays empty if the error comes before any heading.
            if (line.find("Parameter name") != std::string::npos ||
                line.find("-- ") != std::string::npos)
                context = line;
        }
        failures << QString::fromStdString(f.name + ": " + marked.front() + " after: " + context);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
}

void TestIsupDb::encodeReproducesFrame_data()
{
    // The rows are shared with decodes(); only the frame column is fetched here.
    decodes_data();
}

// The decoded tree encodes back to the same ISUP octets: the conditional parts (filler,
// recommendation octet) are encoded exactly when they were decoded.
void TestIsupDb::encodeReproducesFrame()
{
    QFETCH(Bytes, frame);
    mtptest::Decoded d = mtptest::decode(m_root, frame);
    // encodeMessage() takes a non-const tree. The tree comes from d, which is local, so the other
    // tests do not see it.
    engine::CTree* t = const_cast<engine::CTree*>(d.tree(2));
    QVERIFY(t);
    Bytes out(300, 0);
    const int32_t n = isupProtocol()->encodeMessage(out.data(), int32_t(out.size()), 0, t, 64);
    // More than 8 octets are required because the comparison below starts at begin() + 8, which
    // would lie past the end of a shorter result.
    QVERIFY(n > 8);
    out.resize(size_t(n));
    // The MTP2 header, SIO and routing label are left out, so the comparison runs from the CIC to
    // the end and a difference in length fails as well.
    QCOMPARE(Bytes(out.begin() + 8, out.end()), Bytes(frame.begin() + 8, frame.end()));
}

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include has to
// follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestIsupDb)
#include "tst_isupdb.moc"
