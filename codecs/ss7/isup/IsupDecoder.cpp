#include "IsupDecoder.h"

#include "IsupCodecFields.h"
#include "IsupCodecInfo.h"
#include "IsupFilter.h"

#include "ccs7.h"
#include "ss7protocols.h"

#include "layer.h"
#include "tree.h"

namespace Codec {

IsupDecoder::IsupDecoder(const IsupCodecInfo& info) : FrontDecoder(info)
{
    // The monitor reads the fields of every frame but the listing of few.
    setLazyListing(true);
    if (!loadProtocol() || !tune_addr_map())
        return;
    auto filter = std::make_unique<IsupFilter>(ccs7());
    m_isupFilter = filter.get();
    adoptSs7Filter(std::move(filter));
    fill_message_names();
    fill_infofield_list();
    m_ready = true;
}

IsupDecoder::~IsupDecoder() = default;

bool IsupDecoder::loadProtocol()
{
    return loadCcs7();
}

IsupDecoder::Getters::Errors IsupDecoder::bindErrors()
{
    return {QStringLiteral("IsupDecoder: field key too big or too small: %1"),
            QStringLiteral("IsupDecoder: unknown field type: %1")};
}

bool IsupDecoder::tune_addr_map()
{
    auto getters = ss7Getters<IsupDecoder>();
    getters.push_back({fieldType(FieldType::CgPN), &IsupDecoder::get_field_cgpn});
    getters.push_back({fieldType(FieldType::CdPN), &IsupDecoder::get_field_cdpn});
    getters.push_back({fieldType(FieldType::CV), &IsupDecoder::get_field_cause_value});
    return bindGetters(getters, bindErrors());
}

void IsupDecoder::fill_message_names()
{
    const auto* isup = dynamic_cast<const ss7::ISUPProtocol*>(ccs7()->protocol(ss7::CCS7::ISUP));
    if (!isup)
        return;
    addMessageNames(*isup, m_messageNames);
}

void IsupDecoder::fill_infofield_list()
{
    const auto* isup = dynamic_cast<const ss7::ISUPProtocol*>(ccs7()->protocol(ss7::CCS7::ISUP));
    if (!isup)
        return;
    InfoFieldList messages;
    addMessageNames(*isup, messages);
    InfoFieldList causes;
    addCauseNames(*isup, causes);
    m_infoFieldLists.insert(QStringLiteral("messages"), messages);
    m_infoFieldLists.insert(QStringLiteral("cv"), causes);
}

void IsupDecoder::clean()
{
    cleanSs7();
}

bool IsupDecoder::passCVFilter(const QString& causeValue) const
{
    return !m_isupFilter->cvFilter() || m_isupFilter->inCVList(causeValue);
}

bool IsupDecoder::decode(const void* data, unsigned length)
{
    if (!startDecode())
        return false;
    clean();
    if (!frameLengthOk(data, length, MaxFrameLength, "IsupDecoder"))
        return false;
    try {
        decodeFrame(data, length);
        const QString deepest = findSs7Layers(ss7::CCS7::ISUP, QStringLiteral("ISUP"));
        return finishDecode(runStages(data, length, deepest));
    } catch (const engine::TError&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return failDecode();
}

// Each stage runs only while the verdict still holds. May throw. The SS7 decision runs
// before the cause-value list so that its call table sees every frame the front stages
// let through: an IAM, which has no cause, still opens its circuit. The cause value is
// read only while a cause-value list is active, so a description without cause
// indicators fails no frame through a list that is not in use.
bool IsupDecoder::runStages(const void* data, unsigned length, const QString& deepest)
{
    if (!m_isupFilter->enabled)
        return true;
    return passFrontStages(deepest, length) && passFilterMessage(data, length) &&
           (!m_isupFilter->cvFilter() || passCVFilter(get_field_cause_value()));
}

QString IsupDecoder::digits(const TreePath& path) const
{
    if (!m_userTree)
        return QString(QLatin1String(""));
    const std::optional<std::string> text = path.digitsIn(*m_userTree);
    return text ? QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size()))
                : QString(QLatin1String(""));
}

QString IsupDecoder::get_field_cgpn() const
{
    return digits(m_cgpnPath);
}

QString IsupDecoder::get_field_cdpn() const
{
    return digits(m_cdpnPath);
}

QString IsupDecoder::get_field_cause_value() const
{
    if (!m_userTree)
        return QString(QLatin1String(""));
    const int value = m_cvPath.valueIn(*m_userTree);
    return value >= 0 ? QString::number(value) : QString(QLatin1String(""));
}

} // namespace Codec
