#include "V5Decoder.h"

#include "V5CodecFields.h"
#include "V5CodecInfo.h"
#include "V5Filter.h"

#include "FieldType.h"

#include "v5.h"
#include "v5filter.h"

#include "layer.h"
#include "listing.h"
#include "tree.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcV5Codec, "zr.codec.v5", QtWarningMsg)

namespace Codec {

V5Decoder::V5Decoder(const V5CodecInfo& info) : FrontDecoder(info)
{
    m_listingTrailer = QStringLiteral("----------");
    // The monitor reads the fields of every frame but the listing of few.
    setLazyListing(true);
    if (!loadProtocol() || !tune_addr_map())
        return;
    auto filter = std::make_unique<V5Filter>(v5Root());
    m_v5Filter = filter.get();
    adoptFilter(std::move(filter));
    fill_infofield_list();
    m_ready = true;
}

V5Decoder::~V5Decoder() = default;

v5::V5* V5Decoder::v5Root() const
{
    return static_cast<v5::V5*>(root());
}

bool V5Decoder::loadProtocol()
{
    return loadSubsystems(std::make_unique<v5::V5>(), LoadErrorText::WithError);
}

V5Decoder::Getters::Errors V5Decoder::bindErrors()
{
    return {QStringLiteral("V5Decoder: field key too big or too small"),
            QStringLiteral("V5Decoder: unknown field type")};
}

bool V5Decoder::tune_addr_map()
{
    return bindGetters({{fieldType(FieldType::Proto), &V5Decoder::get_field_proto},
                        {fieldType(FieldType::Type), &V5Decoder::get_field_mtype},
                        {fieldType(FieldType::Info), &V5Decoder::get_field_info}},
                       bindErrors());
}

void V5Decoder::fill_infofield_list()
{
    const v5::V5FilterData& data = *m_v5Filter->data();
    InfoFieldList subsystems;
    for (int i = 0; i < v5::V5FilterData::kLapSwitches; ++i) {
        if (const char* name = data.lapv5Names[std::size_t(i)])
            subsystems.insert(unsigned(i), QString::fromLatin1(name));
    }
    m_infoFieldLists.insert(QStringLiteral("v5lap_subsystems"), subsystems);
    static const char* const kKeys[v5::V5FilterData::kGroups] = {
        "v5ptstn_messages", "v5control_messages", "v5protection_messages", "v5bcc_messages",
        "v5link_control_messages"};
    for (int g = 0; g < v5::V5FilterData::kGroups; ++g) {
        InfoFieldList messages;
        const auto& names = data.groups[std::size_t(g)].names;
        for (int t = 0; t < v5::V5FilterData::kMessageTypes; ++t) {
            if (const auto& n = names[std::size_t(t)])
                messages.insert(unsigned(t), QString::fromStdString(*n));
        }
        m_infoFieldLists.insert(QString::fromLatin1(kKeys[g]), messages);
    }
}

void V5Decoder::clean()
{
    cleanFrame();
    m_l3Tree = nullptr;
    m_l3Node = nullptr;
}

bool V5Decoder::decode(const void* data, unsigned length)
{
    if (!startDecode())
        return false;
    clean();
    if (!frameLengthOk(data, length, MaxFrameLength, "V5Decoder"))
        return false;
    try {
        decodeFrame(data, length);
        if ((m_l3Node = findLayer(v5::V5::L3)))
            m_l3Tree = m_l3Node->getTree();
        bool verdict = true;
        if (m_v5Filter->enabled)
            verdict = v5Root()->FilterMessage(static_cast<const uint8_t*>(data),
                                              static_cast<int32_t>(length), m_v5Filter->data(),
                                              findLayer(0)) != 0;
        return finishDecode(verdict);
    } catch (const engine::TError&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return failDecode();
}

QString V5Decoder::getTextBySubsystem(const QString& subsystem) const
{
    if (!levelChain())
        return QString();
    const CodecInfo* info = codecInfo();
    qCDebug(lcV5Codec).noquote() << QStringLiteral("All ss: ") + info->getSubsystems().join(QStringLiteral(", "));
    qCDebug(lcV5Codec).noquote() << QStringLiteral("Req   : ") + subsystem;
    if (!info->getSubsystems().contains(subsystem))
        return QString();
    const Spec* spec = info->getSpec(subsystem);
    if (!spec)
        return QString();
    qCDebug(lcV5Codec).noquote() << spec->title();
    const QByteArray title = spec->title().toUtf8();
    QString text(QLatin1String(""));
    for (const engine::LevelMessage* level = listing(); level; level = level->next()) {
        const char* first = levelTitle(*level);
        if (!first)
            continue;
        qCDebug(lcV5Codec).noquote() << engineText(first);
        if (title == first)
            appendLevelLines(*level, text);
    }
    return text;
}

QString V5Decoder::get_field_proto() const
{
    return codecInfo()->getName();
}

QString V5Decoder::get_field_mtype() const
{
    return column(6);
}

QString V5Decoder::get_field_info() const
{
    return column(10);
}

QString V5Decoder::get_field_tsl() const
{
    if (!m_l3Tree)
        return QString(QLatin1String(""));
    const int value = m_tslPath.valueIn(*m_l3Tree);
    return value >= 0 ? QString::number(value) : QString(QLatin1String(""));
}

} // namespace Codec
