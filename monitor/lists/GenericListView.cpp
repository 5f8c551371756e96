#include "GenericListView.h"

#include <QAbstractItemDelegate>
#include <QHeaderView>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <utility>

namespace {
const char* const Store = "zrmon";
const char* const GroupFormat = "col%1";
const char* const WidthKey = "width";
const char* const VisibleKey = "visible";
const char* const IndexKey = "index";
const int NoValue = -1;

QString group(int column)
{
    return QString::fromLatin1(GroupFormat).arg(column);
}
} // namespace

GenericListView::GenericListView(CBData*, MDecoder* decoder, int maxRows, const RgbMap* rgbMap, QWidget* parent)
    : QTreeView(parent)
    , m_maxRows(maxRows)
    , m_settings(QString::fromLatin1(Store), Config::User)
    , m_decoder(decoder)
    , m_model(new PacketWindowModel(decoder->columnTitles(), decoder, rgbMap, this))
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setItemsExpandable(false);
    header()->setSectionsMovable(true);
    header()->setStretchLastSection(false);
    setModel(m_model);
    applyColumnSettings();
}

GenericListView::~GenericListView()
{
    writeColumnSettings();
}

void GenericListView::applyColumnSettings()
{
    const int columns = m_model->columnCount();
    m_storedWidths.assign(static_cast<std::size_t>(columns), NoValue);
    m_fittedWidths.assign(static_cast<std::size_t>(columns), 0);
    std::vector<std::pair<int, int>> moves;
    for (int i = 0; i < columns; ++i) {
        m_settings.setGroup(group(i));
        const int width = m_settings.readNumEntry(QString::fromLatin1(WidthKey), NoValue);
        m_storedWidths[static_cast<std::size_t>(i)] = width < NoValue ? NoValue : width;
        if (width > 0)
            header()->resizeSection(i, width);
        if (!m_settings.readBoolEntry(QString::fromLatin1(VisibleKey), true))
            hideColumnAt(i);
        bool ok = false;
        const int index = m_settings.readEntry(QString::fromLatin1(IndexKey)).toInt(&ok);
        if (ok && index >= 0 && index < columns)
            moves.emplace_back(index, i);
    }
    m_settings.setGroup(QString());
    std::stable_sort(moves.begin(), moves.end());
    int previous = NoValue;
    for (const auto& [index, column] : moves) {
        // A second column asking for the same place is ignored.
        if (index == previous)
            continue;
        previous = index;
        header()->moveSection(header()->visualIndex(column), index);
    }
}

void GenericListView::fitUnstoredColumns(int rows)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int held = std::min(rows, m_model->rowCount());
    for (std::size_t c = 0; c < m_storedWidths.size(); ++c) {
        if (m_storedWidths[c] != NoValue)
            continue;
        const int column = static_cast<int>(c);
        int width = std::max(ShownWidth, header()->sectionSizeHint(column));
        for (int r = 0; r < held; ++r) {
            const QModelIndex index = m_model->index(r, column);
            width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        m_fittedWidths[c] = width;
        header()->resizeSection(column, width);
    }
}

bool GenericListView::isColumnShown(int column) const
{
    return !header()->isSectionHidden(column);
}

void GenericListView::hideColumnAt(int column)
{
    header()->hideSection(column);
}

void GenericListView::showColumnAt(int column)
{
    const bool known = column < static_cast<int>(m_storedWidths.size());
    const int stored = known ? m_storedWidths[static_cast<std::size_t>(column)] : NoValue;
    const int fitted = known ? m_fittedWidths[static_cast<std::size_t>(column)] : 0;
    header()->showSection(column);
    if (stored > 0)
        header()->resizeSection(column, stored);
    else if (stored == 0)
        header()->resizeSection(column, ShownWidth);
    else if (fitted > 0)
        header()->resizeSection(column, fitted);
    else
        header()->resizeSection(column, header()->defaultSectionSize());
}

void GenericListView::toggleColumn(int column)
{
    if (column < 0 || column >= m_model->columnCount())
        return;
    if (isColumnShown(column))
        hideColumnAt(column);
    else
        showColumnAt(column);
    viewport()->update();
}

void GenericListView::writeColumnSettings()
{
    const int columns = static_cast<int>(m_storedWidths.size());
    for (int i = 0; i < columns && i < header()->count(); ++i) {
        const bool shown = isColumnShown(i);
        m_settings.setGroup(group(i));
        m_settings.writeEntry(QString::fromLatin1(WidthKey), shown ? header()->sectionSize(i) : 0);
        m_settings.writeEntry(QString::fromLatin1(VisibleKey), shown ? 1 : 0);
        m_settings.writeEntry(QString::fromLatin1(IndexKey), header()->visualIndex(i));
    }
    m_settings.setGroup(QString());
    m_settings.sync();
}

void GenericListView::addPacket(const BinPacket* packet)
{
    m_model->addPacket(packet, m_maxRows);
}

void GenericListView::reportTraceError(const char* where, const char* what)
{
    qDebug("%s: %s", where, what);
    if (m_traceErrorSent)
        return;
    m_traceErrorSent = true;
    emit traceError(QString::fromLocal8Bit(what));
}
