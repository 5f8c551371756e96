#include "IsupWidgetImpl.h"

#include "ui_IsupWidget.h"

namespace {

const QString KeySkipFisu = QStringLiteral("skip_fisu");
const QString KeySwapPc = QStringLiteral("swap_pc");

// As the ISUP filter reads a switch: a decimal number other than 0.
bool readFlag(const QString& value)
{
    bool ok = false;
    const int number = value.toInt(&ok, 10);
    return ok && number != 0;
}

QString flagText(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

IsupWidgetImpl::IsupWidgetImpl(QWidget* parent)
    : SettingsWidget(parent, true)
    , m_ui(std::make_unique<Ui::IsupWidget>())
{
    m_ui->setupUi(this);
    addSpinKey(m_ui->opc, QStringLiteral("opc"));
    addSpinKey(m_ui->dpc, QStringLiteral("dpc"));
    addSpinKey(m_ui->ni, QStringLiteral("ni"));
    addSpinKey(m_ui->cic, QStringLiteral("cic"));
    addNumberLine(m_ui->numberA, QStringLiteral("cgpn"));
    addNumberLine(m_ui->numberB, QStringLiteral("cdpn"));
    connect(m_ui->advancedButton, &QPushButton::clicked, this, &IsupWidgetImpl::advancedDialog);
    retranslate();
    initialise();
}

IsupWidgetImpl::~IsupWidgetImpl() = default;

QList<SettingsWidget::OwnPart> IsupWidgetImpl::ownParts() const
{
    return {{QStringLiteral("messages"), tr("Messages"), 10},
            {QStringLiteral("cv"), tr("Cause Values"), 20}};
}

void IsupWidgetImpl::readOtherKeys(QMap<QString, QString>& basename)
{
    m_ui->skipFisu->setChecked(readFlag(basename.value(KeySkipFisu)));
    m_ui->swapOpcDpc->setChecked(readFlag(basename.value(KeySwapPc)));
}

void IsupWidgetImpl::writeOtherKeys(QMap<QString, QString>& basename) const
{
    basename.insert(KeySkipFisu, flagText(m_ui->skipFisu->isChecked()));
    basename.insert(KeySwapPc, flagText(m_ui->swapOpcDpc->isChecked()));
}

void IsupWidgetImpl::retranslate()
{
    m_ui->retranslateUi(this);
    setStoredValueTip(tr("Stored value: %1"));
}
