// The SS7/TCAP oracle: the frames of ss7frames (written from the standards, not from our
// descriptions) decoded by the installed sccpcodec.so and by Debian's tshark; the fields
// must agree. sccpdump's rows and error exits are checked too.

#include "Decoder.h"
#include "InstalledDecoder.h"
#include "ListingText.h"
#include "OracleMismatch.h"
#include "TsharkRunner.h"
#include "sccpframes.h"

#include <QtTest>

#include <memory>

using namespace ss7frames;

namespace {

// tshark picks the dissector above TCAP by subsystem number, so the numbers are dealt out without
// overlap: 146 goes to CAMEL and is left out of the MAP ranges around it. With XUDT reassembly
// off, a row shows what its own frame carries and not a message joined from several.
const QStringList kSsnOptions{
    QStringLiteral("-o"), QStringLiteral("gsm_map.tcap.ssn:5-10,145,147-150"),
    QStringLiteral("-o"), QStringLiteral("camel.tcap.ssn:146"),
    QStringLiteral("-o"), QStringLiteral("inap.ssn:106,241"),
    QStringLiteral("-o"), QStringLiteral("sccp.defragment_xudt:FALSE")};

// Indexes into a row of tsharkFields(), so both lists must keep the same order, and a new field
// goes into both at the same place. The five element columns at the end must also stay adjacent,
// because the package check reaches them as UniElement + p.
enum Column {
    Opc, Dpc, Ni, MessageType, Class, CalledSsn, CallingSsn, CalledPc, CallingPc, CalledDigits,
    CallingDigits, ReturnCause, MgSsn, MgPc, Otid, Dtid, MapComponent, MapInvokeId, MapLocal,
    CapInvokeId, CapLocal, InapInvokeId, InapLocal, Imsi, Msisdn, CapServiceKey, InapServiceKey,
    Malformed, Severity, UniElement, BeginElement, EndElement, ContinueElement, AbortElement
};

const QStringList& tsharkFields()
{
    static const QStringList names{
        "mtp3.opc", "mtp3.dpc", "mtp3.network_indicator", "sccp.message_type", "sccp.class",
        "sccp.called.ssn", "sccp.calling.ssn", "sccp.called.pc", "sccp.calling.pc",
        "sccp.called.digits", "sccp.calling.digits", "sccp.return_cause", "sccpmg.ssn",
        "sccpmg.pc", "tcap.otid", "tcap.dtid", "gsm_map.old.Component", "gsm_old.invokeID",
        "gsm_old.localValue", "camel.present", "camel.local", "inap.present", "inap.code.local",
        "e212.imsi", "e164.msisdn", "camel.serviceKey", "inap.serviceKey", "_ws.malformed",
        "_ws.expert.severity", "tcap.unidirectional_element", "tcap.begin_element",
        "tcap.end_element", "tcap.continue_element", "tcap.abort_element"};
    return names;
}

QByteArray pcapBytes(const std::vector<NamedFrame>& frames)
{
    const Bytes pcap = pcapFile(frames);
    // This constructor copies the octets, so the result outlives the local pcap.
    return QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size()));
}

