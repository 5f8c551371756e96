#pragma once
// Shared helpers of the filter widget tests: children by name, maps written inline,
// and answers to the modal Advanced dialog.

#include "filterwidgetinterface.h"

#include <QApplication>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <functional>
#include <utility>
#include "../support/WhenModal.h"

namespace wt {

using Part = QMap<QString, QString>;

template <class T>
T* child(const QObject& parent, const QString& name)
{
    T* found = parent.findChild<T*>(name);
    if (!found)
        qFatal("no child %s", qPrintable(name));
    return found;
}

// A map with the given "__basename" keys and list parts.
inline FilterFieldMap makeMap(const Part& basename, const FilterFieldMap& parts = {})
{
    FilterFieldMap map = parts;
    map.insert(QStringLiteral("__basename"), basename);
    return map;
}

// Translates every text of the given contexts to "X" + the text.
class PrefixTranslator : public QTranslator {
public:
    explicit PrefixTranslator(QStringList contexts) : m_contexts(std::move(contexts)) {}
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (!m_contexts.contains(QString::fromLatin1(context)))
            return QString();
        return QStringLiteral("X") + QString::fromUtf8(source);
    }

private:
    QStringList m_contexts;
};

} // namespace wt
