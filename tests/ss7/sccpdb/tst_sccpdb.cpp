// The SCCP, TCAP, MAP and INAP/CAP descriptions as installed, loaded into a CCS7 root in
// the codec's order: names, layers, titles, routing, columns and BER length forms.

#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "layer.h"
#include "listing.h"
#include "mtpfixture.h"
#include "protocol.h"
#include "sccpframes.h"
#include "ss7filter.h"
#include "tree.h"

#include <QtTest>

#include <algorithm>

using namespace ss7frames;
using namespace ss7frames::sccp;

namespace {

// INAP has no title of its own here: a CAP dialogue ends at a level titled TCAP, as
// layersOfBegins_data() expects.
const QStringList kTitles{"MTP2", "MTP3", "SCCP", "TCAP", "MAP"};

Bytes mapBegin()
{
    return typicalBegin();
}

// Both addresses use SSN 146, one of the numbers that routing() expects to lead to the INAP
// description and not to MAP.
Bytes capBegin()
{
    return sccpMsu(udt(gtAddress(146, "4917010500"), gtAddress(146, "4917010001"),
                       tc::encode({tc::Begin, {1, 2, 3, 4}, {}, -1, {},
                                   {tc::invoke(1, 0, initialDP(7, "4917", "49170", true))},
                                   Length::Short})));
}

// Follows the chain of levels from the outermost on. A level without a title gives an empty
// string, which is not in kTitles and so is reported by the corpus test.
QStringList titles(const mtptest::Decoded& d)
{
    QStringList out;
    for (const engine::LevelMessage* l = d.level.get(); l; l = l->next())
        out << QString::fromLatin1(l->title() ? l->title() : "");
    return out;
}

// Returns the keys of the layers that have a tree: 0, 1 and 3 up to SCCP, then 12 for INAP or 13
// for MAP. They are tried in ascending order, so routing() can take the last one as the deepest
// layer reached.
std::vector<int> layerKeys(const mtptest::Decoded& d)
{
    std::vector<int> out;
    for (int key : {0, 1, 3, 12, 13})
        if (d.tree(key))
            out.push_back(key);
    return out;
}

// The text from the label on, of every line that holds one of the labels.
QStringList valueLines(const mtptest::Decoded& d, const QStringList& labels)
{
    QStringList out;
    for (const std::string& s : d.fullLines()) {
        const QString line = QString::fromStdString(s);
        for (const QString& label : labels) {
            // The dot after the label is part of the search, so "Invoke ID" does not match a line
            // for "Invoke ID (rejected)". Cutting the line at the label keeps whatever stands
            // before it out of the comparison. A label at the very start of a line is not taken.
            const qsizetype at = line.indexOf(label + QLatin1Char('.'));
            if (at > 0)
                out << line.mid(at);
        }
    }
    return out;
}

} // namespace

// The descriptions are loaded once into m_root, and all tests decode against that root. The
// data-driven tests build or look up a frame, decode it, and compare layers, columns or text lines
// with the row.
class TestSccpDb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void headerNamesAndPaths();
    void boundNames();
    void corpusTitlesAndMarks();
    void layersOfBegins_data();
    void layersOfBegins();
    void routing_data();
    void routing();
    void columns_data();
    void columns();
    void lengthForms_data();
    void lengthForms();
    void wrongPointer();

private:
    mtptest::Decoded decode(const Bytes& frame) { return mtptest::decode(m_root, frame); }
    ss7::CCS7 m_root;
};

void TestSccpDb::initTestCase()
{
    // The loader reports errors by exception. Turning one into a failure here names the place and
    // the reason, and Qt Test then skips the remaining tests.
    try {
        mtptest::loadSccp(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.where(), e.what())));
    }
}

