#include "AdvancedImpl.h"

#include "InfofieldImpl.h"
#include "ui_AdvancedDialog.h"

#include <QEvent>
#include <QPushButton>

#include <map>
#include <utility>

namespace {

const QString KeyOrder = QStringLiteral("order");

// A tab text shows the caption as it stands: "&" is no mnemonic.
QString tabText(const QString& caption)
{
    QString text = caption;
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace

AdvancedImpl::AdvancedImpl(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AdvancedDialog>())
{
    m_ui->setupUi(this);
    setModal(true);
    // The form's placeholder page.
    delete m_ui->tab_2;
    m_ui->tab_2 = nullptr;
}

AdvancedImpl::~AdvancedImpl() = default;

QTabWidget* AdvancedImpl::tabs() const
{
    return m_ui->tab;
}

void AdvancedImpl::setFields(const FilterFieldMap& parts)
{
    while (m_ui->tab->count() > 0)
        m_ui->tab->removeTab(0);
    qDeleteAll(m_pages);
    m_pages.clear();

    std::map<std::pair<int, QString>, InfofieldImpl*> ordered;
    int counter = -1000;
    for (auto it = parts.cbegin(); it != parts.cend(); ++it, ++counter) {
        auto* page = new InfofieldImpl(m_ui->tab);
        page->setObjectName(it.key());
        m_pages.insert(it.key(), page);
        page->setFields(it.value());
        int key = counter;
        if (it.value().contains(KeyOrder))
            key = it.value().value(KeyOrder).trimmed().toInt();
        ordered.emplace(std::make_pair(key, it.key()), page);
    }
    for (const auto& [key, page] : ordered)
        m_ui->tab->addTab(page, tabText(page->windowTitle()));
    if (m_ui->tab->count() > 0)
        m_ui->tab->setCurrentIndex(0);
}

FilterFieldMap AdvancedImpl::fields() const
{
    FilterFieldMap parts;
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it)
        parts.insert(it.key(), it.value()->fields());
    return parts;
}

void AdvancedImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_ui->retranslateUi(this);
        for (int i = 0; i < m_ui->tab->count(); ++i)
            m_ui->tab->setTabText(i, tabText(m_ui->tab->widget(i)->windowTitle()));
    }
    QDialog::changeEvent(event);
}
