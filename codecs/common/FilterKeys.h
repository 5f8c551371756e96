#pragma once
// The key table of a codec filter: the accepted keys in their order, one handler per
// key and the last value accepted for each key.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>

namespace Codec {

namespace FilterValues {

// The value's UTF-8 bytes, cut to limit bytes; a null value gives the empty text.
// UTF-8, not Latin-1: Latin-1 turns what it cannot hold into '?', a wildcard.
std::string cutText(const QString& value, std::size_t limit);

// A decimal number; text that is not a number reads as 0.
int toNumber(const QString& value);

// (number != 0) of the value.
bool toFlag(const QString& value);

// The parts of a comma-separated list, empty parts dropped, parts not trimmed.
QStringList splitList(const QString& value);

} // namespace FilterValues

// Owner is the filter class whose member functions handle the keys.
template <class Owner>
class FilterKeyTable {
public:
    using Handler = bool (Owner::*)(const QString&);

    // Keys keep the order in which they are added.
    void add(const QString& key, Handler handler)
    {
        if (!m_handlers.contains(key))
            m_keys.append(key);
        m_handlers.insert(key, handler);
    }

    const QStringList& keys() const { return m_keys; }

    // False for a key without handler or a value its handler rejects; otherwise the
    // handler has applied the value and it is stored as the key's value.
    bool set(Owner& owner, const QString& key, const QString& value)
    {
        const auto it = m_handlers.constFind(key);
        if (it == m_handlers.constEnd())
            return false;
        if (!(owner.*(it.value()))(value))
            return false;
        m_values.insert(key, value);
        return true;
    }

    // Null for a key never set through set().
    const QString& value(const QString& key) const
    {
        const auto it = m_values.constFind(key);
        return it == m_values.constEnd() ? m_null : it.value();
    }

private:
    QStringList m_keys;
    QMap<QString, Handler> m_handlers;
    QMap<QString, QString> m_values;
    QString m_null;
};

} // namespace Codec
