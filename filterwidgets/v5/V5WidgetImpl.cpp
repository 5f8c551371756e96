#include "V5WidgetImpl.h"

#include "ui_V5Widget.h"

namespace {

const QString KeyShowL2 = QStringLiteral("v5_showl2");

} // namespace

V5WidgetImpl::V5WidgetImpl(QWidget* parent)
    : SettingsWidget(parent, false)
    , m_ui(std::make_unique<Ui::V5Widget>())
{
    m_ui->setupUi(this);
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &V5WidgetImpl::advancedDialog);
    retranslate();
    initialise();
}

V5WidgetImpl::~V5WidgetImpl() = default;

QList<SettingsWidget::OwnPart> V5WidgetImpl::ownParts() const
{
    return {{QStringLiteral("v5lap_subsystems"), tr("Subsystems"), 10},
            {QStringLiteral("v5ptstn_messages"), tr("PTSTN"), 20},
            {QStringLiteral("v5control_messages"), tr("Control"), 30},
            {QStringLiteral("v5protection_messages"), tr("Protection"), 40},
            {QStringLiteral("v5bcc_messages"), tr("BCC"), 50},
            {QStringLiteral("v5link_control_messages"), tr("Link Control"), 60}};
}

void V5WidgetImpl::readOtherKeys(QMap<QString, QString>& basename)
{
    const auto it = basename.constFind(KeyShowL2);
    if (it == basename.constEnd()) {
        m_ui->showL2->setChecked(true);
        basename.insert(KeyShowL2, QStringLiteral("1"));
        return;
    }
    // An empty or non-numeric text reads as 0.
    m_ui->showL2->setChecked(it->isNull() || it->toInt() != 0);
}

void V5WidgetImpl::writeOtherKeys(QMap<QString, QString>& basename) const
{
    basename.insert(KeyShowL2, m_ui->showL2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void V5WidgetImpl::retranslate()
{
    m_ui->retranslateUi(this);
}
