// The descriptions cover tshark's codes: Q.931 message types, the information element
// identifiers tshark names, the standard RSL message types and element identifiers, and
// the 12.21 object classes. Each check prints what it misses.

#include "PcapFile.h"
#include "TsharkRunner.h"
#include "TsharkTables.h"

#include "dss.h"
#include "dssframes.h"
#include "dssprotocols.h"
#include "field.h"
#include "protocol.h"
#include "strcond.h"

#include "dssfixture.h"

#include <QRegularExpression>
#include <QtTest>

#include <map>
#include <set>

namespace f = dssframes;

namespace {

// The vendor codes of tshark's RSL message type list, which the description leaves out.
bool vendorRslType(int code)
{
    // The ranges include both ends, so 77 is skipped while 78 is still checked. A type that tshark
    // names outside these codes must have a name in the description, or rsl() fails.
    return code == 24 || (code >= 72 && code <= 77) || (code >= 96 && code <= 98) ||
           (code >= 112 && code <= 121) || code == 127;
}

// Values of a field's value table named by an "=" entry.
std::set<int> namedValues(const engine::TProtocol& p, const char* fieldName)
{
    std::set<int> out;
    const int id = p.findIdByName(fieldName);
    // A null component, or one that is not a Field, makes the cast give null. The loop below then
    // never runs, and the empty set makes the callers report codes as missing instead of crashing.
    const auto* field = dynamic_cast<const engine::Field*>(p.getComponent(id));
    for (const engine::StrCond* e = field ? field->valueTable() : nullptr; e; e = e->next())
        if (e->condKind() == engine::StrCond::Equal && !e->errorFlag())
            out.insert(int(e->value()));
    return out;
}

QString list(const std::vector<int>& codes)
{
    QStringList out;
    for (int c : codes)
        out << QString::number(c);
    return out.join(' ');
}

} // namespace

// Qt Test runs initTestCase() first and skips the other slots if it fails, so they can use
// m_values without checking it. Each slot builds its own protocol root.
class TstDssCoverage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void messageTypes();
    void informationElements();
    void rsl();
    void omlObjectClasses();

private:
    TsharkRunner m_tshark;
    // tshark's "values" glossary, fetched once and searched by valueTable() for one field at a
    // time.
    QString m_values;
};

void TstDssCoverage::initTestCase()
{
    QVERIFY2(m_tshark.isAvailable(), "tshark not found on PATH (./run.sh installs it)");
    const std::optional<QString> values = m_tshark.glossary("values");
    QVERIFY2(values, qPrintable(m_tshark.errorString()));
    m_values = *values;
}

void TstDssCoverage::messageTypes()
{
    auto root = dsstest::rootWith({"lapd", "dss1"});
    QVERIFY(root);
    const auto* l3 = dynamic_cast<const dss::DSS1Protocol*>(root->protocol(dss::DSS::DSS1));
    QVERIFY(l3);
    const std::map<int, QString> tshark = valueTable(m_values, "q931.message_type");
    // Pins the size of tshark's table. If the glossary could not be parsed, the table would be
    // empty and the loop below would find nothing missing. A tshark with more or fewer message
    // types also stops here.
    QCOMPARE(tshark.size(), std::size_t(43));
    std::vector<int> missing;
    for (const auto& [code, name] : tshark)
        if (!l3->messageName(code))
            missing.push_back(code);
    // The list is logged before the comparison because a failing QCOMPARE returns from the
    // function at once and would show only the count.
    qInfo("q931.message_type missing from MType: %s", qPrintable(list(missing)));
    QCOMPARE(missing.size(), std::size_t(0));
}

