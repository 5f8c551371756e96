#include "SccpDecoder.h"

#include "SccpCodecFields.h"
#include "SccpCodecInfo.h"
#include "SccpFilter.h"

#include "ccs7.h"
#include "ss7filter.h"

#include "error.h"

namespace Codec {

namespace {

constexpr int MessageTypes = 256;
constexpr int TcapMessages = 8;

QString emptyText()
{
    return QString(QLatin1String(""));
}

} // namespace

SccpDecoder::SccpDecoder(const SccpCodecInfo& info) : FrontDecoder(info)
{
    // The monitor reads the fields of every frame but the listing of few.
    setLazyListing(true);
    if (!loadProtocol() || !tune_addr_map())
        return;
    auto filter = std::make_unique<SccpFilter>(ccs7());
    m_sccpFilter = filter.get();
    adoptSs7Filter(std::move(filter));
    fill_message_names();
    fill_infofield_list();
    m_ready = true;
}

SccpDecoder::~SccpDecoder() = default;

bool SccpDecoder::loadProtocol()
{
    return loadCcs7();
}

SccpDecoder::Getters::Errors SccpDecoder::bindErrors()
{
    return {QStringLiteral("SccpDecoder: field key too big or too small: %1"),
            QStringLiteral("SccpDecoder: unknown field type: %1")};
}

bool SccpDecoder::tune_addr_map()
{
    auto getters = ss7Getters<SccpDecoder>();
    getters.push_back({fieldType(FieldType::CgPN), &SccpDecoder::get_field_cgpn});
    getters.push_back({fieldType(FieldType::CdPN), &SccpDecoder::get_field_cdpn});
    getters.push_back({fieldType(FieldType::CV), &SccpDecoder::get_field_cause_value});
    return bindGetters(getters, bindErrors());
}

void SccpDecoder::fill_message_names()
{
}

void SccpDecoder::fill_infofield_list()
{
    const ss7::LSCCS7Filter* data = m_sccpFilter->filterData();
    InfoFieldList messages;
    for (int t = 0; t < MessageTypes; ++t) {
        if (const auto& name = data->sccpNames[static_cast<std::size_t>(t)])
            messages.insert(static_cast<unsigned>(t), QString::fromStdString(*name));
    }
    InfoFieldList tcap;
    for (int n = 0; n < TcapMessages; ++n) {
        if (const char* name = ss7::LSCCS7Filter::kTcapNames[static_cast<std::size_t>(n)])
            tcap.insert(static_cast<unsigned>(n), QString::fromLatin1(name));
    }
    m_infoFieldLists.insert(QStringLiteral("messages"), messages);
    m_infoFieldLists.insert(QStringLiteral("tcap_messages"), tcap);
}

void SccpDecoder::clean()
{
    cleanSs7();
}

QString SccpDecoder::findLayers()
{
    const QString deepest = findSs7Layers(ss7::CCS7::SCCP, QStringLiteral("SCCP"));
    if (!m_userNode)
        return deepest;
    if (findLayer(ss7::CCS7::MAP_TCAP))
        return QStringLiteral("MAP");
    if (findLayer(ss7::CCS7::INAP_TCAP))
        return QStringLiteral("TCAP");
    return deepest;
}

bool SccpDecoder::decode(const void* data, unsigned length)
{
    if (!startDecode())
        return false;
    clean();
    if (!frameLengthOk(data, length, MaxFrameLength, "SccpDecoder"))
        return false;
    try {
        decodeFrame(data, length);
    } catch (const engine::TError& error) {
        qDebug("TCAP/MAP Decoding error: %s: %s", error.where(), error.what());
        return failDecode();
    } catch (...) {
        qDebug("TCAP/MAP Decoding unknown error");
        return failDecode();
    }
    // A filter failure (no MTP2, a read past the frame) fails the frame without a line.
    try {
        const QString deepest = findLayers();
        return finishDecode(runStages(data, length, deepest));
    } catch (...) {
    }
    return failDecode();
}

// Each stage runs only while the verdict still holds. May throw.
bool SccpDecoder::runStages(const void* data, unsigned length, const QString& deepest)
{
    if (!m_sccpFilter->enabled)
        return true;
    return passFrontStages(deepest, length) && passFilterMessage(data, length);
}

QString SccpDecoder::get_field_cgpn() const
{
    return emptyText();
}

QString SccpDecoder::get_field_cdpn() const
{
    return emptyText();
}

QString SccpDecoder::get_field_cause_value() const
{
    return emptyText();
}

} // namespace Codec
