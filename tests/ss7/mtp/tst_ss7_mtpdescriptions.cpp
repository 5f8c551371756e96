// The MTP2, MTP3, SNM and SNT descriptions as installed, loaded into a CCS7 root.

#include "ccs7.h"
#include "error.h"
#include "mtpfixture.h"
#include "protocol.h"
#include "tree.h"
#include "ss7frames.h"

#include <QtTest>

#include <algorithm>

using namespace ss7frames;

namespace {

// Matches a piece anywhere inside a line, so callers can give a label with the start of its value
// and ignore what follows it.
bool hasLine(const std::vector<std::string>& lines, const std::string& piece)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(piece) != std::string::npos; });
}

// Joins the lines for failure messages, so that a failing check prints the listing it looked at.
QString joined(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& l : lines)
        out << QString::fromStdString(l);
    return out.join(QLatin1Char('\n'));
}

// Label of a field line: exactly 30 characters, padded with dots.
std::string label(std::string text)
{
    // resize both pads and cuts: "Service indicator" has 17 characters and gains 13 dots, while a
    // text longer than 30 would lose its end.
    text.resize(30, '.');
    return text;
}

} // namespace

// All tests share one root that initTestCase loads once. Qt Test pairs each function with the one
// of the same name ending in _data and runs it once per row, so a row's column names must match
// the QFETCH names.
class TestMtpDescriptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void protocolsAndNames();
    void headingsHaveMessages();
    void referenceFrames_data();
    void referenceFrames();
    void fixedLabels();
    void columns_data();
    void columns();
    void userPartByServiceIndicator_data();
    void userPartByServiceIndicator();
    void corpusDecodesUnmarked();
    void testPattern();

private:
    // Filled by initTestCase and then used by every test. Decoding takes it by non-const
    // reference, so the tests work on the same object and not on copies.
    ss7::CCS7 m_root;
};

