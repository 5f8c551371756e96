/*
 * Translates text settings, addressed by key, into a DssFilter record and a separate cause-value
 * list. setField hands the key to the table that set_map fills with the tune methods. The record's
 * noFilter flag starts at 1, and the first TEI, CIC, number or message setting with content drops
 * it to 0. The cause list stays outside the record, and BaseDss1Decoder checks it after the
 * record's verdict.
 */
#include "Dss1Filter.h"

#include "dssfilter.h"

namespace Codec {

using dss::DssFilter;
namespace Values = FilterValues;

Dss1Filter::Dss1Filter(dss::DSS* root) : m_data(std::make_unique<DssFilter>())
{
    m_data->BindNames(root);
    // The tune calls below pass empty text, which applies the defaults and leaves this flag at 1.
    m_data->noFilter = 1;
    tuneCIC(QString());
    tuneTEI(QString());
    tuneCGPN(QString());
    tuneCDPN(QString());
    tuneMESSAGES_LIST(QString());
    set_map();
}

Dss1Filter::~Dss1Filter() = default;

void Dss1Filter::set_map()
{
    m_keys.add(QStringLiteral("tei"), &Dss1Filter::tuneTEI);
    m_keys.add(QStringLiteral("cic"), &Dss1Filter::tuneCIC);
    m_keys.add(QStringLiteral("cgpn"), &Dss1Filter::tuneCGPN);
    m_keys.add(QStringLiteral("cdpn"), &Dss1Filter::tuneCDPN);
    m_keys.add(QStringLiteral("messages"), &Dss1Filter::tuneMESSAGES_LIST);
    m_keys.add(QStringLiteral("cv"), &Dss1Filter::tuneCV_LIST);
    m_keys.add(QStringLiteral("show_unknown_cv"), &Dss1Filter::tuneSHOW_UNKNOWN_CV);
}

const QStringList& Dss1Filter::getFields() const { return m_keys.keys(); }

bool Dss1Filter::setField(const QString& key, const QString& value)
{
    return m_keys.set(*this, key, value);
}

QString Dss1Filter::getField(const QString& key) const { return m_keys.value(key); }

bool Dss1Filter::inCVList(const QString& text) const { return m_cvList.contains(text); }

bool Dss1Filter::tuneTEI(const QString& value)
{
    if (value.isEmpty()) {
        m_data->tei = -1;
        return true;
    }
    m_data->tei = Values::toNumber(value);
    m_data->noFilter = 0;
    return true;
}

bool Dss1Filter::tuneCIC(const QString& value)
{
    if (value.isEmpty()) {
        m_data->callReference = -1;
        return true;
    }
    m_data->callReference = Values::toNumber(value);
    m_data->noFilter = 0;
    return true;
}

bool Dss1Filter::tuneCGPN(const QString& value)
{
    // Runs for empty text as well, so that it replaces an earlier pattern; only the flag depends
    // on the text.
    m_data->setCallingNumber(Values::cutText(value, DssFilter::kPatternLimit));
    if (!value.isEmpty())
        m_data->noFilter = 0;
    return true;
}

bool Dss1Filter::tuneCDPN(const QString& value)
{
    m_data->setCalledNumber(Values::cutText(value, DssFilter::kPatternLimit));
    if (!value.isEmpty())
        m_data->noFilter = 0;
    return true;
}

bool Dss1Filter::tuneMESSAGES_LIST(const QString& value)
{
    const QStringList parts = Values::splitList(value);
    if (parts.isEmpty()) {
        m_data->messageSwitches.fill(1);
        return true;
    }
    m_data->messageSwitches.fill(0);
    for (const QString& part : parts) {
        bool ok = false;
        const int type = part.trimmed().toInt(&ok, 10);
        // The range test comes before the cast, since a negative number would become a huge index.
        // Parts "5", " 8 " and "x" switch on types 5 and 8 and skip the last.
        if (ok && type >= 0 && type < int(m_data->messageSwitches.size()))
            m_data->messageSwitches[std::size_t(type)] = 1;
    }
    m_data->noFilter = 0;
    return true;
}

bool Dss1Filter::tuneCV_LIST(const QString& value)
{
    const QStringList parts = Values::splitList(value);
    if (parts.isEmpty()) {
        // The old list stays in place but has no effect while the flag is off.
        m_cvActive = false;
        return true;
    }
    // Values are matched as text: a stored "16" matches cause 16, a stored "016" does not.
    m_cvList = parts;
    m_cvActive = true;
    return true;
}

bool Dss1Filter::tuneSHOW_UNKNOWN_CV(const QString&) { return true; }

} // namespace Codec
