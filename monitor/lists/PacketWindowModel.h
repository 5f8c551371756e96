#pragma once
// The rows of the packet window: packets top..top+shown-1 of a trace (at most 500),
// or the newest packets of a followed trace. Each row keeps the packet number, copies
// of its texts, its error mark and its highlight value. Rows are decoded when they
// enter the window, never in data().

#include "MDecoder.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <deque>
#include <functional>

class RgbMap;

class PacketWindowModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Extra roles the views read.
    enum Role { NumberRole = Qt::UserRole + 1, MarkedRole, HighlightRole };

    struct Row {
        int number = -1;
        QStringList texts;
        bool marked = false;
        unsigned long highlight = 0;
    };

    // The packet of a number, or null. May throw velmo::exception.
    using Fetch = std::function<const BinPacket*(unsigned)>;

    // rgbMap null: plain rows without colours, marks or selection (gather mode).
    PacketWindowModel(const QStringList& titles, MDecoder* decoder, const RgbMap* rgbMap, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // One model reset holding packets first..first+count-1; packets without texts
    // get no row. The rows stay as they were when fetch throws.
    void resetTo(unsigned first, unsigned count, const Fetch& fetch);
    // Drops n rows at the top and appends packets after..after+n-1 at the bottom.
    void shiftDown(unsigned after, unsigned n, const Fetch& fetch);
    // Drops n rows at the bottom and prepends packets before-n..before-1 at the top.
    void shiftUp(unsigned before, unsigned n, const Fetch& fetch);
    // Gather mode: appends a row, dropping the oldest one beyond maxRows.
    void addPacket(const BinPacket* packet, int maxRows);

    // The row holding a packet number, or -1.
    int rowOf(int number) const;
    const Row& row(int r) const { return m_rows[static_cast<std::size_t>(r)]; }
    int numberAt(int r) const;

    // shortDecode calls made so far.
    quint64 decodeCount() const { return m_decodeCount; }

private:
    // The row of packet k; false when it gets none.
    bool makeRow(const BinPacket* packet, int number, Row& out);
    std::deque<Row> build(unsigned first, unsigned count, const Fetch& fetch);

    QStringList m_titles;
    MDecoder* m_decoder;
    const RgbMap* m_rgbMap;
    std::deque<Row> m_rows;
    quint64 m_decodeCount = 0;
};