void TestMtpDescriptions::initTestCase()
{
    // Qt Test runs initTestCase first and skips the test functions when it fails. Catching TError
    // here turns a bad description into a readable failure that names where it arose.
    try {
        mtptest::loadMtp(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

void TestMtpDescriptions::protocolsAndNames()
{
    // Loading four files must fill exactly these slots: 0 and 1 for the two MTP levels, 7 for SNT
    // and 8 for SNM.
    for (int id : {0, 1, 7, 8})
        QVERIFY2(m_root.protocol(id), qPrintable(QString::number(id)));
    // An unfilled slot gives a null pointer. This also shows that loadMtp brings in no user part
    // such as ISUP or SCCP.
    for (int id : {2, 3, 4, 5, 6, 9, 10, 11, 12, 13})
        QVERIFY(!m_root.protocol(id));

    QCOMPARE(QString::fromStdString(m_root.protocol(0)->name()), QStringLiteral("MTP2"));
    QCOMPARE(QString::fromStdString(m_root.protocol(1)->name()), QStringLiteral("MTP3"));
    QCOMPARE(QString::fromStdString(m_root.protocol(7)->name()), QStringLiteral("SNT"));
    QCOMPARE(QString::fromStdString(m_root.protocol(8)->name()), QStringLiteral("SNM"));

    // Zero is the answer for an unknown name, so a non-zero id proves that the description
    // declares the field.
    for (const char* name : {"MSG", "LI", "StInd"})
        QVERIFY2(m_root.protocol(0)->getIdByName(name) != 0, name);
    for (const char* name : {"MAIN", "SI", "NInd", "DPC", "OPC", "SLS"})
        QVERIFY2(m_root.protocol(1)->getIdByName(name) != 0, name);

    // Protocol 0's file does not count as loaded; the others do, by exact name.
    QVERIFY(!m_root.IsProtocolLoaded("mtp2.db"));
    QVERIFY(m_root.IsProtocolLoaded("mtp3.db"));
    QVERIFY(m_root.IsProtocolLoaded("snm.db"));
    QVERIFY(m_root.IsProtocolLoaded("snt.db"));
}

void TestMtpDescriptions::headingsHaveMessages()
{
    // The heading table used to build the frames is the reference here: each of its entries needs
    // a message in the loaded description.
    const engine::TProtocol* snmProtocol = m_root.protocol(8);
    for (const snm::HeadingInfo& h : snm::headings())
        QVERIFY2(snmProtocol->getMessage(h.heading), h.acronym);
    // ANSI-only headings are not declared.
    for (int ansi : {0x24, 0x44, 0x64, 0x35, 0x45, 0x27})
        QVERIFY2(!snmProtocol->getMessage(ansi), qPrintable(QString::number(ansi, 16)));
    // Counts the messages over the whole range of a heading octet. The table's headings were all
    // found above, so an equal count means that the description declares nothing beyond them, as
    // long as the table lists no heading twice.
    int declared = 0;
    for (int t = 0; t < 256; ++t)
        declared += snmProtocol->getMessage(t) ? 1 : 0;
    QCOMPARE(declared, int(snm::headings().size()));

    QVERIFY(m_root.protocol(7)->getMessage(snt::SLTM));
    QVERIFY(m_root.protocol(7)->getMessage(snt::SLTA));
}

void TestMtpDescriptions::referenceFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("expected");

    // Frames whose fields were checked on tshark 4.0.17.
    const QByteArray fisu = QByteArray::fromHex("858600");
    // In the header the low seven bits of the first two octets are BSN and FSN: 0x85 gives 5 and
    // 0x86 gives 6. The third octet is the length indicator, here 1, and the one octet after it is
    // the status, 3.
    const QByteArray sios = QByteArray::fromHex("85860103");
    // After the length 7 comes 0x80: service indicator 0 in the low four bits, network indicator 2
    // in the top two. The label c8 00 19 50 is read low octet first as 0x501900c8: the low 14 bits
    // give DPC 200, the next 14 OPC 100 and the top four SLS 5.
    const QByteArray coo = QByteArray::fromHex("85860780c80019501105");
    const QByteArray sltm = QByteArray::fromHex("85860981c80019501120aabb");
    QTest::newRow("FISU: LI 0") << fisu << 0 << "MSG.LI" << 0;
    QTest::newRow("FISU: BSN 5") << fisu << 0 << "MSG.BSN" << 5;
    QTest::newRow("FISU: FSN 6") << fisu << 0 << "MSG.FSN" << 6;
    QTest::newRow("LSSU: LI 1") << sios << 0 << "MSG.LI" << 1;
    QTest::newRow("LSSU: status SIOS") << sios << 0 << "MSG.StInd" << 3;
    QTest::newRow("COO: LI 7") << coo << 0 << "MSG.LI" << 7;
    QTest::newRow("COO: SI 0") << coo << 1 << "MAIN.SI" << 0;
    QTest::newRow("COO: national network") << coo << 1 << "MAIN.NInd" << 2;
    QTest::newRow("COO: DPC 200") << coo << 1 << "MAIN.DPC" << 200;
    QTest::newRow("COO: OPC 100") << coo << 1 << "MAIN.OPC" << 100;
    QTest::newRow("COO: SLS 5") << coo << 1 << "MAIN.SLS" << 5;
    QTest::newRow("COO: heading 11") << coo << 8 << "Heading" << 0x11;
    QTest::newRow("COO: FSN 5") << coo << 8 << "FSN" << 5;
    QTest::newRow("SLTM: SI 1") << sltm << 1 << "MAIN.SI" << 1;
    // The heading octet is 0x11 as in the COO. Service indicator 1 instead of 0 is what sends it
    // to the SNT tree under key 7.
    QTest::newRow("SLTM: heading 11") << sltm << 7 << "SLT.Heading" << 0x11;
    // The length sits in the high four bits of 0x20, which gives 2 and agrees with the two pattern
    // octets aa bb.
    QTest::newRow("SLTM: test length 2") << sltm << 7 << "SLT.TestLength" << 2;
}

void TestMtpDescriptions::referenceFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, key);
    QFETCH(QString, path);
    QFETCH(int, expected);

    // QByteArray holds char, which may be signed. The conversion to octets keeps the bit pattern,
    // so 0x85 stays 0x85.
    const Bytes bytes(frame.begin(), frame.end());
    const mtptest::Decoded d = mtptest::decode(m_root, bytes);
    // Checked before the value, so that a decoding complaint is reported with its text and not as
    // a bare wrong number.
    QVERIFY2(!d.marked(), qPrintable(joined(d.markedLines())));
    // The temporary from toLatin1 lives until the end of this statement, long enough for the call.
    // The result holds a number and no pointer into it.
    const std::optional<int32_t> v = d.value(key, path.toLatin1().constData());
    QVERIFY(v.has_value());
    QCOMPARE(*v, expected);
}

