// Coverage of the SCCP, TCAP, MAP and INAP/CAP code tables against tshark's value lists
// (tshark -G values): every code tshark names has an entry in our table. Each check
// prints the codes it misses.

#include "asn1/primitive.h"
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "field.h"
#include "mtpfixture.h"
#include "protocol.h"
#include "strcond.h"
#include "TsharkRunner.h"
#include "TsharkTables.h"

#include <QtTest>

#include <set>

namespace {

// The codes of a field's or a primitive's "=" entries.
std::set<int> ourCodes(const engine::TProtocol& p, const char* name)
{
    std::set<int> out;
    const int id = p.findIdByName(name);
    // An undeclared name gives an id below 0, so c stays null, both casts yield null and the set
    // comes back empty; coverage() then fails with that name instead of listing every code as
    // missing.
    const engine::TComponent* c = id < 0 ? nullptr : p.getComponent(p.getComponentIdOfName(id));
    const engine::StrCond* table = nullptr;
    if (const auto* f = dynamic_cast<const engine::Field*>(c))
        table = f->valueTable();
    else if (const auto* prim = dynamic_cast<const engine::TPrimitive*>(c))
        table = prim->valueTable();
    // Range entries and error entries are passed over, so a code that our table covers just by a
    // range or marks as an error still counts as missing.
    for (; table; table = table->next())
        if (table->condKind() == engine::StrCond::Equal && !table->errorFlag())
            out.insert(int(table->value()));
    return out;
}

// Every table of the field in the report, the later ones after the value restarts.
std::vector<std::map<int, QString>> allTables(const QString& report, const QString& field)
{
    std::vector<std::map<int, QString>> out;
    int last = -1;
    // The closing tab makes the field name match whole: without it "tcap.result" would also take
    // in the lines of any field whose name merely begins that way.
    const QString prefix = QStringLiteral("V\t") + field + QLatin1Char('\t');
    for (const QStringView line : QStringView(report).split(QLatin1Char('\n'))) {
        if (!line.startsWith(prefix))
            continue;
        // The columns are the "V" tag, the field name, the code and the code's name.
        const QList<QStringView> parts = line.split(QLatin1Char('\t'));
        if (parts.size() < 4)
            continue;
        bool ok = false;
        // Base 0 lets the prefix choose the radix, so both "9" and "0x09" read as 9. A code cell
        // that is not a plain number is skipped.
        const int code = parts[2].toString().toInt(&ok, 0);
        if (!ok)
            continue;
        // The report has no separator between two tables of one field, so a falling code opens the
        // next one: codes 1, 2, 5, 1, 3 give {1, 2, 5} and {1, 3}. A repeated code stays in the
        // same table and its later name replaces the earlier one.
        if (out.empty() || code < last)
            out.emplace_back();
        out.back()[code] = parts[3].toString();
        last = code;
    }
    return out;
}

} // namespace

// Loads the descriptions and tshark's report once in initTestCase(); the rows of coverage() then
// read m_root and m_report without changing them, so their order does not matter.
class TestSccpDbTshark : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void coverage_data();
    void coverage();

private:
    ss7::CCS7 m_root;
    QString m_report;
};

void TestSccpDbTshark::initTestCase()
{
    TsharkRunner tshark;
    // A skip raised in initTestCase() skips the whole test, so a machine without tshark reports no
    // failure here.
    if (!tshark.isAvailable())
        QSKIP("tshark is not installed");
    const std::optional<QString> report = tshark.glossary(QStringLiteral("values"));
    QVERIFY2(report, qPrintable(tshark.errorString()));
    m_report = *report;
    try {
        mtptest::loadSccp(m_root);
    } catch (const engine::TError& e) {
        // Load errors arrive as exceptions; turning them into a test failure keeps the place and
        // the reason in the output.
        QFAIL(qPrintable(QStringLiteral("%1: %2").arg(e.where(), e.what())));
    }
}

