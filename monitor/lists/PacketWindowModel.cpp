/*
 * Holds a window of decoded packet rows and hands them to the view as a flat, read-only table.
 * Packets come in through a fetch callback or addPacket(), are turned into rows by makeRow(), and
 * are then only read by data(). The window methods decode the new rows before they announce a
 * change, so an exception from fetch leaves the model untouched. Row numbers must ascend for
 * rowOf() to work, which the shift methods leave to their caller.
 */
#include "PacketWindowModel.h"

#include "RgbMap.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>

namespace {
const QColor Red(255, 0, 0);

// The map holds 24-bit colours while QRgb keeps alpha in its top byte, so 0x102030 becomes the
// opaque 0xFF102030.
QColor rgb(unsigned value)
{
    return QColor(static_cast<QRgb>(0xFF000000u | value));
}

// The texts of a record the front end gave none for: date, time and link from the
// record itself, "-" in the other columns.
QStringList fallbackTexts(const BinPacket& packet, int columns)
{
    const QDateTime when = QDateTime::fromSecsSinceEpoch(packet.seconds());
    QStringList texts;
    // Microseconds are padded to six digits so that they read as a fraction: 1500 gives ".001500".
    texts << when.date().toString(Qt::TextDate)
          << when.time().toString(Qt::TextDate) + QLatin1Char('.')
            + QStringLiteral("%1").arg(packet.microseconds(), 6, 10, QLatin1Char('0'))
          << QString::number(packet.hdlc());
    while (texts.size() < columns)
        texts << QStringLiteral("-");
    return texts;
}
} // namespace

PacketWindowModel::PacketWindowModel(const QStringList& titles, MDecoder* decoder, const RgbMap* rgbMap,
                                     QObject* parent)
    : QAbstractTableModel(parent)
    , m_titles(titles)
    , m_decoder(decoder)
    , m_rgbMap(rgbMap)
{
}

int PacketWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PacketWindowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_titles.size());
}

QVariant PacketWindowModel::data(const QModelIndex& index, int role) const
{
    // Rejects foreign, out-of-range and nested indexes, so the unchecked access to m_rows below
    // stays within bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const Row& r = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // value() gives an empty string when the decoder returned fewer texts than there are
        // columns.
        return r.texts.value(index.column());
    case NumberRole:
        return r.number;
    case MarkedRole:
        return m_rgbMap && r.marked;
    case HighlightRole:
        return static_cast<qulonglong>(r.highlight);
    case Qt::ForegroundRole:
        if (!m_rgbMap)
            return QVariant();
        // The error mark outranks the highlight: a marked row is red on the default background,
        // whatever its highlight value. A highlight without a map entry falls through to the
        // view's own colours.
        if (r.marked)
            return Red;
        if (r.highlight != 0) {
            if (const auto pair = m_rgbMap->entry(r.highlight))
                return rgb(pair->fg);
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (m_rgbMap && !r.marked && r.highlight != 0) {
            if (const auto pair = m_rgbMap->entry(r.highlight))
                return rgb(pair->bg);
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant PacketWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_titles.size())
        return QVariant();
    return m_titles[section];
}

Qt::ItemFlags PacketWindowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return m_rgbMap ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

// Only a null packet without texts gets no row; a real packet without texts gets the fallback
// texts and is marked as an error. The count goes up in either case, since the decoder was asked.
bool PacketWindowModel::makeRow(const BinPacket* packet, int number, Row& out)
{
    ++m_decodeCount;
    const QStringList& texts = m_decoder->shortDecode(packet);
    if (texts.isEmpty()) {
        if (!packet) {
            qDebug("redrawAll: >>> empty item decoded");
            return false;
        }
        out.texts = fallbackTexts(*packet, static_cast<int>(m_titles.size()));
        out.marked = true;
        out.highlight = 0;
    } else {
        out.texts = texts;
        // The decoder's error and highlight describe its latest shortDecode() call, so they must
        // be copied before the next packet is decoded.
        out.marked = m_decoder->error;
        out.highlight = m_decoder->highlight;
    }
    out.number = number;
    return true;
}

// Each fetched packet is decoded before the next fetch, so its pointer need not outlive that.
// Skipped packets leave gaps: 10 to 14 without 12 gives rows 10, 11, 13, 14.
std::deque<PacketWindowModel::Row> PacketWindowModel::build(unsigned first, unsigned count, const Fetch& fetch)
{
    std::deque<Row> rows;
    for (unsigned i = 0; i < count; ++i) {
        Row r;
        if (makeRow(fetch(first + i), static_cast<int>(first + i), r))
            rows.push_back(std::move(r));
    }
    return rows;
}

void PacketWindowModel::resetTo(unsigned first, unsigned count, const Fetch& fetch)
{
    std::deque<Row> rows = build(first, count, fetch);
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// With rows 0 to 499, shiftDown(500, 3) removes 0 to 2 and appends 500 to 502. The caller must
// pass the number that follows the last row, or the order breaks. The full n rows are dropped even
// if fewer are built, so the window can shrink.
void PacketWindowModel::shiftDown(unsigned after, unsigned n, const Fetch& fetch)
{
    std::deque<Row> rows = build(after, n, fetch);
    const int drop = std::min<int>(static_cast<int>(n), static_cast<int>(m_rows.size()));
    // The begin calls take an inclusive last row, so an empty range must not be announced.
    if (drop > 0) {
        beginRemoveRows(QModelIndex(), 0, drop - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + drop);
        endRemoveRows();
    }
    if (!rows.empty()) {
        const int at = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), at, at + static_cast<int>(rows.size()) - 1);
        for (Row& r : rows)
            m_rows.push_back(std::move(r));
        endInsertRows();
    }
}

