#include "SpinKey.h"

#include <QSpinBox>
#include <QTextDocument>

#include <algorithm>

SpinKey::SpinKey(QSpinBox* box, const QString& key, QObject* parent)
    : QObject(parent)
    , m_box(box)
    , m_key(key)
{
    connect(box, &QSpinBox::valueChanged, this, &SpinKey::changed);
}

void SpinKey::read(const QMap<QString, QString>& basename)
{
    const QString stored = basename.value(m_key);
    const QString trimmed = stored.trimmed();
    int value = -1;
    if (!trimmed.isEmpty())
        value = trimmed.toInt(); // 0 when it does not read
    const int shown = std::clamp(value, m_box->minimum(), m_box->maximum());
    const bool canonical = trimmed.isEmpty() || (shown == value && trimmed == QString::number(value));
    m_box->setValue(shown);
    m_keeping = !canonical;
    m_kept = canonical ? QString() : stored;
    showTip();
}

void SpinKey::write(QMap<QString, QString>& basename) const
{
    basename.insert(m_key, m_keeping ? m_kept : QString::number(m_box->value()));
}

void SpinKey::setTipFormat(const QString& format)
{
    m_tipFormat = format;
    showTip();
}

void SpinKey::changed()
{
    if (!m_keeping)
        return;
    m_keeping = false;
    m_kept.clear();
    showTip();
}

void SpinKey::showTip()
{
    m_box->setToolTip(m_keeping ? Qt::convertFromPlainText(m_tipFormat.arg(m_kept)) : QString());
}
