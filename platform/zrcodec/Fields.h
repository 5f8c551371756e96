#pragma once
// The field list a codec offers to its hosts: one description per summary field.

#include <QString>

#include <memory>
#include <vector>

namespace Codec {

// One field: its type (30 Proto, 40 Type, 42 OPC, ...), name, text and key.
// The key is the field's position in its codec's list.
class FieldDescription {
public:
    FieldDescription(long type, const QString& name, const QString& text, long key);

    long type() const { return m_type; }
    const QString& getName() const { return m_name; }
    const QString& text() const { return m_text; }
    operator long() const { return m_key; }

private:
    long m_type;
    QString m_name;
    QString m_text;
    long m_key;
};

// Owns its descriptions and keeps them in creation order, which is key order.
class Fields {
public:
    class const_iterator {
    public:
        using Inner = std::vector<std::unique_ptr<FieldDescription>>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        const FieldDescription* operator*() const { return m_it->get(); }
        const_iterator& operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }

    private:
        Inner m_it;
    };

    explicit Fields(const QString& name);
    Fields(const Fields&) = delete;
    Fields& operator=(const Fields&) = delete;

    // Appends a description keyed by its position and returns it.
    const FieldDescription& add(long type, const QString& name, const QString& text = QString(""));

    const QString& name() const { return m_name; }
    int count() const { return static_cast<int>(m_fields.size()); }
    const FieldDescription* at(int key) const;
    const FieldDescription* find(const QString& name) const;

    const_iterator begin() const { return const_iterator(m_fields.begin()); }
    const_iterator end() const { return const_iterator(m_fields.end()); }

private:
    QString m_name;
    std::vector<std::unique_ptr<FieldDescription>> m_fields;
};

} // namespace Codec
