// The MTP corpus decoded by a CCS7 root and by Debian's tshark: the fields must agree.

#include "TsharkRunner.h"
#include "ccs7.h"
#include "error.h"
#include "mtpfixture.h"
#include "ss7frames.h"

#include <QtTest>

#include <vector>

using namespace ss7frames;

namespace {

// A tshark field and where our decode keeps the same value (layer key, paths tried in
// order). Values are compared as numbers; tshark writes some in hex ("0x02").
struct FieldCheck {
    // Also requested from tshark as a column, and used to name the field in mismatch warnings.
    const char* tshark;
    int key;
    // The first path that yields a value wins. FSN and XFSN are alternatives, so one tshark field
    // covers both the short and the extended number.
    std::vector<const char*> paths;
};

// The order of this table is the order of the tshark columns: corpusAgreesWithTshark pairs check f
// with cell f + 1. The test length comes from the SNT tree, key 7, although tshark keeps it among
// its mtp3mg fields.
const std::vector<FieldCheck>& fieldChecks()
{
    static const std::vector<FieldCheck> checks{
        {"mtp2.li", 0, {"MSG.LI"}},
        {"mtp2.sf", 0, {"MSG.StInd"}},
        {"mtp3.network_indicator", 1, {"MAIN.NInd"}},
        {"mtp3.service_indicator", 1, {"MAIN.SI"}},
        {"mtp3.opc", 1, {"MAIN.OPC"}},
        {"mtp3.dpc", 1, {"MAIN.DPC"}},
        {"mtp3.sls", 1, {"MAIN.SLS"}},
        {"mtp3mg.fsn", 8, {"FSN", "XFSN"}},
        {"mtp3mg.cbc", 8, {"CBC"}},
        {"mtp3mg.apc", 8, {"Dest"}},
        {"mtp3mg.link", 8, {"SDLI"}},
        {"mtp3mg.user", 8, {"UserPart"}},
        {"mtp3mg.cause", 8, {"Cause"}},
        {"mtp3mg.test.length", 7, {"SLT.TestLength"}},
    };
    return checks;
}

// Keeps a missing value apart from a decoded 0 in the warnings.
QString text(const std::optional<int32_t>& v)
{
    return v ? QString::number(*v) : QStringLiteral("(absent)");
}

} // namespace

// The tests first prove the two tools on their own, the tshark runner and ss7corpus, and then use
// both to compare a whole capture with our decoding. A fault in a tool thus shows up apart from a
// decoding mismatch.
class TestMtpOracle : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void runnerReports();
    void corpusTool_data();
    void corpusTool();
    void corpusAgreesWithTshark();

private:
    ss7::CCS7 m_root;
    TsharkRunner m_tshark;
};

void TestMtpOracle::initTestCase()
{
    // The oracle is part of the suite: a missing tshark is a failure, not a skip.
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    // The descriptions are loaded once for the whole class. A TError becomes a test failure here,
    // and Qt Test then skips the other functions.
    try {
        mtptest::loadMtp(m_root);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QStringLiteral("load failed: %1: %2").arg(e.where(), e.what())));
    }
}