void TestSccpDb::headerNamesAndPaths()
{
    const engine::TProtocol* sccp = m_root.protocol(ss7::CCS7::SCCP);
    QVERIFY(sccp);
    // A name leads to an id, and the id to a component. The test for id >= 0 comes first so that a
    // missing name is not looked up further.
    for (const char* name : {"Mtype_SCCP", "Point", "Length", "SCCP_param", "SSN", "CIC", "SP4"}) {
        const int id = sccp->findIdByName(name);
        QVERIFY2(id >= 0 && sccp->getComponent(sccp->getComponentIdOfName(id)), name);
    }
    // The fallback kinds stay undeclared, so the TCAP check judges every TC message.
    for (int id : {ss7::CCS7::TCAP, ss7::CCS7::MAP, ss7::CCS7::INAP, ss7::CCS7::MUP})
        QVERIFY(!m_root.protocol(id));
    // Both descriptions bear the name TCAP and differ only by id, so a lookup by name could not
    // tell INAP from MAP.
    for (int id : {ss7::CCS7::INAP_TCAP, ss7::CCS7::MAP_TCAP}) {
        const engine::TProtocol* p = m_root.protocol(id);
        QVERIFY(p);
        QCOMPARE(QString::fromStdString(p->name()), QStringLiteral("TCAP"));
        for (const char* name : {"MAIN", "BEGIN", "CONTINUE", "_END", "ABORT", "UNIDIRECTIONAL"}) {
            const int n = p->findIdByName(name);
            QVERIFY2(n >= 0 && p->getComponent(p->getComponentIdOfName(n)), name);
        }
    }
}

void TestSccpDb::boundNames()
{
    ss7::LSCCS7Filter filter;
    // The names come from the loaded descriptions, so this works only after initTestCase(). All
    // 256 types are scanned and unnamed ones skipped, which makes an unexpected extra name fail
    // the comparison as well as a missing one.
    filter.BindNames(&m_root);
    QStringList named;
    for (int t = 0; t < 256; ++t)
        if (filter.sccpNames[std::size_t(t)])
            named << QStringLiteral("%1 %2").arg(t).arg(QString::fromStdString(*filter.sccpNames[std::size_t(t)]));
    QCOMPARE(named, (QStringList{"1 CR", "2 CC", "3 CREF", "4 RLSD", "5 RLC", "6 DT1", "7 DT2",
                                 "8 AK", "9 UDT", "10 UDTS", "11 ED", "12 EA", "13 RSR",
                                 "14 RSC", "15 ERR", "16 IT", "17 XUDT", "18 XUDTS", "19 LUDT",
                                 "20 LUDTS"}));
}

// Every level starts with a subsystem's title; only the SI 5 frame is marked, by the root.
void TestSccpDb::corpusTitlesAndMarks()
{
    // Problems are gathered over the whole corpus, so one run shows all failing frames and not
    // just the first.
    QStringList problems;
    for (const NamedFrame& f : sccpCorpus()) {
        const mtptest::Decoded d = decode(f.bytes);
        const QString name = QString::fromStdString(f.name);
        // This frame has to be marked, and its titles are not checked.
        if (f.name == "SI 5") {
            if (!d.marked())
                problems << name + ": not marked";
            continue;
        }
        if (d.marked())
            problems << name + ": marked " +
                            QString::fromStdString(d.markedLines().empty() ? "" : d.markedLines()[0]);
        for (const QString& t : titles(d))
            if (!kTitles.contains(t))
                problems << name + ": level titled " + t;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

// The octets are copied into each QByteArray, so the local vectors may end with this function.
void TestSccpDb::layersOfBegins_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("tcKey");
    const Bytes m = mapBegin();
    const Bytes c = capBegin();
    QTest::newRow("MAP Begin") << QByteArray(reinterpret_cast<const char*>(m.data()), qsizetype(m.size()))
                               << QStringList{"MTP2", "MTP3", "SCCP", "TCAP", "MAP"} << 13;
    QTest::newRow("CAP Begin") << QByteArray(reinterpret_cast<const char*>(c.data()), qsizetype(c.size()))
                               << QStringList{"MTP2", "MTP3", "SCCP", "TCAP"} << 12;
}

void TestSccpDb::layersOfBegins()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, tcKey);
    const mtptest::Decoded d = decode(Bytes(frame.begin(), frame.end()));
    QVERIFY(!d.marked());
    QTEST(titles(d), "titles");
    // The whole list is compared, so a tree under the other TCAP key would fail the test too.
    QCOMPARE(layerKeys(d), (std::vector<int>{0, 1, 3, tcKey}));
    QCOMPARE(d.tree(tcKey)->GetCountByPath("MAIN.BEGIN"), 1);
    QCOMPARE(d.tree(tcKey)->GetCountByPath("MAIN.CONTINUE"), 0);
}

