#include "Fields.h"

namespace Codec {

FieldDescription::FieldDescription(long type, const QString& name, const QString& text, long key)
    : m_type(type), m_name(name), m_text(text), m_key(key)
{
}

Fields::Fields(const QString& name) : m_name(name) {}

const FieldDescription& Fields::add(long type, const QString& name, const QString& text)
{
    m_fields.push_back(std::make_unique<FieldDescription>(type, name, text, count()));
    return *m_fields.back();
}

const FieldDescription* Fields::at(int key) const
{
    if (key < 0 || key >= count())
        return nullptr;
    return m_fields[static_cast<std::size_t>(key)].get();
}

const FieldDescription* Fields::find(const QString& name) const
{
    for (const auto& field : m_fields) {
        if (field->getName() == name)
            return field.get();
    }
    return nullptr;
}

} // namespace Codec