void TestSccpDbTshark::coverage_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("ours");
    QTest::addColumn<QString>("field");
    // Which of the field's tables: -1 all of them, else that one.
    QTest::addColumn<int>("table");
    // Entries whose name holds this are left out (another variant's codes).
    QTest::addColumn<QString>("skip");
    // Codes left out as not named ("unAllocated").
    QTest::addColumn<QString>("skipName");
    const int sccp = ss7::CCS7::SCCP;
    const int map = ss7::CCS7::MAP_TCAP;
    const int inap = ss7::CCS7::INAP_TCAP;
    QTest::newRow("SCCP message types") << sccp << "Mtype_SCCP" << "sccp.message_type" << 0 << "" << "";
    QTest::newRow("subsystem numbers") << sccp << "SSN" << "sccp.ssn" << 0 << "" << "";
    QTest::newRow("return causes") << sccp << "fReturnCause" << "sccp.return_cause" << 0 << "ANSI" << "";
    QTest::newRow("refusal causes") << sccp << "fRefusalCause" << "sccp.refusal_cause" << 0 << "ANSI" << "";
    QTest::newRow("release causes") << sccp << "fReleaseCause" << "sccp.release_cause" << 0 << "ANSI" << "";
    QTest::newRow("reset causes") << sccp << "fResetCause" << "sccp.reset_cause" << 0 << "ANSI" << "";
    QTest::newRow("error causes") << sccp << "fErrorCause" << "sccp.error_cause" << 0 << "ANSI" << "";
    QTest::newRow("SCMG message types") << sccp << "fSCMGType" << "sccpmg.message_type" << 0 << "ANSI" << "";
    // tshark keeps MAP operations and MAP errors under the same field name, so the table index
    // tells them apart: 0 for operations, 1 for errors.
    QTest::newRow("MAP operations") << map << "fOpCode" << "gsm_old.localValue" << 0 << "" << "unAllocated";
    QTest::newRow("MAP errors") << map << "fErrCode" << "gsm_old.localValue" << 1 << "" << "";
    QTest::newRow("CAP operations") << inap << "fOpCode" << "camel.local" << -1 << "" << "";
    QTest::newRow("CAP errors") << inap << "fErrCode" << "camel.error_code_local" << -1 << "" << "";
    // MAP and INAP are separate protocols here with tables of their own, so the shared TCAP fields
    // are looked up in both.
    for (int p : {map, inap}) {
        const char* which = p == map ? "MAP" : "INAP";
        QTest::addRow("%s P-Abort causes", which) << p << "fPAbortCause" << "tcap.p_abortCause" << -1 << "" << "";
        QTest::addRow("%s general problems", which) << p << "fGeneralProblem" << "tcap.generalProblem" << -1 << "" << "";
        QTest::addRow("%s invoke problems", which) << p << "fInvokeProblem" << "tcap.invokeProblem" << -1 << "" << "";
        QTest::addRow("%s return result problems", which) << p << "fReturnResultProblem" << "tcap.returnResultProblem" << -1 << "" << "";
        QTest::addRow("%s return error problems", which) << p << "fReturnErrorProblem" << "tcap.returnErrorProblem" << -1 << "" << "";
        QTest::addRow("%s dialogue results", which) << p << "dResultValue" << "tcap.result" << -1 << "" << "";
        QTest::addRow("%s service user", which) << p << "dServiceUser" << "tcap.dialogue_service_user" << -1 << "" << "";
        QTest::addRow("%s service provider", which) << p << "dServiceProvider" << "tcap.dialogue_service_provider" << -1 << "" << "";
        QTest::addRow("%s abort source", which) << p << "dAbortSource" << "tcap.abort_source" << -1 << "" << "";
    }
}

void TestSccpDbTshark::coverage()
{
    QFETCH(int, protocol);
    QFETCH(QString, ours);
    QFETCH(QString, field);
    QFETCH(int, table);
    QFETCH(QString, skip);
    QFETCH(QString, skipName);
    const engine::TProtocol* p = m_root.protocol(protocol);
    QVERIFY(p);
    const std::set<int> codes = ourCodes(*p, ours.toLatin1().constData());
    QVERIFY2(!codes.empty(), qPrintable(ours));
    const std::vector<std::map<int, QString>> tables = allTables(m_report, field);
    QVERIFY2(!tables.empty(), qPrintable(field + QStringLiteral(": not in tshark's report")));
    // The cast to int matters: compared with an unsigned size, the -1 that stands for all tables
    // would turn into a huge number and fail.
    QVERIFY(table < int(tables.size()));
    QStringList missing;
    int checked = 0;
    for (int t = 0; t < int(tables.size()); ++t) {
        if (table >= 0 && t != table)
            continue;
        for (const auto& [code, name] : tables[std::size_t(t)]) {
            // The two filters differ: skip drops a name that contains the text, while skipName has
            // to equal the whole name.
            if ((!skip.isEmpty() && name.contains(skip)) || (!skipName.isEmpty() && name == skipName))
                continue;
            ++checked;
            // The check runs one way. Codes that we have and tshark lacks are not reported.
            if (!codes.count(code))
                missing << QStringLiteral("%1 %2").arg(code).arg(name);
        }
    }
    // Guards against an empty pass, when the filters leave nothing to compare.
    QVERIFY(checked > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(QStringLiteral(", "))));
}

QTEST_GUILESS_MAIN(TestSccpDbTshark)
#include "tst_sccpdb_tshark.moc"
