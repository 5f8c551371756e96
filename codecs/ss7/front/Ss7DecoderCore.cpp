#include "Ss7DecoderCore.h"

#include "Ss7Filter.h"

#include "ccs7.h"

#include "layer.h"
#include "tree.h"

namespace Codec {

namespace {

constexpr unsigned FisuLength = 3;

} // namespace

Ss7DecoderCore::Ss7DecoderCore(const CodecInfo& info) : DecoderCore(info) {}

Ss7DecoderCore::~Ss7DecoderCore() = default;

bool Ss7DecoderCore::loadCcs7()
{
    return loadSubsystems(std::make_unique<ss7::CCS7>(), LoadErrorText::DisplayOnly);
}

ss7::CCS7* Ss7DecoderCore::ccs7() const
{
    return static_cast<ss7::CCS7*>(root());
}

void Ss7DecoderCore::adoptSs7Filter(std::unique_ptr<Ss7Filter> filter)
{
    m_ss7Filter = filter.get();
    adoptFilter(std::move(filter));
}

void Ss7DecoderCore::cleanSs7()
{
    cleanFrame();
    m_mtp3Tree = nullptr;
    m_userTree = nullptr;
    m_mtp3Node = nullptr;
    m_userNode = nullptr;
}

QString Ss7DecoderCore::findSs7Layers(int userKey, const QString& userName)
{
    if (!(m_mtp3Node = findLayer(ss7::CCS7::MTP3)))
        return QStringLiteral("MTP2");
    m_mtp3Tree = m_mtp3Node->getTree();
    if (!(m_userNode = findLayer(userKey)))
        return QStringLiteral("MTP3");
    m_userTree = m_userNode->getTree();
    return userName;
}

bool Ss7DecoderCore::passFrontStages(const QString& deepest, unsigned length) const
{
    return codecInfo()->getSpecNone(deepest) && passFISUFilter(length);
}

bool Ss7DecoderCore::passFISUFilter(unsigned length) const
{
    return !(m_ss7Filter->skipFISU() && length <= FisuLength);
}

bool Ss7DecoderCore::passFilterMessage(const void* data, unsigned length) const
{
    return ccs7()->FilterMessage(static_cast<const uint8_t*>(data), static_cast<int32_t>(length),
                                 *m_ss7Filter, findLayer(0)) != 0;
}

QString Ss7DecoderCore::get_field_proto() const
{
    return codecInfo()->getName();
}

QString Ss7DecoderCore::get_field_mtype() const
{
    return column(6);
}

QString Ss7DecoderCore::get_field_ni() const
{
    if (!m_mtp3Tree)
        return QString(QLatin1String(""));
    return QString::number(m_niPath.valueIn(*m_mtp3Tree));
}

QString Ss7DecoderCore::get_field_opc() const
{
    return column(4);
}

QString Ss7DecoderCore::get_field_dpc() const
{
    return column(3);
}

QString Ss7DecoderCore::get_field_cic() const
{
    return column(5);
}

QString Ss7DecoderCore::get_field_info() const
{
    return column(10);
}

} // namespace Codec