// A key of -1 means that decoding stops at SCCP. The rows probe the edges: 5 and 10 go to MAP
// while 4 and 11 stay, and 145 and 150 go to MAP while 144 and 151 stay. 146 lies inside the
// second range but belongs to INAP.
void TestSccpDb::routing_data()
{
    QTest::addColumn<int>("ssn");
    QTest::addColumn<QByteArray>("segmentation");
    QTest::addColumn<int>("key");
    // An empty segmentation makes routing() build a UDT, any other an XUDT carrying those octets.
    const QByteArray none;
    for (int ssn : {5, 6, 10, 145, 147, 150})
        QTest::addRow("SSN %d to MAP", ssn) << ssn << none << 13;
    for (int ssn : {106, 146, 241})
        QTest::addRow("SSN %d to INAP", ssn) << ssn << none << 12;
    for (int ssn : {0, 4, 11, 144, 151, 254})
        QTest::addRow("SSN %d stays", ssn) << ssn << none << -1;
    // The top bit of the first octet marks the first segment and the low four bits count those
    // still to come. 0xc1 has one more to follow and 0x00 is not a first segment, so neither holds
    // a complete message. 0x80 is first with none to follow, so it is routed. The length is given
    // explicitly because a zero octet would otherwise end the string.
    QTest::newRow("first of two segments") << 6 << QByteArray("\xc1\x01\x02\x03", 4) << -1;
    QTest::newRow("last segment") << 6 << QByteArray("\x00\x01\x02\x03", 4) << -1;
    QTest::newRow("single segment") << 6 << QByteArray("\x80\x01\x02\x03", 4) << 13;
}

void TestSccpDb::routing()
{
    QFETCH(int, ssn);
    QFETCH(QByteArray, segmentation);
    QFETCH(int, key);
    const Bytes data = tc::encode({tc::Begin, {1, 2}, {}, -1, {}, {tc::invoke(1, 2, {})},
                                   Length::Short});
    // The SSN under test goes into the called address, while the calling one stays at 7. The
    // verdict therefore shows the effect of the called side.
    const Address called = gtAddress(uint8_t(ssn), "4917010900");
    const Bytes frame = sccpMsu(segmentation.isEmpty()
                                    ? udt(called, gtAddress(7, "491701000"), data)
                                    : xudt(called, gtAddress(7, "491701000"), data,
                                           Bytes(segmentation.begin(), segmentation.end())));
    const mtptest::Decoded d = decode(frame);
    // For -1 the deepest layer must be SCCP, key 3.
    QCOMPARE(layerKeys(d).back(), key < 0 ? 3 : key);
    QVERIFY(!d.marked());
}

// Each row names a corpus frame, with the text expected in column 6 for the type and in column 10
// for the details.
void TestSccpDb::columns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("info");
    QTest::newRow("SCMG") << "SCMG SST" << "UDT SST" << "SSN 8 PC 300";
    QTest::newRow("SSC") << "SCMG SSC" << "UDT SSC" << "SSN 8 PC 300";
    QTest::newRow("return cause") << "XUDTS" << "XUDTS Begin" << "MTP failure";
    QTest::newRow("refusal cause") << "CREF" << "CREF" << "destination address unknown";
    QTest::newRow("release cause") << "RLSD" << "RLSD" << "SCCP user originated";
    QTest::newRow("reset cause") << "RSR" << "RSR" << "unqualified";
    QTest::newRow("error cause") << "ERR" << "ERR" << "point code mismatch";
    QTest::newRow("operation") << "Begin AARQ" << "UDT Begin" << "updateLocation";
    // The details list one entry for each component in message order and keep repeats, hence the
    // doubled names.
    QTest::newRow("every component in order") << "Continue many long form" << "UDT Continue"
        << "insertSubscriberData insertSubscriberData systemFailure unknownSubscriber reject "
           "reject cancelLocation purgeMS";
    QTest::newRow("P-Abort cause") << "Abort P-Abort" << "UDT Abort" << "unrecognizedTransactionID";
    QTest::newRow("user abort") << "Abort ABRT" << "UDT Abort" << "u-abort";
    QTest::newRow("CAP") << "InitialDP SSN 146" << "UDT Begin" << "initialDP";
    QTest::newRow("unidirectional") << "Unidirectional AUDT" << "UDT Unidirectional"
                                    << "alertServiceCentre";
}

