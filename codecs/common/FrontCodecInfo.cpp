/*
 * Puts each listed subsystem on the first variant its collection offers, then keeps the chosen
 * variants and spec-none flags in two maps keyed by subsystem name. The constructor stops at the
 * first subsystem it cannot resolve, with an error text and without setting the valid flag;
 * variants found before that stay chosen.
 */
#include "FrontCodecInfo.h"

namespace Codec {

FrontCodecInfo::FrontCodecInfo(const SubsystemCollection* collection, const Setup& setup)
    : m_name(setup.name),
      m_collection(collection),
      m_setSpecClearsSpecNone(setup.setSpecClearsSpecNone)
{
    m_specs.name = setup.specMapName;
    if (!collection) {
        m_error = QStringLiteral("%1: SubsystemCollection is not initialized").arg(m_name);
        return;
    }
    if (setup.fieldsWithCollection)
        m_fields = setup.fields;
    // Must be filled before the loop, because setSpec refuses a name that is not in it.
    m_subsystems = setup.subsystems;
    for (const QString& name : m_subsystems) {
        const Subsystem* subsystem = (*collection)[name];
        const Spec* first = subsystem ? subsystem->first() : nullptr;
        if (!first) {
            m_error = QStringLiteral("%1: Can't find %2 subsystem specification").arg(m_name, name);
            return;
        }
        setSpec(name, *first);
    }
    m_fields = setup.fields;
    m_error = QString();
    m_valid = true;
}

const Subsystem* FrontCodecInfo::getSubsystem(const QString& name) const
{
    return m_collection ? (*m_collection)[name] : nullptr;
}

const Spec* FrontCodecInfo::getSpec(const QString& name) const
{
    return m_specs.specs.value(name, nullptr);
}

bool FrontCodecInfo::setSpec(const QString& name, const Spec& spec)
{
    if (!m_subsystems.contains(name))
        return false;
    // Only the address is kept, so the spec must outlive this info and its copies.
    m_specs.specs.insert(name, &spec);
    if (m_setSpecClearsSpecNone)
        m_specNone.insert(name, false);
    return true;
}

void FrontCodecInfo::setSpecNone(const QString& name, bool value)
{
    m_specNone.insert(name, value);
}

bool FrontCodecInfo::getSpecNone(const QString& name) const
{
    return m_specNone.value(name, true);
}

const Fields& FrontCodecInfo::getFields() const
{
    static const Fields none{QString()};
    return m_fields ? *m_fields : none;
}

} // namespace Codec