void TestMtpDescriptions::fixedLabels()
{
    // The ISUP oracle finds SI and SLS by these labels.
    const Bytes frame = msu(Sio{si::ISUP, 2}, RoutingLabel{200, 100, 9}, Bytes{0x01, 0x00, 0x10, 0x00});
    // fullLines returns its own strings, so they outlast the temporary Decoded. Marked lines are
    // not checked here because this root has no ISUP description for the body.
    const std::vector<std::string> lines = mtptest::decode(m_root, frame).fullLines();
    QVERIFY2(hasLine(lines, label("Service indicator") + " 5: "), qPrintable(joined(lines)));
    QVERIFY2(hasLine(lines, label("Signalling link selection") + " 9 Dec"), qPrintable(joined(lines)));
}

void TestMtpDescriptions::columns_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");

    // Copies the octets into the QByteArray, so the rows can be built from temporary frames.
    auto bytes = [](const Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size())); };
    const RoutingLabel label{200, 100, 5};
    // A FISU carries no message, so the type column names the signal unit itself. The LSSU rows
    // below expect the link status there instead.
    QTest::newRow("FISU type") << bytes(fisu()) << 6 << "FISU";
    QTest::newRow("LSSU SIPO type") << bytes(lssu(LinkStatus::SIPO)) << 6 << "SIPO";
    // With a length indicator of 2 the unit is still an LSSU, and the type must come from the
    // status as it does with length 1.
    QTest::newRow("LSSU li=2 SIB type") << bytes(lssu(LinkStatus::SIB, 2)) << 6 << "SIB";
    QTest::newRow("DPC in column 3") << bytes(msu(Sio{si::SNM}, label, snm::message(snm::TRA))) << 3 << "200";
    QTest::newRow("OPC in column 4") << bytes(msu(Sio{si::SNM}, label, snm::message(snm::TRA))) << 4 << "100";
    QTest::newRow("COO FSN info") << bytes(msu(Sio{si::SNM}, label, snm::message(snm::COO, {.fsn = 99}))) << 10 << "FSN 99";
    // 0x123456 is 1193046 in decimal. It needs more than the seven bits of an ordinary FSN, so a
    // result cut to the short field would show up here.
    QTest::newRow("XCA extended FSN info")
        << bytes(msu(Sio{si::SNM}, label, snm::message(snm::XCA, {.fsn = 0x123456}))) << 10 << "FSN 1193046";
    QTest::newRow("CBA code info")
        << bytes(msu(Sio{si::SNM}, label, snm::message(snm::CBA, {.changeback = 200}))) << 10 << "Changeback code 200";
    // 16383 is the largest 14-bit point code, so a destination field read too narrow would lose
    // bits.
    QTest::newRow("TFP destination info")
        << bytes(msu(Sio{si::SNM}, label, snm::message(snm::TFP, {.destination = 16383}))) << 10 << "Destination 16383";
    QTest::newRow("DLC link info")
        << bytes(msu(Sio{si::SNM}, label, snm::message(snm::DLC, {.link = 77}))) << 10 << "Signalling data link 77";
    // The user part is given as 5 but expected by name, and the cause does not appear in this
    // column.
    QTest::newRow("UPU destination and user part")
        << bytes(msu(Sio{si::SNM}, label, snm::message(snm::UPU, {.destination = 300, .userPart = 5, .cause = 2})))
        << 10 << "Destination 300, user part ISDN User Part";
    // An empty test pattern is enough: the type comes from the heading alone.
    QTest::newRow("SLTA type") << bytes(msu(Sio{si::MTNS}, label, snt::message(snt::SLTA, Bytes{}))) << 6 << "SLTA";
}

void TestMtpDescriptions::columns()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, column);
    QFETCH(QString, expected);

    const mtptest::Decoded d = mtptest::decode(m_root, Bytes(frame.begin(), frame.end()));
    QVERIFY2(!d.marked(), qPrintable(joined(d.markedLines())));
    QCOMPARE(QString::fromStdString(d.column(column)), expected);
}