void TestSccpDb::columns()
{
    QFETCH(QString, name);
    const std::vector<NamedFrame> corpus = sccpCorpus();
    // The iterator points into the local corpus, which must outlive it. The check that follows
    // stops the test for an unknown name before the iterator is used.
    const auto it = std::find_if(corpus.begin(), corpus.end(),
                                 [&](const NamedFrame& f) { return f.name == name.toStdString(); });
    QVERIFY(it != corpus.end());
    const mtptest::Decoded d = decode(it->bytes);
    QTEST(QString::fromStdString(d.column(6)), "type");
    QTEST(QString::fromStdString(d.column(10)), "info");
    QCOMPARE(QString::fromStdString(d.column(5)), QStringLiteral("-"));
}

void TestSccpDb::lengthForms_data()
{
    QTest::addColumn<int>("form");
    QTest::newRow("long form, one octet") << int(Length::Long1);
    QTest::newRow("long form, two octets") << int(Length::Long2);
    QTest::newRow("indefinite") << int(Length::Indefinite);
}

// The long and indefinite forms give the values of the short form, unmarked.
void TestSccpDb::lengthForms()
{
    QFETCH(int, form);
    const QStringList labels{"Originating transaction ID", "Destination transaction ID",
                             "Invoke ID", "Operation code", "Error code", "IMSI",
                             "Address digits", "Invoke problem", "Invoke ID (rejected)"};
    // The form is applied to the message itself and to its first two components. The error and the
    // reject are built the same way in each variant.
    auto frame = [](Length f) {
        return sccpMsu(udt(gtAddress(7, "491701000"), gtAddress(6, "4917010900"),
                           tc::encode({tc::Continue, {1, 2}, {3, 4, 5, 6}, -1, {},
                                       {tc::invoke(1, 2, map::updateLocation("262011234567890",
                                                                             "4917010000",
                                                                             "491701000"), f),
                                        tc::returnResultLast(2, 2, map::updateLocationRes("4917"), f),
                                        tc::returnError(3, 34), tc::reject(4, 0x81, 1)},
                                       f})));
    };
    // The short form is the reference, so it has to decode unmarked before the others are measured
    // against it.
    const mtptest::Decoded shortForm = decode(frame(Length::Short));
    const mtptest::Decoded other = decode(frame(Length(form)));
    QVERIFY(!shortForm.marked());
    QVERIFY2(!other.marked(), other.markedLines().empty() ? "" : other.markedLines()[0].c_str());
    const QStringList expected = valueLines(shortForm, labels);
    // The fixed count guards the comparison after it: without it, two equally empty lists would
    // pass.
    QCOMPARE(expected.size(), 14);
    QCOMPARE(valueLines(other, labels), expected);
    QCOMPARE(other.column(10), shortForm.column(10));
}

void TestSccpDb::wrongPointer()
{
    // The octet is changed before sccpMsu() wraps the message, so the outer layers are built over
    // the altered content. A pointer counts octets from its own position, and 0x40 asks for 64,
    // more than this short message holds.
    Bytes sccp = udt(gtAddress(6, "4917010900"), gtAddress(7, "491701000"), {0x62, 0x00});
    sccp[4] = 0x40; // the calling party pointer, past the end
    const mtptest::Decoded d = decode(sccpMsu(sccp));
    QVERIFY(d.marked());
    QStringList full;
    // Exactly one line may start with the mark, so the error must be reported once and with this
    // text.
    for (const std::string& line : d.fullLines())
        if (line.starts_with('!'))
            full << QString::fromStdString(line);
    QCOMPARE(full, QStringList{"!SCCP error: Wrong pointer"});
}

QTEST_GUILESS_MAIN(TestSccpDb)
#include "tst_sccpdb.moc"
