#include "Subsystem.h"

namespace Codec {

Subsystem::Subsystem(const QString& name) : m_name(name) {}

bool Subsystem::add(std::unique_ptr<Spec> spec)
{
    const QString title = spec->title();
    if (m_index.contains(title))
        return false;
    m_index.insert(title, spec.get());
    m_specs.emplace(title, std::move(spec));
    return true;
}

const Subsystem* SubsystemCollection::operator[](const QString& name) const
{
    const auto it = m_subsystems.find(name);
    return it == m_subsystems.end() ? nullptr : it->second.get();
}

QStringList SubsystemCollection::names() const
{
    QStringList result;
    for (const auto& entry : m_subsystems)
        result << entry.first;
    return result;
}

bool SubsystemCollection::add(const QString& subsystem, std::unique_ptr<Spec> spec)
{
    auto it = m_subsystems.find(subsystem);
    if (it == m_subsystems.end())
        it = m_subsystems.emplace(subsystem, std::make_unique<Subsystem>(subsystem)).first;
    return it->second->add(std::move(spec));
}

} // namespace Codec
