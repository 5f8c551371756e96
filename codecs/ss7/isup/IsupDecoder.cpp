#include "IsupDecoder.h"

#include "IsupCodecFields.h"
#include "IsupCodecInfo.h"
#include "IsupFilter.h"

#include "ccs7.h"
#include "ss7protocols.h"

#include "layer.h"
#include "tree.h"

namespace Codec {

namespace {

constexpr unsigned FisuLength = 3;
constexpr int MessageTypes = 256;
constexpr int CauseValues = 128;

long type(IsupFieldType t)
{
    return static_cast<long>(t);
}

} // namespace

IsupDecoder::IsupDecoder(const IsupCodecInfo& info) : FrontDecoder<IsupDecoder>(info)
{
    // The monitor reads the fields of every frame but the listing of few.
    setLazyListing(true);
    if (!loadProtocol() || !tune_addr_map())
        return;
    auto filter = std::make_unique<IsupFilter>(ccs7());
    m_isupFilter = filter.get();
    adoptFilter(std::move(filter));
    fill_message_names();
    fill_infofield_list();
    m_ready = true;
}

IsupDecoder::~IsupDecoder() = default;

ss7::CCS7* IsupDecoder::ccs7() const
{
    return static_cast<ss7::CCS7*>(root());
}

bool IsupDecoder::loadProtocol()
{
    return loadSubsystems(std::make_unique<ss7::CCS7>(), LoadErrorText::DisplayOnly);
}

IsupDecoder::Getters::Errors IsupDecoder::bindErrors()
{
    return {QStringLiteral("IsupDecoder: field key too big or too small: %1"),
            QStringLiteral("IsupDecoder: unknown field type: %1")};
}

bool IsupDecoder::tune_addr_map()
{
    return bindGetters({{type(IsupFieldType::Proto), &IsupDecoder::get_field_proto},
                        {type(IsupFieldType::Type), &IsupDecoder::get_field_mtype},
                        {type(IsupFieldType::NI), &IsupDecoder::get_field_ni},
                        {type(IsupFieldType::OPC), &IsupDecoder::get_field_opc},
                        {type(IsupFieldType::DPC), &IsupDecoder::get_field_dpc},
                        {type(IsupFieldType::CIC), &IsupDecoder::get_field_cic},
                        {type(IsupFieldType::CgPN), &IsupDecoder::get_field_cgpn},
                        {type(IsupFieldType::CdPN), &IsupDecoder::get_field_cdpn},
                        {type(IsupFieldType::CV), &IsupDecoder::get_field_cause_value},
                        {type(IsupFieldType::Info), &IsupDecoder::get_field_info}},
                       bindErrors());
}

void IsupDecoder::fill_message_names()
{
    const auto* isup = dynamic_cast<const ss7::ISUPProtocol*>(ccs7()->protocol(ss7::CCS7::ISUP));
    if (!isup)
        return;
    for (int t = 0; t < MessageTypes; ++t) {
        if (const std::string* name = isup->messageName(t))
            m_messageNames.insert(static_cast<unsigned>(t), QString::fromStdString(*name));
    }
}

void IsupDecoder::fill_infofield_list()
{
    const auto* isup = dynamic_cast<const ss7::ISUPProtocol*>(ccs7()->protocol(ss7::CCS7::ISUP));
    if (!isup)
        return;
    InfoFieldList messages;
    for (int t = 0; t < MessageTypes; ++t) {
        if (const std::string* name = isup->messageName(t))
            messages.insert(static_cast<unsigned>(t), QString::fromStdString(*name));
    }
    InfoFieldList causes;
    for (int v = 0; v < CauseValues; ++v) {
        if (const std::string* name = isup->causeName(v))
            causes.insert(static_cast<unsigned>(v), QString::fromStdString(*name));
    }
    m_infoFieldLists.insert(QStringLiteral("messages"), messages);
    m_infoFieldLists.insert(QStringLiteral("cv"), causes);
}

void IsupDecoder::clean()
{
    cleanFrame();
    m_mtp3Tree = nullptr;
    m_isupTree = nullptr;
    m_mtp3Node = nullptr;
    m_isupNode = nullptr;
}

bool IsupDecoder::passFISUFilter(unsigned length) const
{
    return !(m_isupFilter->skipFISU() && length <= FisuLength);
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
        QString deepest = QStringLiteral("MTP2");
        if ((m_mtp3Node = findLayer(ss7::CCS7::MTP3))) {
            m_mtp3Tree = m_mtp3Node->getTree();
            deepest = QStringLiteral("MTP3");
            if ((m_isupNode = findLayer(ss7::CCS7::ISUP))) {
                m_isupTree = m_isupNode->getTree();
                deepest = QStringLiteral("ISUP");
            }
        }
        return finishDecode(runStages(data, length, deepest));
    } catch (const engine::TError&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return failDecode();
}

// Each stage runs only while the verdict still holds. May throw. The cause value is
// read only while a cause-value list is active, so a description without cause
// indicators fails no frame through a list that is not in use.
bool IsupDecoder::runStages(const void* data, unsigned length, const QString& deepest)
{
    if (!m_isupFilter->enabled)
        return true;
    return codecInfo()->getSpecNone(deepest) && passFISUFilter(length) &&
           (!m_isupFilter->cvFilter() || passCVFilter(get_field_cause_value())) &&
           ccs7()->FilterMessage(static_cast<const uint8_t*>(data), static_cast<int32_t>(length),
                                 *m_isupFilter, findLayer(0)) != 0;
}

QString IsupDecoder::get_field_proto() const
{
    return codecInfo()->getName();
}

QString IsupDecoder::get_field_mtype() const
{
    return column(6);
}

QString IsupDecoder::get_field_ni() const
{
    if (!m_mtp3Tree)
        return QString(QLatin1String(""));
    return QString::number(m_niPath.valueIn(*m_mtp3Tree));
}

QString IsupDecoder::get_field_opc() const
{
    return column(4);
}

QString IsupDecoder::get_field_dpc() const
{
    return column(3);
}

QString IsupDecoder::get_field_cic() const
{
    return column(5);
}

QString IsupDecoder::digits(const TreePath& path) const
{
    if (!m_isupTree)
        return QString(QLatin1String(""));
    const std::optional<std::string> text = path.digitsIn(*m_isupTree);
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
    if (!m_isupTree)
        return QString(QLatin1String(""));
    const int value = m_cvPath.valueIn(*m_isupTree);
    return value >= 0 ? QString::number(value) : QString(QLatin1String(""));
}

QString IsupDecoder::get_field_info() const
{
    return column(10);
}

} // namespace Codec
