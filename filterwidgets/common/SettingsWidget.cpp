#include "SettingsWidget.h"

#include "AdvancedImpl.h"
#include "SpinKey.h"

#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>

namespace {

const QString KeyName = QStringLiteral("name");
const QString KeyOrder = QStringLiteral("order");
const QString KeyShowUnknown = QStringLiteral("show_unknown");
const QString AnyNumber = QStringLiteral("*");

} // namespace

const QString SettingsWidget::BaseName = QStringLiteral("__basename");

SettingsWidget::SettingsWidget(QWidget* parent, bool ownMissingParts)
    : QWidget(parent)
    , m_ownMissingParts(ownMissingParts)
{
}

SettingsWidget::~SettingsWidget() = default;

void SettingsWidget::addSpinKey(QSpinBox* box, const QString& key)
{
    m_spins.append(new SpinKey(box, key, this));
}

void SettingsWidget::addNumberLine(QLineEdit* line, const QString& key)
{
    m_lines.append({line, key});
}

void SettingsWidget::setStoredValueTip(const QString& format)
{
    for (SpinKey* spin : std::as_const(m_spins))
        spin->setTipFormat(format);
}

QMap<QString, QString> SettingsWidget::defaultPart(const OwnPart& own) const
{
    return {{KeyName, own.name},
            {QStringLiteral("list"), QStringLiteral("")},
            {QStringLiteral("selected"), QStringLiteral("")},
            {QStringLiteral("in_use"), QStringLiteral("")},
            {KeyShowUnknown, QStringLiteral("0")}};
}

void SettingsWidget::initialise()
{
    m_parts.clear();
    for (const OwnPart& own : ownParts())
        m_parts.insert(own.key, defaultPart(own));
    m_basename.clear();
    QMap<QString, QString> none;
    for (SpinKey* spin : std::as_const(m_spins))
        spin->read(none);
    for (const auto& [line, key] : std::as_const(m_lines))
        line->setText(AnyNumber);
}

void SettingsWidget::setFields(const FilterFieldMap& map)
{
    m_parts = map;
    m_parts.remove(BaseName);
    m_basename = map.value(BaseName);
    if (m_ownMissingParts) {
        for (const OwnPart& own : ownParts()) {
            auto it = m_parts.find(own.key);
            if (it != m_parts.end() && it->value(KeyShowUnknown).isNull())
                it->insert(KeyShowUnknown, QStringLiteral("0"));
        }
    }
    for (SpinKey* spin : std::as_const(m_spins))
        spin->read(m_basename);
    for (const auto& [line, key] : std::as_const(m_lines)) {
        const QString text = m_basename.value(key);
        line->setText(text.trimmed().isEmpty() ? AnyNumber : text);
    }
    readOtherKeys(m_basename);
}

FilterFieldMap SettingsWidget::fields() const
{
    FilterFieldMap map = m_parts;
    QMap<QString, QString> basename = m_basename;
    for (const SpinKey* spin : m_spins)
        spin->write(basename);
    for (const auto& [line, key] : m_lines)
        basename.insert(key, line->text());
    writeOtherKeys(basename);
    map.insert(BaseName, basename);
    return map;
}

void SettingsWidget::readOtherKeys(QMap<QString, QString>&)
{
}

void SettingsWidget::writeOtherKeys(QMap<QString, QString>&) const
{
}

void SettingsWidget::advancedDialog()
{
    FilterFieldMap parts = m_parts;
    for (const OwnPart& own : ownParts()) {
        auto it = parts.find(own.key);
        if (it == parts.end()) {
            if (!m_ownMissingParts)
                continue;
            it = parts.insert(own.key, defaultPart(own));
        }
        it->insert(KeyOrder, QString::number(own.order));
    }
    AdvancedImpl dialog;
    dialog.setFields(parts);
    if (dialog.exec() == QDialog::Accepted)
        m_parts = dialog.fields();
}

void SettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        for (const OwnPart& own : ownParts()) {
            auto it = m_parts.find(own.key);
            if (it != m_parts.end())
                it->insert(KeyName, own.name);
        }
    }
    QWidget::changeEvent(event);
}
