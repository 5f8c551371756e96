// What tshark names for V5 against the descriptions: every message type, every
// information element and every V5 protocol envelope address. Each check prints what
// it misses.

#include "v5fixture.h"
#include "v5protocols.h"

#include "TsharkRunner.h"
#include "TsharkTables.h"

#include "field.h"
#include "messages/v5message.h"
#include "strcond.h"

#include <QtTest>

#include <set>

namespace {

// Collects the single values that a field's table names. Entries with the error flag and
// conditions other than Equal are left out, so a value covered only by a range counts as unnamed.
// A field that is absent or of another type gives an empty set.
std::set<int> equalEntries(const engine::TProtocol& p, const char* fieldName)
{
    std::set<int> values;
    const int id = p.findIdByName(fieldName);
    const auto* f = id < 0 ? nullptr : dynamic_cast<const engine::Field*>(p.getComponent(id));
    for (const engine::StrCond* c = f ? f->valueTable() : nullptr; c; c = c->next())
        if (!c->errorFlag() && c->condKind() == engine::StrCond::Equal)
            values.insert(int(c->value()));
    return values;
}

// Looks one way only: a code that tshark does not know is no miss. With theirs 1 and 5 and ours 1
// and 9, the result lists 5 with its name.
QString missing(const std::map<int, QString>& theirs, const std::set<int>& ours)
{
    QStringList out;
    for (const auto& [code, name] : theirs)
        if (!ours.count(code))
            out << QStringLiteral("%1 %2").arg(code).arg(name);
    return out.join(", ");
}

} // namespace

// Compares tshark's tables with the loaded descriptions. The glossary report and the root are
// fetched once in initTestCase, and the tests then read them without starting tshark again.
class TestV5TsharkCoverage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Without tshark the test fails; it is not skipped.
        QVERIFY2(m_tshark.isAvailable(), "tshark is required");
        const std::optional<QString> values = m_tshark.glossary("values");
        QVERIFY2(values, qPrintable(m_tshark.errorString()));
        m_values = *values;
        m_root = v5test::rootWith({"lapv5", "v5"});
        QVERIFY(m_root);
    }

    void messageTypes()
    {
        const auto theirs = valueTable(m_values, "v52.msg_type");
        // Guards the comparison: an empty table, as when the report lacks this field, would leave
        // nothing to miss and the test would pass.
        QVERIFY(theirs.size() > 30);
        std::set<int> ours;
        for (int t = 0; t < 256; ++t)
            if (m_root->layer3()->messageName(t))
                ours.insert(t);
        const QString miss = missing(theirs, ours);
        QVERIFY2(miss.isEmpty(), qPrintable("missing message types: " + miss));
    }

    void informationElements()
    {
        const auto theirs = valueTable(m_values, "v52.info_element");
        QVERIFY(theirs.size() > 30);
        const engine::TProtocol& l3 = *m_root->layer3();
        std::set<int> ours = equalEntries(l3, "InfoElement");
        // Multi-octet elements are PARAMETERs by identifier (0 is declared under 128).
        std::set<int> parameters;
        // Code 0 is looked up under kZeroElementId, other codes under their own number. Codes from
        // 128 up never get into parameters, so they must come from the InfoElement table.
        for (const auto& [code, name] : theirs) {
            const int id = code == 0 ? engine::V5Message::kZeroElementId : code;
            if (code < 128 && l3.getComponent(id) && l3.nameOfId(id))
                parameters.insert(code);
        }
        // Either source is enough for this first check; the second one below accepts only
        // parameters.
        std::set<int> both = ours;
        both.insert(parameters.begin(), parameters.end());
        const QString miss = missing(theirs, both);
        QVERIFY2(miss.isEmpty(), qPrintable("missing elements: " + miss));
        // Every multi-octet element tshark names is a PARAMETER.
        std::map<int, QString> multi;
        for (const auto& [code, name] : theirs)
            if (code < 128)
                multi[code] = name;
        const QString missParam = missing(multi, parameters);
        QVERIFY2(missParam.isEmpty(), qPrintable("elements without a PARAMETER: " + missParam));
    }

    void envelopeAddresses()
    {
        // 8176-8180 name a group through LAPV5's output items.
        QStringList miss;
        for (int ef = 8176; ef <= 8180; ++ef) {
            // Splits the address into 6 high and 7 low bits: 8176 gives 63 << 2 = 0xFC and (112 <<
            // 1) | 1 = 0xE1. The low bit marks the last address octet.
            const uint8_t o1 = uint8_t((ef >> 7) << 2);
            const uint8_t o2 = uint8_t(((ef & 0x7F) << 1) | 1);
            const uint8_t frame[] = {o1, o2, o1, o2, 0x00, 0x00, 0x48, 0x01, 0x01, 0x02};
            m_root->Decode(frame, int32_t(sizeof frame), nullptr, nullptr, nullptr, nullptr);
            // The remark is read from the root, not from an output of Decode, so it has to be
            // taken before the next pass decodes another frame.
            if (!v5::V5::groupOfItem(v5::V5::itemName(m_root->lapv5Remark())))
                miss << QString::number(ef);
        }
        QVERIFY2(miss.isEmpty(), qPrintable("unnamed envelope addresses: " + miss.join(", ")));
    }

private:
    TsharkRunner m_tshark;
    QString m_values;
    std::unique_ptr<v5::V5> m_root;
};

QTEST_APPLESS_MAIN(TestV5TsharkCoverage)
#include "tst_v5_tshark_coverage.moc"