void TestMtpDescriptions::userPartByServiceIndicator_data()
{
    QTest::addColumn<int>("si");
    // A key of -1 means that no layer tree is expected and that the text in the third column must
    // appear on a marked line.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("marked");

    // SI 0-2 decode inside the MTP3 level; 3 and 5 name their user parts, which this root
    // lacks; every other indicator is an unknown user part.
    QTest::newRow("SI 0 SNM") << 0 << 8 << "";
    QTest::newRow("SI 1 SNT") << 1 << 7 << "";
    QTest::newRow("SI 2 SNT") << 2 << 7 << "";
    QTest::newRow("SI 3 SCCP") << 3 << -1 << "Sorry. SCCP not supported in this version.";
    QTest::newRow("SI 5 ISUP") << 5 << -1 << "Sorry. ISUP not currently supported.";
    // These are the values of the four-bit indicator left over by the rows above. addRow formats
    // the number into the name, so each row can be told apart.
    for (int si : {4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        QTest::addRow("SI %d unknown", si) << si << -1 << "Unknown user part";
}

void TestMtpDescriptions::userPartByServiceIndicator()
{
    QFETCH(int, si);
    QFETCH(int, key);
    QFETCH(QString, marked);

    // The body is an SLTM or a TRA, which is all SNT or SNM needs.
    const Bytes body = si == 1 || si == 2 ? snt::message(snt::SLTM, Bytes{}) : snm::message(snm::TRA);
    // The same label and body shape serve all rows; the service indicator is what decides how the
    // body is treated.
    const Bytes frame = msu(Sio{uint8_t(si), 2}, RoutingLabel{1, 2, 3}, body);
    const mtptest::Decoded d = mtptest::decode(m_root, frame);
    // SNM and SNT have a tree of their own but no level of their own: the chain stays at two
    // levels, MTP2 and MTP3.
    if (key >= 0) {
        QVERIFY2(!d.marked(), qPrintable(joined(d.markedLines())));
        QVERIFY(d.tree(key));
        QCOMPARE(d.levelCount(), 2);
    } else {
        // A user part that cannot be decoded still adds a third level to the chain, and the
        // complaint must be among the marked lines.
        const std::vector<std::string> lines = d.markedLines();
        QVERIFY2(hasLine(lines, marked.toStdString()), qPrintable(joined(lines)));
        QCOMPARE(d.levelCount(), 3);
    }
}

void TestMtpDescriptions::corpusDecodesUnmarked()
{
    int checked = 0;
    for (const NamedFrame& f : mtpCorpus()) {
        // The length indicator is the low six bits of the third octet. Values 0 to 2 are FISUs and
        // LSSUs, which have no service octet.
        const int li = f.bytes[2] & 0x3f;
        // For an LSSU this octet is the status, not a service: SIOS would read as service 3. Every
        // use below therefore tests the length as well. A three-octet FISU gets -1.
        const int service = f.bytes.size() > 3 ? (f.bytes[3] & 0x0f) : -1;
        if (li >= 3 && service > 2)
            continue; // other user parts: this root has none of them
        const mtptest::Decoded d = mtptest::decode(m_root, f.bytes);
        QVERIFY2(!d.marked(), qPrintable(QString::fromStdString(f.name) + "\n" + joined(d.markedLines())));
        // Both an empty column and "-" count as an unnamed message, and each frame that reaches
        // this point must have a name.
        QVERIFY2(!d.column(6).empty() && d.column(6) != "-", f.name.c_str());
        if (li >= 3 && service == si::SNM) {
            // The heading follows three header octets, one service octet and four octets of
            // routing label, which puts it at index 8.
            const snm::HeadingInfo* h = snm::findHeading(f.bytes[8]);
            QVERIFY(h);
            QCOMPARE(d.column(6), std::string(h->acronym));
        }
        ++checked;
    }
    // Without this the test would pass on an empty corpus, or if the skip above let nothing
    // through.
    QVERIFY(checked > 100);
}

void TestMtpDescriptions::testPattern()
{
    const uint8_t pattern[] = {0xaa, 0xbb, 0x01};
    const Bytes frame = msu(Sio{si::MTN, 2}, RoutingLabel{200, 100, 5}, snt::message(snt::SLTM, pattern));
    const mtptest::Decoded d = mtptest::decode(m_root, frame);
    QVERIFY(!d.marked());
    const std::vector<std::string> lines = d.fullLines();
    QVERIFY2(hasLine(lines, label("Test pattern") + " AA BB 01"), qPrintable(joined(lines)));
    // The pattern is stored as one value per octet, so the three octets sent give a count of 3 at
    // the same path.
    QCOMPARE(d.tree(7)->GetCountByPath("SLT.TestPattern"), 3);

    // A length indicator beyond the frame gives the marked short-message line.
    Bytes cut = frame;
    // The length indicator still says 10 (one service octet, four of label, two of SLTM header,
    // three of pattern), but nine octets are left after it.
    cut.pop_back();
    const mtptest::Decoded shortFrame = mtptest::decode(m_root, cut);
    QVERIFY2(hasLine(shortFrame.markedLines(), "Error: Message too short"),
             qPrintable(joined(shortFrame.markedLines())));
}

// Runs the tests with a core application and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestMtpDescriptions)
#include "tst_ss7_mtpdescriptions.moc"
