#include "DssWidgetImpl.h"

#include "ui_DssWidget.h"

DssWidgetImpl::DssWidgetImpl(QWidget* parent)
    : SettingsWidget(parent, true)
    , m_ui(std::make_unique<Ui::DssWidget>())
{
    m_ui->setupUi(this);
    addSpinKey(m_ui->tei, QStringLiteral("tei"));
    addSpinKey(m_ui->cic, QStringLiteral("cic"));
    addNumberLine(m_ui->numberA, QStringLiteral("cgpn"));
    addNumberLine(m_ui->numberB, QStringLiteral("cdpn"));
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &DssWidgetImpl::advancedDialog);
    retranslate();
    initialise();
}

DssWidgetImpl::~DssWidgetImpl() = default;

QList<SettingsWidget::OwnPart> DssWidgetImpl::ownParts() const
{
    return {{QStringLiteral("messages"), tr("Messages"), 10},
            {QStringLiteral("cv"), tr("Cause Values"), 20}};
}

void DssWidgetImpl::writeOtherKeys(QMap<QString, QString>& basename) const
{
    // Always "0"; the DSS1 filter does not take the key.
    basename.insert(QStringLiteral("skip_fisu"), QStringLiteral("0"));
}

void DssWidgetImpl::retranslate()
{
    m_ui->retranslateUi(this);
    setStoredValueTip(tr("Stored value: %1"));
}
