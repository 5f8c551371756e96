#include "InfofieldImpl.h"

#include "InfofieldItem.h"
#include "filterlisttext.h"
#include "ui_InfofieldWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelection>
#include <QLabel>
#include <QList>
#include <QSet>

#include <vector>

namespace {

const QString KeyName = QStringLiteral("name");
const QString KeyList = QStringLiteral("list");
const QString KeyNumbers = QStringLiteral("list_numbers");
const QString KeySelected = QStringLiteral("selected");
const QString KeyNumbersSelected = QStringLiteral("numbers_selected");
const QString KeyInUse = QStringLiteral("in_use");
const QString KeyShowUnknown = QStringLiteral("show_unknown");

bool readCode(const QString& piece, unsigned* code)
{
    bool ok = false;
    *code = piece.toUInt(&ok, 10);
    return ok;
}

} // namespace

InfofieldImpl::InfofieldImpl(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::InfofieldWidget>())
{
    m_ui->setupUi(this);
    setHeaderTexts();
    m_ui->list->setSortingEnabled(true);
    m_ui->list->sortByColumn(0, Qt::AscendingOrder);
    connect(m_ui->clearButton, &QPushButton::clicked, this, &InfofieldImpl::clearSelected);
}

InfofieldImpl::~InfofieldImpl() = default;

QTreeWidget* InfofieldImpl::list() const
{
    return m_ui->list;
}

void InfofieldImpl::setHeaderTexts()
{
    if (m_ui->list)
        m_ui->list->setHeaderLabels({tr("Code"), tr("Name")});
}

void InfofieldImpl::clearSelected()
{
    if (m_ui->list)
        m_ui->list->clearSelection();
}

void InfofieldImpl::setFields(const QMap<QString, QString>& part)
{
    m_part = part;
    if (m_ui->list)
        m_ui->list->clear();
    if (part.contains(KeyName))
        setWindowTitle(part.value(KeyName));
    if (!part.contains(KeyList) || !part.contains(KeyNumbers)) {
        showNoListLabel();
        return;
    }
    if (!m_ui->list)
        return;
    fillList(part);

    const QString showUnknown = part.value(KeyShowUnknown);
    if (showUnknown.isNull()) {
        m_ui->showUnknown->hide();
    } else {
        m_ui->showUnknown->setChecked(showUnknown == QLatin1String("1"));
        m_ui->showUnknown->show();
    }
    if (part.contains(KeyInUse))
        m_ui->useFilter->setChecked(part.value(KeyInUse) == QLatin1String("1"));
}

void InfofieldImpl::fillList(const QMap<QString, QString>& part)
{
    const QStringList names = splitNames(part.value(KeyList));
    const QStringList codes = splitCodes(part.value(KeyNumbers));
    QSet<unsigned> wanted;
    for (const QString& piece : splitCodes(part.value(KeyNumbersSelected))) {
        unsigned code = 0;
        if (readCode(piece, &code))
            wanted.insert(code);
    }

    const qsizetype rows = std::min(names.size(), codes.size());
    QList<QTreeWidgetItem*> items;
    items.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i) {
        unsigned code = 0;
        if (readCode(codes.at(i), &code))
            items.append(new InfofieldItem(code, names.at(i)));
    }

    QTreeWidget* list = m_ui->list;
    list->setSortingEnabled(false);
    list->addTopLevelItems(items);
    list->setSortingEnabled(true);

    // One selection of whole runs, so long lists select in linear time.
    QAbstractItemModel* model = list->model();
    const int lastColumn = list->columnCount() - 1;
    QItemSelection selection;
    int runStart = -1;
    const int count = list->topLevelItemCount();
    for (int row = 0; row <= count; ++row) {
        const bool on = row < count
            && wanted.contains(static_cast<const InfofieldItem*>(list->topLevelItem(row))->code());
        if (on && runStart < 0)
            runStart = row;
        if (!on && runStart >= 0) {
            selection.append(QItemSelectionRange(model->index(runStart, 0), model->index(row - 1, lastColumn)));
            runStart = -1;
        }
    }
    // The ranges span whole rows already; the Rows flag would merge them one by one.
    if (!selection.isEmpty())
        list->selectionModel()->select(selection, QItemSelectionModel::Select);
}

void InfofieldImpl::showNoListLabel()
{
    if (m_label)
        return;
    delete m_ui->list;
    m_ui->list = nullptr;
    delete m_ui->useFilter;
    m_ui->useFilter = nullptr;
    delete m_ui->showUnknown;
    m_ui->showUnknown = nullptr;
    delete m_ui->clearButton;
    m_ui->clearButton = nullptr;
    delete m_ui->checkRow;
    m_ui->checkRow = nullptr;
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("noListLabel"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setText(tr("Specifications aren't selected for\nthis protocol"));
    m_ui->InfofieldWidgetLayout->addWidget(m_label);
}

QMap<QString, QString> InfofieldImpl::fields() const
{
    QMap<QString, QString> part = m_part;
    if (!m_ui->list || !part.contains(KeyList) || !part.contains(KeyNumbers))
        return part;
    part.insert(KeyInUse, m_ui->useFilter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    part.insert(KeyShowUnknown, m_ui->showUnknown->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));

    // The selected rows in display order, read from the selection's ranges.
    const QTreeWidget* list = m_ui->list;
    const int count = list->topLevelItemCount();
    std::vector<bool> selected(static_cast<std::size_t>(count), false);
    for (const QItemSelectionRange& range : list->selectionModel()->selection()) {
        if (range.parent().isValid() || range.left() > 0)
            continue;
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < count; ++row)
            selected[static_cast<std::size_t>(row)] = true;
    }
    QStringList names;
    QList<unsigned> codes;
    for (int row = 0; row < count; ++row) {
        if (!selected[static_cast<std::size_t>(row)])
            continue;
        const auto* item = static_cast<const InfofieldItem*>(list->topLevelItem(row));
        names.append(item->text(1));
        codes.append(item->code());
    }
    if (codes.isEmpty()) {
        part.insert(KeySelected, QString());
        part.insert(KeyNumbersSelected, QString());
    } else {
        part.insert(KeySelected, joinNames(names));
        part.insert(KeyNumbersSelected, joinCodes(codes));
    }
    return part;
}

void InfofieldImpl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        if (m_label) {
            m_label->setText(tr("Specifications aren't selected for\nthis protocol"));
            setWindowTitle(QCoreApplication::translate("InfofieldWidget", "Form1"));
        } else {
            m_ui->retranslateUi(this);
            setHeaderTexts();
        }
        // The caption is the part's name, which the form's texts would replace.
        if (m_part.contains(KeyName))
            setWindowTitle(m_part.value(KeyName));
    }
    QWidget::changeEvent(event);
}
