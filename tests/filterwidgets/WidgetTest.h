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

// Runs act once on the next modal widget, from a zero timer that polls for it.
inline void whenModal(const std::function<void(QWidget*)>& act)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act]() {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

} // namespace wt