void TestMtpOracle::runnerReports()
{
    // Two frames whose fields are known in advance: a FISU with length 0, and an LSSU with length
    // 1 and status 3.
    const Bytes pcap = pcapFile(std::vector<Bytes>{fisu(), lssu(LinkStatus::SIOS)});
    const QByteArray capture(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size()));

    // An empty optional means that the run failed, and errorString then holds the reason for the
    // message.
    const std::optional<QString> details = m_tshark.verbose(capture);
    QVERIFY2(details, qPrintable(m_tshark.errorString()));
    QVERIFY(details->contains(QStringLiteral("Message Transfer Part Level 2")));
    QVERIFY(details->contains(QStringLiteral("Length Indicator: 1")));

    // The result has one row per frame and one cell per requested field, in the order asked for.
    const std::optional<QList<QStringList>> rows =
        m_tshark.fields(capture, {QStringLiteral("mtp2.li"), QStringLiteral("mtp2.sf")});
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QCOMPARE(rows->size(), 2);
    // A FISU has no status field, so its second cell is empty. The corpus comparison relies on
    // this to tell an absent field from 0.
    QCOMPARE(rows->at(0), QStringList({QStringLiteral("0"), QString()}));
    QCOMPARE(rows->at(1), QStringList({QStringLiteral("1"), QStringLiteral("3")}));

    const std::optional<QString> values = m_tshark.glossary(QStringLiteral("values"));
    QVERIFY2(values, qPrintable(m_tshark.errorString()));
    QVERIFY(values->contains(QStringLiteral("mtp3.service_indicator")));

    // A failed run must give an empty optional and leave an error text, not an empty list that
    // looks like a capture without frames.
    QVERIFY(!m_tshark.fields(QStringLiteral("/nonexistent/x.pcap"), {QStringLiteral("mtp2.li")}));
    QVERIFY(!m_tshark.errorString().isEmpty());
}

void TestMtpOracle::corpusTool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    // Looked for as a substring in standard output and standard error together, so a row need not
    // say which stream is used.
    QTest::addColumn<QString>("output");

    QTest::newRow("help") << QStringList{"--help"} << 0 << "Usage: ss7corpus";
    QTest::newRow("help lists the mtp mix") << QStringList{"--help"} << 0 << "  mtp ";
    QTest::newRow("unknown mix") << QStringList{"--mix", "nosuch", "x.pcap"} << 2 << "unknown mix";
    // "12x" starts with a valid number; the tool must refuse the argument as a whole and not go on
    // with 12.
    QTest::newRow("bad count") << QStringList{"--count", "12x", "x.pcap"} << 2 << "invalid count";
    // No arguments print the same usage text as --help but with exit code 2, so the code tells a
    // request for help from a wrong call.
    QTest::newRow("no output") << QStringList{} << 2 << "Usage: ss7corpus";
}

void TestMtpOracle::corpusTool()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QTemporaryDir dir;
    QProcess tool;
    // The rows name the output by the relative path x.pcap. Running inside the temporary directory
    // puts such a file where the last check looks for it.
    tool.setWorkingDirectory(dir.path());
    tool.start(QStringLiteral(SS7CORPUS), arguments);
    // False if the tool did not start or took more than 60 seconds; the exit code means something
    // only after it has finished.
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), exitCode);
    const QString text = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    QVERIFY2(text.contains(output), qPrintable(text));
    // Neither a refused call nor --help may leave an output file behind.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pcap"))));
}

