#include "logtablemodel.h"

#include "LogFile.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// A cell stays one line: line breaks show as a mark, TABs as blanks.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\n'), QChar(0x21B5));
    text.replace(QLatin1Char('\r'), QChar(0x21B5));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

LogTableModel::LogTableModel(LogFile* log, QObject* parent)
    : QAbstractTableModel(parent)
    , m_log(log)
{
}

int LogTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(MinRows, m_lines);
}

int LogTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const LogTableModel::Row& LogTableModel::row(int i) const
{
    const auto found = m_rows.constFind(i);
    if (found != m_rows.cend())
        return *found;
    if (m_order.size() < size_t(CachedRows)) {
        m_order.push_back(i);
    } else {
        m_rows.remove(m_order[m_next]);
        m_order[m_next] = i;
        m_next = (m_next + 1) % m_order.size();
    }
    Row r;
    m_log->jumpToLine(i);
    r.time = m_log->getTime(i);
    r.message = oneLine(m_log->getMessage(i));
    r.module = oneLine(m_log->getNameModule(i));
    r.type = oneLine(m_log->getType(i));
    return *m_rows.insert(i, std::move(r));
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole)
        return QVariant();
    if (index.row() >= m_lines || index.column() == NumberColumn)
        return QString();
    const Row& r = row(index.row());
    switch (index.column()) {
    case TimeColumn: return r.time;
    case ModuleColumn: return r.module;
    case MessageColumn: return r.message;
    case TypeColumn: return r.type;
    default: return QVariant();
    }
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section);
    switch (section) {
    case NumberColumn: return QCoreApplication::translate("mainFormViewer", "Number log item");
    case TimeColumn: return QCoreApplication::translate("mainFormViewer", "Date and Time");
    case ModuleColumn: return QCoreApplication::translate("mainFormViewer", "Name Module");
    case MessageColumn: return QCoreApplication::translate("mainFormViewer", "Message text");
    case TypeColumn: return QCoreApplication::translate("mainFormViewer", "Type");
    default: return QVariant();
    }
}

void LogTableModel::grow(int lines)
{
    if (lines <= m_lines)
        return;
    const int before = m_lines;
    const int oldRows = rowCount();
    const int newRows = std::max(MinRows, lines);
    if (newRows > oldRows) {
        beginInsertRows(QModelIndex(), oldRows, newRows - 1);
        m_lines = lines;
        endInsertRows();
    } else {
        m_lines = lines;
    }
    // The empty first rows that now hold lines.
    const int filledEnd = std::min(lines, oldRows);
    if (before < filledEnd)
        emit dataChanged(index(before, 0), index(filledEnd - 1, ColumnCount - 1), {Qt::DisplayRole});
}

void LogTableModel::rebuild(int lines)
{
    beginResetModel();
    m_lines = std::max(0, lines);
    m_rows.clear();
    m_order.clear();
    m_next = 0;
    endResetModel();
}

void LogTableModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