// The mirror of shiftDown(): shiftUp(100, 3) fetches 97 to 99. n must not exceed before, because
// the unsigned subtraction would wrap.
void PacketWindowModel::shiftUp(unsigned before, unsigned n, const Fetch& fetch)
{
    std::deque<Row> rows = build(before - n, n, fetch);
    const int size = static_cast<int>(m_rows.size());
    const int drop = std::min<int>(static_cast<int>(n), size);
    if (drop > 0) {
        beginRemoveRows(QModelIndex(), size - drop, size - 1);
        m_rows.erase(m_rows.end() - drop, m_rows.end());
        endRemoveRows();
    }
    if (!rows.empty()) {
        beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
        m_rows.insert(m_rows.begin(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        endInsertRows();
    }
}

void PacketWindowModel::addPacket(const BinPacket* packet, int maxRows)
{
    Row r;
    // Decoding comes first so that a packet without a row does not push out the oldest one. Rows
    // added here have number -1, so they cannot be found by packet number.
    if (!makeRow(packet, -1, r))
        return;
    if (static_cast<int>(m_rows.size()) >= maxRows && !m_rows.empty()) {
        beginRemoveRows(QModelIndex(), 0, 0);
        m_rows.pop_front();
        endRemoveRows();
    }
    const int at = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), at, at);
    m_rows.push_back(std::move(r));
    endInsertRows();
}

int PacketWindowModel::rowOf(int number) const
{
    // lower_bound finds the first number not below the wanted one, which may be a later packet
    // when the wanted one has no row. In rows 10, 11, 13, 14, looking for 12 stops at 13 and gives
    // -1, while 13 gives row 2.
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), number,
                                     [](const Row& r, int n) { return r.number < n; });
    if (it == m_rows.end() || it->number != number)
        return -1;
    return static_cast<int>(it - m_rows.begin());
}

int PacketWindowModel::numberAt(int r) const
{
    return r >= 0 && r < static_cast<int>(m_rows.size()) ? m_rows[static_cast<std::size_t>(r)].number : -1;
}
