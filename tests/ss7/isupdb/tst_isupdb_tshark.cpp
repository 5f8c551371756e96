// Coverage of isup.db against Debian's tshark: every ITU parameter code, cause value and
// message type that tshark names must be in the description. Each check lists the codes
// it misses.

// The engine headers come before Qt's, whose "signals" keyword they use as a name.
#include "ccs7.h"
#include "db/loaddb.h"
#include "error.h"
#include "field.h"
#include "isupframes.h"
#include "mtpfixture.h"
#include "protocol.h"
#include "strcond.h"

#include "TsharkRunner.h"
#include "TsharkTables.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTest>

#include <map>
#include <set>

using namespace ss7frames;

namespace {

std::set<int> equalCodes(const engine::Field* f)
{
    std::set<int> codes;
    for (const engine::StrCond* c = f ? f->valueTable() : nullptr; c; c = c->next())
        if (c->condKind() == engine::StrCond::Equal)
            codes.insert(int(c->value()));
    return codes;
}

QString missingText(const std::map<int, QString>& missing)
{
    QStringList out;
    for (const auto& [code, name] : missing)
        out << QString("%1 (%2)").arg(code).arg(name);
    return out.join(", ");
}

} // namespace

class TestIsupDbTshark : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void parameterTypes();
    void causeValues();
    void messageTypes();

private:
    const engine::Field* field(const char* name) const;
    // Prints what is missing and fails when anything is.
    void report(const char* what, const std::map<int, QString>& missing, size_t checked);

    TsharkRunner m_tshark;
    QString m_values;
    ss7::CCS7 m_root;
};

void TestIsupDbTshark::initTestCase()
{
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    try {
        engine::LoadDB((mtptest::descriptionDir() + "isup.db").c_str(), &m_root, 0, nullptr);
    } catch (const engine::TError& e) {
        QFAIL(qPrintable(QString("isup.db: %1: %2").arg(e.where(), e.what())));
    }
    QVERIFY(m_root.protocol(2));
    const std::optional<QString> values = m_tshark.glossary("values");
    QVERIFY2(values, qPrintable(m_tshark.errorString()));
    m_values = *values;
}

const engine::Field* TestIsupDbTshark::field(const char* name) const
{
    engine::TProtocol* p = m_root.protocol(2);
    const int id = p->findIdByName(name);
    return id < 0 ? nullptr : dynamic_cast<const engine::Field*>(p->getComponent(id));
}

void TestIsupDbTshark::report(const char* what, const std::map<int, QString>& missing,
                              size_t checked)
{
    qInfo("%s: %zu checked, %zu missing%s%s", what, checked, missing.size(),
          missing.empty() ? "" : ": ", qPrintable(missingText(missing)));
    QVERIFY(checked > 0);
    QVERIFY2(missing.empty(), qPrintable(missingText(missing)));
}

// isup.parameter_type of the ITU table, without 0 and the "Not used" rows: each is a
// PARAMETER and a Param entry.
void TestIsupDbTshark::parameterTypes()
{
    std::map<int, QString> rows = valueTable(m_values, "isup.parameter_type");
    std::erase_if(rows, [](const auto& r) { return r.first == 0 || r.second == "Not used"; });
    const std::set<int> names = equalCodes(field("Param"));
    std::map<int, QString> missing;
    for (const auto& [code, name] : rows)
        if (!m_root.protocol(2)->getComponent(code) || !names.count(code))
            missing[code] = name;
    report("parameter types", missing, rows.size());
}

// isup.cause_indicator without 0 and "Unassigned" is a subset of the CV table.
void TestIsupDbTshark::causeValues()
{
    std::map<int, QString> rows = valueTable(m_values, "isup.cause_indicator");
    std::erase_if(rows, [](const auto& r) { return r.first == 0 || r.second == "Unassigned"; });
    const std::set<int> codes = equalCodes(field("CV"));
    std::map<int, QString> missing;
    for (const auto& [code, name] : rows)
        if (!codes.count(code))
            missing[code] = name;
    report("cause values", missing, rows.size());
}

// tshark 4.0 has no value list of isup.message_type: one frame of each type 0-255 goes
// through -V, and the named types (not reserved, not unknown) must be MType entries.
void TestIsupDbTshark::messageTypes()
{
    const Bytes pcap = pcapFile(isup::messageTypeFrames());
    static const QRegularExpression line(R"(Message [Tt]ype: (.+) \((\d+)\))");
    const std::optional<std::map<int, QString>> found = verboseNamedCodes(
        m_tshark, QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size())), line);
    QVERIFY2(found, qPrintable(m_tshark.errorString()));
    const std::map<int, QString>& named = *found;
    const std::set<int> codes = equalCodes(field("MType"));
    std::map<int, QString> missing;
    for (const auto& [code, name] : named)
        if (!codes.count(code) || !m_root.protocol(2)->getMessage(code))
            missing[code] = name;
    report("message types", missing, named.size());
    QCOMPARE(named.size(), size_t(49));
}

QTEST_GUILESS_MAIN(TestIsupDbTshark)
#include "tst_isupdb_tshark.moc"
