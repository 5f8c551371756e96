#pragma once
// Subsystems (protocol layers) and their description variants, read from codecs.conf.

#include "Variant.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace Codec {

// Variant title -> Spec, iterated in title order (so the default variant is the lowest title).
class Subsystem {
public:
    using const_iterator = QMap<QString, const Spec*>::const_iterator;

    explicit Subsystem(const QString& name);
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;

    const QString& name() const { return m_name; }
    int count() const { return static_cast<int>(m_index.size()); }
    QStringList names() const { return m_index.keys(); }
    // Null when the subsystem has no variant of that title.
    const Spec* operator[](const QString& title) const { return m_index.value(title, nullptr); }
    // The lowest title's Spec, null for an empty subsystem.
    const Spec* first() const { return m_index.isEmpty() ? nullptr : m_index.first(); }

    const_iterator begin() const { return m_index.constBegin(); }
    const_iterator end() const { return m_index.constEnd(); }

    // False when the title is taken.
    bool add(std::unique_ptr<Spec> spec);

private:
    QString m_name;
    std::map<QString, std::unique_ptr<Spec>> m_specs;
    QMap<QString, const Spec*> m_index;
};

// Subsystem name -> Subsystem.
class SubsystemCollection {
public:
    SubsystemCollection() = default;
    SubsystemCollection(const SubsystemCollection&) = delete;
    SubsystemCollection& operator=(const SubsystemCollection&) = delete;

    // Null when absent.
    const Subsystem* operator[](const QString& name) const;
    QStringList names() const;
    int count() const { return static_cast<int>(m_subsystems.size()); }

    // Adds a variant to its subsystem, creating the subsystem. False when the title is taken.
    bool add(const QString& subsystem, std::unique_ptr<Spec> spec);

private:
    std::map<QString, std::unique_ptr<Subsystem>> m_subsystems;
};

} // namespace Codec
