#include "ProtoSettingWidget.h"

#include "ui_codecSettingWidget.h"

#include <QEvent>
#include <QTreeWidgetItem>

namespace zrfilterconf {

namespace {

const QString None = QStringLiteral("None");
constexpr int ColumnName = 0;
constexpr int ColumnChosen = 1;
constexpr int ColumnKey = 2;

} // namespace

ProtoSettingWidget::ProtoSettingWidget(QWidget* parent, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_ui(std::make_unique<Ui::codecSettingWidget>())
{
    m_ui->setupUi(this);
    setModal(modal);
    m_ui->codecTree->setSortingEnabled(false);
    connect(m_ui->codecTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { changeParent(item); });
    connect(m_ui->codecTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { changeParent(item); });
}

ProtoSettingWidget::~ProtoSettingWidget() = default;

QTreeWidget* ProtoSettingWidget::tree() const
{
    return m_ui->codecTree;
}

void ProtoSettingWidget::setup(const CodecVariants& variants, QString* specs)
{
    m_specs = specs;
    m_given = specs ? *specs : QString();
    // Empty pieces are kept: piece i always belongs to subsystem i.
    const QStringList chosen = m_given.isEmpty() ? QStringList() : m_given.split(QLatin1Char('|'));
    m_ui->codecTree->clear();
    for (qsizetype i = 0; i < variants.size(); ++i) {
        const SubsystemVariants& subsystem = variants[i];
        const QString key = i < chosen.size() ? chosen[i] : QString();
        auto* parent = new QTreeWidgetItem(m_ui->codecTree, QStringList{subsystem.subsystem});
        QTreeWidgetItem* on = nullptr;
        auto addRadio = [parent](const QString& text, const QString& radioKey) {
            auto* row = new QTreeWidgetItem(QStringList{text, QString(), radioKey});
            row->setCheckState(ColumnName, Qt::Unchecked);
            // The radio behaviour is ours: a click turns a row on, never off.
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
            parent->insertChild(0, row);
            return row;
        };
        for (const Variant& v : subsystem.variants) {
            QTreeWidgetItem* row = addRadio(v.text, v.key);
            if (!on && !key.isEmpty() && v.key == key)
                on = row;
        }
        QTreeWidgetItem* none = addRadio(None, None);
        changeParent(on ? on : none);
        parent->setExpanded(true);
    }
}

void ProtoSettingWidget::changeParent(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    QTreeWidgetItem* parent = item->parent();
    for (int i = 0; i < parent->childCount(); ++i)
        parent->child(i)->setCheckState(ColumnName, parent->child(i) == item ? Qt::Checked : Qt::Unchecked);
    parent->setText(ColumnChosen, item->text(ColumnName));
}

void ProtoSettingWidget::accept()
{
    QStringList keys;
    for (int i = 0; i < m_ui->codecTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* parent = m_ui->codecTree->topLevelItem(i);
        for (int j = 0; j < parent->childCount(); ++j) {
            if (parent->child(j)->checkState(ColumnName) == Qt::Checked)
                keys << parent->child(j)->text(ColumnKey);
        }
    }
    if (m_specs)
        *m_specs = keys.join(QLatin1Char('|'));
    QDialog::accept();
}

void ProtoSettingWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_ui->retranslateUi(this);
    QDialog::changeEvent(event);
}

} // namespace zrfilterconf