void TestMtpOracle::corpusAgreesWithTshark()
{
    // ss7corpus writes the corpus; tshark and our root both read that file.
    QTemporaryDir dir;
    // The file goes away with dir at the end of the function, so dir has to outlive the tshark
    // run.
    const QString path = dir.filePath(QStringLiteral("mtp.pcap"));
    QProcess tool;
    tool.start(QStringLiteral(SS7CORPUS), {QStringLiteral("--mix"), QStringLiteral("mtp"), path});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    std::string error;
    uint32_t linkType = 0;
    const std::optional<std::vector<Bytes>> frames = readPcap(path.toStdString(), &error, &linkType);
    QVERIFY2(frames, error.c_str());
    // The link type tells tshark which protocol a frame starts with, so it must say MTP2 for the
    // fields to be found.
    QCOMPARE(linkType, kLinkTypeMtp2);
    const std::vector<NamedFrame> corpus = mtpCorpus();
    QCOMPARE(frames->size(), corpus.size());
    // The frames in the file must be the in-process corpus, octet for octet and in the same order.
    // After this, index i stands for the same frame in the file, the corpus and the tshark rows,
    // and corpus names can label them.
    for (size_t i = 0; i < corpus.size(); ++i)
        QVERIFY2((*frames)[i] == corpus[i].bytes, corpus[i].name.c_str());

    // The Info text takes cell 0, which is why the field checks below start at cell 1.
    QStringList names{QStringLiteral("_ws.col.Info")};
    for (const FieldCheck& c : fieldChecks())
        names << QString::fromLatin1(c.tshark);
    const std::optional<QList<QStringList>> rows = m_tshark.fields(path, names);
    QVERIFY2(rows, qPrintable(m_tshark.errorString()));
    QCOMPARE(rows->size(), qsizetype(corpus.size()));

    int mismatches = 0;
    int compared = 0;
    // Counts and reports but does not return, so one run lists all disagreements. The frame number
    // is raised by one because tshark counts from 1.
    auto mismatch = [&](size_t frame, const char* field, const QString& ours, const QString& theirs) {
        ++mismatches;
        qWarning("frame %zu (%s): %s: ours %s, tshark %s", frame + 1, corpus[frame].name.c_str(),
                 field, qPrintable(ours), qPrintable(theirs));
    };
    for (size_t i = 0; i < corpus.size(); ++i) {
        const QStringList& row = rows->at(qsizetype(i));
        // Declared outside the try block so that the decoded frame is still there for the
        // comparisons.
        mtptest::Decoded d;
        try {
            d = mtptest::decode(m_root, (*frames)[i]);
        } catch (const engine::TError& e) {
            mismatch(i, "decode", QStringLiteral("TError %1: %2").arg(e.where(), e.what()), "-");
            // Skips the increment of compared, so the final count falls short as well.
            continue;
        }
        ++compared;
        // Other user parts have no description in this root and are marked as such.
        const std::optional<int32_t> service = d.value(1, "MAIN.SI");
        // A frame without a service indicator, such as a FISU, gets no allowance: marked lines
        // there are a mismatch, as they are for services 0 to 2.
        if (d.marked() && (!service || *service <= 2))
            mismatch(i, "listing", QStringLiteral("marked lines"), QStringLiteral("-"));

        // Column 6 against the first word of the Info column, where we name the message.
        const QString type = QString::fromStdString(d.column(6));
        if (!type.isEmpty() && type != QLatin1String("-")) {
            // section keeps the text before the first space; trimming first stops a leading space
            // from giving an empty word.
            const QString info = row.at(0).trimmed().section(QLatin1Char(' '), 0, 0);
            if (type != info)
                mismatch(i, "column 6 / _ws.col.Info", type, row.at(0));
        }
        for (qsizetype f = 0; f < qsizetype(fieldChecks().size()); ++f) {
            const FieldCheck& check = fieldChecks()[size_t(f)];
            std::optional<int32_t> ours;
            for (const char* path : check.paths) {
                if (!ours)
                    ours = d.value(check.key, path);
            }
            const QString& cell = row.at(f + 1);
            std::optional<int32_t> theirs;
            if (!cell.isEmpty()) {
                bool ok = false;
                // Base 0 takes the base from the prefix, so "0x02" and "2" both give 2.
                const qlonglong v = cell.toLongLong(&ok, 0);
                // Text that is no number counts as a mismatch; treating it as absent could hide it
                // when our value is absent too.
                if (!ok) {
                    mismatch(i, check.tshark, text(ours), cell);
                    continue;
                }
                theirs = int32_t(v);
            }
            // Two absent values are equal, while an absent value differs from 0, so a field known
            // to one side alone is reported.
            if (ours != theirs)
                mismatch(i, check.tshark, text(ours), text(theirs));
        }
    }
    qInfo("MTP oracle: %d frames compared, %d mismatches", compared, mismatches);
    // Each frame must have been decoded; without this a TError would show up in the mismatch count
    // alone.
    QCOMPARE(compared, int(corpus.size()));
    QCOMPARE(mismatches, 0);
}

QTEST_GUILESS_MAIN(TestMtpOracle)
#include "tst_ss7_mtporacle.moc"