void TstDssCoverage::informationElements()
{
    // One INFORMATION per identifier 0-255, a one-octet body below 0x80.
    std::vector<zrtool::Bytes> frames;
    for (int id = 0; id < 256; ++id) {
        // Identifiers from 0x80 up are whole elements in one octet, so nothing follows them. The
        // frames are added in identifier order, which lets the parser below get the identifier
        // back from the frame number.
        f::Bytes elements = id < 0x80 ? f::ie(id, {0x80}) : f::Bytes{uint8_t(id)};
        frames.push_back(f::iFrame({0, 0, 0}, 0, 0, 0, f::q931({1, 0, 1}, f::mt::INFORMATION, elements)));
    }
    const zrtool::Bytes pcap = zrtool::pcapFile(frames, f::kLinkTypeLapd);
    const std::optional<QString> text = m_tshark.verbose(
        QByteArray(reinterpret_cast<const char*>(pcap.data()), qsizetype(pcap.size())),
        {"-o", "lapd.use_gsm_sapi_values:FALSE"});
    QVERIFY2(text, qPrintable(m_tshark.errorString()));
    // The line after each frame's message type names its element.
    std::map<int, QString> named;
    int frame = -1;
    // Set between a "Message type:" line and the element line that follows it. A new frame clears
    // it, so a frame without an element line cannot take the name from the next one.
    bool next = false;
    static const QRegularExpression frameLine(R"(^Frame (\d+):)");
    for (const QString& line : text->split('\n')) {
        const QRegularExpressionMatch m = frameLine.match(line);
        if (m.hasMatch()) {
            // tshark counts frames from 1 and the identifiers start at 0, so "Frame 5:" stands for
            // identifier 4.
            frame = m.captured(1).toInt() - 1;
            next = false;
            continue;
        }
        if (line.startsWith("    Message type:")) {
            next = true;
            continue;
        }
        // Exactly four spaces of indent mark a line on the same level as the message type. Deeper
        // lines are details of the message type and are passed over while the flag stays set.
        if (next && line.startsWith("    ") && !line.startsWith("     ")) {
            next = false;
            QString name = line.trimmed();
            // Cuts the value off: "Cause: text" becomes "Cause". A line with nothing after its
            // last colon is kept whole. Only the start of the name is tested afterwards, so a
            // colon left at the end does no harm.
            name = name.section(':', -1).trimmed().isEmpty() ? name : name.section(':', 0, 0);
            if (!name.startsWith("Unknown information element"))
                named[frame] = name;
        }
    }
    // Guards the text parsing: if tshark's layout changed and few names were found, the loop below
    // would have little to check and would pass.
    QVERIFY(named.size() > 60);
    auto root = dsstest::rootWith({"lapd", "dss1"});
    QVERIFY(root);
    const engine::TProtocol& l3 = *root->protocol(dss::DSS::DSS1);
    const std::set<int> infoElem = namedValues(l3, "INFO_ELEM");
    std::vector<int> missing;
    for (const auto& [id, name] : named) {
        // An identifier from 1 to 0x7F is covered by a component of the same number. Identifier 0
        // and those from 0x80 up need an entry in INFO_ELEM, which also serves for the lower ones.
        const bool parameter = id < 0x80 && id > 0 && l3.getComponent(id);
        if (!parameter && !infoElem.count(id))
            missing.push_back(id);
    }
    qInfo("%zu identifiers named by tshark; missing: %s", named.size(), qPrintable(list(missing)));
    QCOMPARE(missing.size(), std::size_t(0));
}

void TstDssCoverage::rsl()
{
    auto root = dsstest::rootWith({"lapd", "abis"});
    QVERIFY(root);
    const auto* rsl = dynamic_cast<const dss::ABisProtocol*>(root->protocol(dss::DSS::ABIS));
    QVERIFY(rsl);
    std::vector<int> missingTypes;
    for (const auto& [code, name] : valueTable(m_values, "gsm_abis_rsl.msg_type"))
        if (!vendorRslType(code) && !rsl->messageName(code))
            missingTypes.push_back(code);
    qInfo("gsm_abis_rsl.msg_type missing from Mtype: %s", qPrintable(list(missingTypes)));
    std::vector<int> missingIes;
    // Only 1 to 61 are compared, and the entries tshark calls "reserved" are left out. Each
    // remaining identifier needs a component with its own number.
    for (const auto& [code, name] : valueTable(m_values, "gsm_abis_rsl.ie_id"))
        if (code >= 1 && code <= 61 && name != "reserved" && !rsl->getComponent(code))
            missingIes.push_back(code);
    qInfo("gsm_abis_rsl.ie_id 1-61 without PARAMETER: %s", qPrintable(list(missingIes)));
    // Both lists are logged before this first comparison, so a failure in the types does not hide
    // the missing elements.
    QCOMPARE(missingTypes.size(), std::size_t(0));
    QCOMPARE(missingIes.size(), std::size_t(0));
}

void TstDssCoverage::omlObjectClasses()
{
    auto root = dsstest::rootWith({"lapd", "abis"});
    QVERIFY(root);
    const std::set<int> ours = namedValues(*root->protocol(dss::DSS::ABIS_OM), "fObjectClass");
    std::vector<int> missing;
    // Only classes up to 4 and 0xFF are required; the others in tshark's table are ignored. The
    // values come from the ABIS_OM protocol, which the same "abis" root provides.
    for (const auto& [code, name] : valueTable(m_values, "gsm_abis_oml.fom.obj_class"))
        if ((code <= 4 || code == 0xFF) && !ours.count(code))
            missing.push_back(code);
    qInfo("12.21 object classes missing: %s", qPrintable(list(missing)));
    QCOMPARE(missing.size(), std::size_t(0));
}

// Runs the slots under a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstDssCoverage)
#include "tst_dss_coverage.moc"