// Lists of values compare item by item: a value tshark writes in hex ("0x..") by its
// number, anything else as text ignoring case. "-" and empty are the same.
bool sameValues(const QString& ours, const QString& theirs)
{
    const QString a = ours == QLatin1String("-") ? QString() : ours;
    const QString b = theirs == QLatin1String("-") ? QString() : theirs;
    const QStringList x = a.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList y = b.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // A differing count fails at once, so a value that one side lacks is caught even when the
    // remaining ones agree.
    if (x.size() != y.size())
        return false;
    for (qsizetype i = 0; i < x.size(); ++i) {
        // The text on tshark's side decides the comparison: ours "9" equals theirs "0x09", since 9
        // is read in base 10 and 0x09 in base 16. If either side fails to parse, the lists differ.
        if (y[i].startsWith(QLatin1String("0x"))) {
            bool okA = false;
            bool okB = false;
            if (x[i].toLongLong(&okA, 10) != y[i].toLongLong(&okB, 16) || !okA || !okB)
                return false;
        } else if (x[i].compare(y[i], Qt::CaseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

// Puts two comma lists one after the other, leaving out the comma when one is empty: "8" and "6"
// give "8,6", while "" and "6" give "6".
QString joined(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char(',') + b;
}


// Our listing names these numbers by their role, whereas tshark reports them under the single
// field e164.msisdn, so the labels are gathered together for the comparison.
const QStringList kE164Labels{"MSISDN", "Address digits", "Called party digits",
                              "Calling party digits", "Called BCD digits"};

} // namespace

class TestSccpOracle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fieldsAgreeWithTshark();
    void sccpdump();
    void sccpdumpErrors_data();
    void sccpdumpErrors();

private:
    TsharkRunner m_tshark;
    std::unique_ptr<Codec::Decoder> m_decoder;
};

void TestSccpOracle::initTestCase()
{
    // A missing tshark is a failure here and not a skip.
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    QString why;
    m_decoder = installedDecoder(QStringLiteral("SS7/TCAP"), &why);
    QVERIFY2(m_decoder, qPrintable(why));
}

void TestSccpOracle::fieldsAgreeWithTshark()
{
    const std::vector<NamedFrame> corpus = sccp::sccpCorpus();
    // One tshark run covers the whole corpus. Asking for all occurrences matters because a frame
    // can hold a field several times, such as the invoke IDs of several components.
    const std::optional<QList<QStringList>> rows =
        m_tshark.fields(pcapBytes(corpus), tsharkFields(), kSsnOptions, TsharkRunner::Occurrence::All);
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    // The rows are paired with the frames by index alone, so a lost or extra row would shift every
    // later comparison.
    QCOMPARE(rows->size(), qsizetype(corpus.size()));

    QList<OracleMismatch> mismatches;
    int comparisons = 0;
    int clean = 0;
    for (size_t i = 0; i < corpus.size(); ++i) {
        const NamedFrame& f = corpus[i];
        const QStringList& row = rows->at(qsizetype(i));
        const int frame = int(i) + 1;
        const QString name = QString::fromStdString(f.name);
        // Differences are collected rather than asserted on the spot, so one run shows the
        // mismatches of the whole corpus.
        auto check = [&](const char* field, const QString& ours, const QString& theirs) {
            ++comparisons;
            if (!sameValues(ours, theirs))
                mismatches.append({frame, name, QLatin1String(field), ours, theirs});
        };
        // The getField() and getTextBySubsystem() calls below take no frame: they read what this
        // decode left in the decoder, so it has to come first.
        const bool ok = m_decoder->decode(f.bytes.data(), unsigned(f.bytes.size()));
        // The decode result is judged just where tshark finds nothing wrong. For a frame that
        // tshark flags, our result is left open, but its fields are still compared.
        if (tsharkClean(row.value(Malformed), row.value(Severity)) && f.name != "SI 5") {
            ++clean;
            check("decode", ok ? "true" : "false", "true");
        }
        // This frame is expected to be refused by our decoder whatever tshark says, and its fields
        // are not compared.
        if (f.name == "SI 5") {
            check("decode", ok ? "true" : "false", "false");
            continue;
        }
        const QString mtp3 = m_decoder->getTextBySubsystem("MTP3");
        const QString sccp = m_decoder->getTextBySubsystem("SCCP");
        // Transaction and component lines can stand in either layer's listing, so the two are
        // searched as one text.
        const QString tc = m_decoder->getTextBySubsystem("TCAP") + m_decoder->getTextBySubsystem("MAP");
        if (mtp3.isEmpty())
            continue;
        check("OPC", m_decoder->getField(3), row.value(Opc));
        check("DPC", m_decoder->getField(4), row.value(Dpc));
        check("NI", m_decoder->getField(2), row.value(Ni));
        check("type", listingNumbers(sccp, "Message type"), row.value(MessageType));
        check("class", listingNumbers(sccp, "Protocol class"), row.value(Class));
        // Our listing has one label for both addresses, so tshark's called and calling values are
        // joined in that order to match. The point codes and digits below work the same way.
        check("SSN", listingNumbers(sccp, "Subsystem number"),
              joined(row.value(CalledSsn), row.value(CallingSsn)));
        check("PC", listingNumbers(sccp, "Signalling point code"),
              joined(row.value(CalledPc), row.value(CallingPc)));
        check("digits", listingWords(sccp, QStringLiteral("Address signals")),
              joined(row.value(CalledDigits), row.value(CallingDigits)));
        check("return", listingNumbers(sccp, "Return cause"), row.value(ReturnCause));
        check("SCMG SSN", listingNumbers(sccp, "Affected SSN"), row.value(MgSsn));
        check("SCMG PC", listingNumbers(sccp, "Affected PC"), row.value(MgPc));
        // The package: the one element field tshark fills, against our package name.
        QString package;
        const char* packages[] = {"Unidirectional", "Begin", "End", "Continue", "Abort"};
        // The names in packages follow the order of the element columns, so p picks the matching
        // pair: p = 1 reads BeginElement and gives "Begin". A frame without TCAP leaves the name
        // empty.
        for (int p = 0; p < 5; ++p)
            if (!row.value(UniElement + p).isEmpty())
                package = QLatin1String(packages[p]);
        QString ours;
        for (const QStringView line : QStringView(m_decoder->getTextBySubsystem("TCAP")).split(QLatin1Char('\n')))
            if (line.contains(u"Message type"))
                for (const char* p : packages)
                    if (line.endsWith(QLatin1String(p)))
                        ours = QLatin1String(p);
        check("package", ours, package);
        check("OTID", listingWords(tc, QStringLiteral("Originating transaction ID")), row.value(Otid));
        check("DTID", listingWords(tc, QStringLiteral("Destination transaction ID")), row.value(Dtid));
        const QString invokeIds = listingNumbers(tc, "Invoke ID");
        const QString codes = listingWords(tc, QStringList{"Operation code", "Error code"});
        // tshark fills the columns of the dissector that the subsystem number selected. Either the
        // invoke or the code column is enough to recognise it, since a component may lack one of
        // them; with neither filled, the MAP columns are used.
        const bool cap = !row.value(CapInvokeId).isEmpty() || !row.value(CapLocal).isEmpty();
        const bool inap = !row.value(InapInvokeId).isEmpty() || !row.value(InapLocal).isEmpty();
        check("invoke ID", invokeIds,
              cap ? row.value(CapInvokeId) : inap ? row.value(InapInvokeId) : row.value(MapInvokeId));
        check("codes", codes, cap ? row.value(CapLocal) : inap ? row.value(InapLocal) : row.value(MapLocal));
        // Turns the component names of our listing into the numbers of tshark's component field,
        // in listing order: an Invoke followed by a Reject gives "1,4". ReturnResultNotLast is 7,
        // not 5. CAP and INAP frames have no value in that MAP column, so they are left out.
        if (!cap && !inap) {
            QStringList kinds;
            for (const QStringView line : QStringView(tc).split(QLatin1Char('\n'))) {
                const QStringView t = line.trimmed();
                if (t == u"Invoke") kinds << "1";
                else if (t == u"ReturnResultLast") kinds << "2";
                else if (t == u"ReturnError") kinds << "3";
                else if (t == u"Reject") kinds << "4";
                else if (t == u"ReturnResultNotLast") kinds << "7";
            }
            check("component", kinds.join(QLatin1Char(',')), row.value(MapComponent));
        }
        check("IMSI", listingWords(tc, QStringLiteral("IMSI")), row.value(Imsi));
        check("E.164", listingWords(tc, kE164Labels), row.value(Msisdn));
        check("service key", listingNumbers(tc, "Service key"),
              joined(row.value(CapServiceKey), row.value(InapServiceKey)));
    }
    printMismatches(mismatches, {34, 12, 30});
    // The size is cast because qsizetype is not the type that %lld expects on every platform.
    qInfo("%d frames, %d clean in tshark, %d comparisons, %lld mismatches", int(corpus.size()),
          clean, comparisons, qlonglong(mismatches.size()));
    // Keeps the decode check meaningful: if tshark flagged most frames, few of them would have
    // been tested for a true result.
    QVERIFY(clean > 80);
    QCOMPARE(mismatches.size(), 0);
}

void TestSccpOracle::sccpdump()
{
    const std::vector<NamedFrame> corpus = sccp::sccpCorpus();
    QTemporaryDir dir;
    const QString path = dir.filePath("sccp.pcap");
    {
        // The file lives in this inner scope so that it is closed, and its data flushed, before
        // sccpdump opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(pcapBytes(corpus)) > 0);
    }
    QProcess p;
    p.start(QStringLiteral(SCCPDUMP), {QStringLiteral("--codecs"), QStringLiteral(ZR_CODEC_DIR), path});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // One header line plus one row for each frame, so a frame that cannot be decoded still needs
    // its row.
    QCOMPARE(lines.size(), qsizetype(corpus.size()) + 1);
    // The first and last columns are pinned; those between them may change without failing here.
    QVERIFY(lines[0].startsWith("frame,Proto,Type,NI,OPC,DPC,CIC,CgPN,CdPN,CV,Info,SI,Mtype"));
    QVERIFY(lines[0].endsWith(",IMSI,MSISDN,Service key,result"));
    int marked = 0;
    // The bool adds 0 or 1, which counts the rows whose last cell is "marked".
    for (qsizetype i = 1; i < lines.size(); ++i)
        marked += lines[i].endsWith(",marked");
    QCOMPARE(marked, 1); // the SI 5 frame
    QVERIFY(lines.filter(",UDT Begin,").size() > 10);

    QProcess text;
    // The same capture again as full text. It is enough that each layer shows up somewhere in the
    // listing.
    text.start(QStringLiteral(SCCPDUMP), {"--codecs", ZR_CODEC_DIR, "--text", path});
    QVERIFY(text.waitForFinished(60000));
    QCOMPARE(text.exitCode(), 0);
    const QString listing = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* layer : {"Layer: MTP2", "Layer: MTP3", "Layer: SCCP", "Layer: TCAP", "Layer: MAP"})
        QVERIFY2(listing.contains(QLatin1String(layer)), layer);
}

void TestSccpOracle::sccpdumpErrors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    // Exit code 2 stands for a wrong command line and 1 for input that cannot be used. In the last
    // row both paths are absent, so it does not tell which of them is noticed first.
    QTest::newRow("no file") << QStringList{} << 2;
    QTest::newRow("missing file") << QStringList{"/nonexistent/x.pcap"} << 1;
    QTest::newRow("no codecs there") << QStringList{"--codecs", "/nonexistent", "/nonexistent/x.pcap"} << 1;
}

void TestSccpOracle::sccpdumpErrors()
{
    QFETCH(QStringList, args);
    QProcess p;
    p.start(QStringLiteral(SCCPDUMP), args);
    QVERIFY(p.waitForFinished(30000));
    // QTEST compares with the "exitCode" column of the current row by itself, so that column needs
    // no QFETCH.
    QTEST(p.exitCode(), "exitCode");
    // A failing run must also say something on standard error.
    QVERIFY(!p.readAllStandardError().isEmpty());
}

QTEST_GUILESS_MAIN(TestSccpOracle)
#include "tst_sccp_oracle.moc"
