#pragma once
// The log as a table model: rows are read from the LogFile when the view asks for
// them, and only a bounded number of decoded rows is kept.

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <vector>

class LogFile;

class LogTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NumberColumn, TimeColumn, ModuleColumn, MessageColumn, TypeColumn, ColumnCount };
    static constexpr int MinRows = 3;
    static constexpr int CachedRows = 1024;

    explicit LogTableModel(LogFile* log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The number of log lines the rows show.
    int lines() const { return m_lines; }
    // More lines: new rows are inserted, the empty first rows that fill change.
    void grow(int lines);
    // Everything from line 0 again, over a log that is no longer the one shown.
    void rebuild(int lines);
    void retranslate();

private:
    struct Row {
        QString time;
        QString module;
        QString message;
        QString type;
    };
    const Row& row(int i) const;

    LogFile* m_log;
    int m_lines = 0;
    mutable QHash<int, Row> m_rows;
    mutable std::vector<int> m_order; // ring of cached row numbers, oldest at m_next
    mutable size_t m_next = 0;
};
