/*
 * Turns one frame into layer trees and a pass or fail verdict, and answers the summary fields for
 * the last frame. The constructor loads the protocols and binds the getters, then creates the
 * filter and the name lists, and sets m_ready last. decode resets the per-frame state, finds the
 * LAPD and layer-3 nodes and gives runStages the name of the deepest one. The getters read listing
 * columns or paths in m_l3Tree, so their answers depend on what decode left there.
 */
#include "Dss1Decoder.h"

#include "Dss1CodecFields.h"
#include "Dss1Filter.h"

#include "dss.h"
#include "dssprotocols.h"

#include "layer.h"
#include "tree.h"

namespace Codec {

namespace {

// Null without a root or when the DSS1 slot holds no DSS1Protocol; the two fill methods then
// return without adding names.
const dss::DSS1Protocol* layer3(const dss::DSS* root)
{
    return root ? dynamic_cast<const dss::DSS1Protocol*>(root->protocol(dss::DSS::DSS1)) : nullptr;
}

QString empty() { return QString(QLatin1String("")); }

} // namespace

BaseDss1Decoder::BaseDss1Decoder(const CodecInfo& info, const char* channelPath)
    : FrontDecoder<BaseDss1Decoder>(info), m_channelPath(channelPath)
{
    // The monitor reads the fields of every frame but the listing of few.
    setLazyListing(true);
    m_listingTrailer = QStringLiteral("----------");
    // A failed load or binding returns before the filter exists, so m_dssFilter stays null and
    // m_ready is not set.
    if (!loadProtocol() || !tune_addr_map())
        return;
    auto filter = std::make_unique<Dss1Filter>(dssRoot());
    // The plain pointer is taken before ownership moves to adoptFilter; runStages and cvFilter
    // work through it later.
    m_dssFilter = filter.get();
    adoptFilter(std::move(filter));
    fill_message_names();
    fill_infofield_list();
    m_ready = true;
}

BaseDss1Decoder::~BaseDss1Decoder() = default;

Dss1Decoder::Dss1Decoder(const CodecInfo& info)
    : BaseDss1Decoder(info, "pChannelIdentification.fChannelNumber")
{
}

Edss1Decoder::Edss1Decoder(const CodecInfo& info)
    : BaseDss1Decoder(info, "pChannelIdentification.fChannelNumberSlotMap")
{
}

// The unchecked cast relies on loadProtocol, which supplies a dss::DSS as the root.
dss::DSS* BaseDss1Decoder::dssRoot() const { return static_cast<dss::DSS*>(root()); }

bool BaseDss1Decoder::loadProtocol()
{
    return loadSubsystems(std::make_unique<dss::DSS>(), LoadErrorText::WithError);
}

BaseDss1Decoder::Getters::Errors BaseDss1Decoder::bindErrors()
{
    return {QStringLiteral("BaseDss1Decoder: field key too big or too small"),
            QStringLiteral("BaseDss1Decoder: unknown field type")};
}

bool BaseDss1Decoder::tune_addr_map()
{
    return bindGetters({{fieldType(FieldType::Proto), &BaseDss1Decoder::get_field_proto},
                        {fieldType(FieldType::Type), &BaseDss1Decoder::get_field_mtype},
                        {fieldType(TeiFieldType), &BaseDss1Decoder::get_field_tei},
                        {fieldType(FieldType::CIC), &BaseDss1Decoder::get_field_cic},
                        {fieldType(FieldType::Info), &BaseDss1Decoder::get_field_info},
                        {fieldType(FieldType::CgPN), &BaseDss1Decoder::get_field_cgpn},
                        {fieldType(FieldType::CdPN), &BaseDss1Decoder::get_field_cdpn},
                        {fieldType(FieldType::CV), &BaseDss1Decoder::get_field_cause_value}},
                       bindErrors());
}

void BaseDss1Decoder::fill_message_names()
{
    const dss::DSS1Protocol* l3 = layer3(dssRoot());
    if (!l3)
        return;
    addMessageNames(*l3, m_messageNames);
}

void BaseDss1Decoder::fill_infofield_list()
{
    const dss::DSS1Protocol* l3 = layer3(dssRoot());
    if (!l3)
        return;
    InfoFieldList messages;
    addMessageNames(*l3, messages);
    InfoFieldList causes;
    addCauseNames(*l3, causes);
    // Both list names equal the Dss1Filter keys that take such values, "messages" and "cv".
    m_infoFieldLists.insert(QStringLiteral("messages"), messages);
    m_infoFieldLists.insert(QStringLiteral("cv"), causes);
}

bool BaseDss1Decoder::cvFilter(const QString& causeValue) const
{
    return !m_dssFilter->isCVFilter() || m_dssFilter->inCVList(causeValue);
}

void BaseDss1Decoder::clean()
{
    cleanFrame();
    m_l2Tree = nullptr;
    m_l3Tree = nullptr;
    m_l2Node = nullptr;
    m_l3Node = nullptr;
}

bool BaseDss1Decoder::decode(const void* data, unsigned length)
{
    if (!startDecode())
        return false;
    // Runs before the length check, so a frame refused for its length does not leave the getters
    // on the previous frame's trees.
    clean();
    if (!frameLengthOk(data, length, MaxFrameLength, "BaseDss1Decoder"))
        return false;
    try {
        decodeFrame(data, length);
        const QStringList& subsystems = codecInfo()->getSubsystems();
        QString deepest;
        // Layer 3 is looked up only below a found LAPD node. For "DSS1/PRI", a frame with LAPD
        // alone gives "DSS1_L2" as the deepest name, and one with both layers gives "DSS1_L3/PRI".
        if ((m_l2Node = findLayer(dss::DSS::LAPD))) {
            m_l2Tree = m_l2Node->getTree();
            deepest = subsystems.value(0);
            if ((m_l3Node = findLayer(dss::DSS::DSS1))) {
                m_l3Tree = m_l3Node->getTree();
                deepest = subsystems.value(1);
            }
        }
        return finishDecode(runStages(data, length, deepest));
    } catch (const engine::TError&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    // An exception of any type ends up here, so the caller sees a failed frame instead of a throw.
    return failDecode();
}

// The stages in order, each only while the verdict holds. The call-tracking decision runs
// before the cause-value list, so that its call table sees every frame that the variant
// stage (getSpecNone) lets through: a SETUP, which has no cause, still opens its call.
// The cause value is read only while a cause-value list is active. A failure inside
// fails the frame.
bool BaseDss1Decoder::runStages(const void* data, unsigned length, const QString& deepest)
{
    if (!m_dssFilter->enabled)
        return true;
    try {
        // Without a LAPD node the name is still empty; getSpecNone answers true for a name with no
        // stored flag, so the decision passes to FilterMessage. *m_dssFilter converts itself to
        // the DssFilter record that call expects.
        return codecInfo()->getSpecNone(deepest) &&
               dssRoot()->FilterMessage(static_cast<const uint8_t*>(data),
                                        static_cast<int32_t>(length), *m_dssFilter) != 0 &&
               (!m_dssFilter->isCVFilter() || cvFilter(get_field_cause_value()));
    } catch (const engine::TError& error) {
        qDebug().noquote() << QStringLiteral("DSS1: decode: %1").arg(engineText(error.what()));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("DSS1: decode: %1").arg(engineText(error.what()));
    }
    // Reached only after a logged exception. Other exception types pass on to decode, whose
    // catch-all fails the frame too.
    return false;
}

QString BaseDss1Decoder::get_field_proto() const { return codecInfo()->getName(); }

QString BaseDss1Decoder::get_field_mtype() const { return column(6); }

QString BaseDss1Decoder::get_field_tei() const { return column(4); }

QString BaseDss1Decoder::get_field_cic() const { return column(5); }

QString BaseDss1Decoder::get_field_info() const
{
    QString info = column(10);
    // valueIn gives -1 for an absent element, so the suffix appears only when the frame carries a
    // number map of 0. A channel value of 5 then adds " TS:5".
    if (m_l3Tree && m_numberMapPath.valueIn(*m_l3Tree) == 0)
        info += QStringLiteral(" TS:%1").arg(m_channelPath.valueIn(*m_l3Tree));
    return info;
}

QString BaseDss1Decoder::chars(const TreePath& path) const
{
    if (!m_l3Tree)
        return empty();
    const std::optional<std::string> text = path.charsIn(*m_l3Tree);
    return text ? QString::fromLatin1(text->data(), static_cast<qsizetype>(text->size())) : empty();
}

QString BaseDss1Decoder::get_field_cgpn() const { return chars(m_cgpnPath); }

QString BaseDss1Decoder::get_field_cdpn() const { return chars(m_cdpnPath); }

QString BaseDss1Decoder::get_field_cause_value() const
{
    if (!m_l3Tree)
        return empty();
    // A negative value means the cause is absent, while 0 is a real value and gives "0". Cause 16
    // becomes "16", the form in which inCVList compares it.
    const int value = m_cvPath.valueIn(*m_l3Tree);
    return value >= 0 ? QString::number(value) : empty();
}

} // namespace Codec
