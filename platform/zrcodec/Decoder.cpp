#include "Decoder.h"

#include "CodecInfo.h"

namespace Codec {

CodecInfo::~CodecInfo() = default;

Decoder::Filter::~Filter() = default;

Decoder::Decoder(const CodecInfo& info) : m_codecInfo(info.duplicate()) {}

Decoder::~Decoder() = default;

void Decoder::buildHighlightLookup() const
{
    m_highlightReady = true;
    if (m_codecInfo) {
        for (const FieldDescription* field : m_codecInfo->getFields()) {
            if (field->type() == TypeField) {
                m_typeKey = *field;
                break;
            }
        }
    }
    // Ascending order, so the lowest type wins when two share a name.
    for (auto it = m_messageNames.constBegin(); it != m_messageNames.constEnd(); ++it) {
        if (!m_typeByName.contains(it.value()))
            m_typeByName.insert(it.value(), it.key());
    }
}

unsigned long Decoder::highlight() const
{
    if (!m_highlightReady)
        buildHighlightLookup();
    if (m_typeKey < 0)
        return 0;
    const QString text = getField(m_typeKey);
    if (text.isEmpty())
        return 0;
    const auto it = m_typeByName.constFind(text);
    if (it == m_typeByName.constEnd())
        return 0;
    return 1 + it.value() % HighlightColours;
}

const Decoder::InfoFieldLists& Decoder::getInfoFieldList() const
{
    return m_infoFieldLists;
}

} // namespace Codec
