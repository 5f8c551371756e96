#include "writeTrace.h"

#include "CBData.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::uint64_t SlackSize = CyclicBufferBase::MinSize; // 299 zero bytes end the image
constexpr std::size_t WriteBufferSize = std::size_t(1) << 20;
constexpr qint64 ServeInterval = 30; // ms
constexpr unsigned ClockCheckEvery = 64;
// Up to this many selected records are kept by the first walk, so that the
// second copies them without placing a cursor on each again.
constexpr std::size_t KeepLimit = std::size_t(1) << 20;

// Calls serveEvents at most every ServeInterval ms, the first time at the first check.
class EventPacer {
public:
    explicit EventPacer(const std::function<void()>& serve)
        : m_serve(serve)
        , m_enabled(static_cast<bool>(serve))
    {
    }
    void tick()
    {
        if (!m_enabled || ++m_ticks % ClockCheckEvery != 0)
            return;
        if (m_clock.isValid() && m_clock.elapsed() < ServeInterval)
            return;
        m_clock.start();
        m_serve();
    }

private:
    const std::function<void()>& m_serve;
    const bool m_enabled;
    QElapsedTimer m_clock;
    unsigned m_ticks = 0;
};

// Visits the packets to be written, oldest first, through a cursor of its own:
// every packet when the selection is empty, else the selected numbers in order.
template <class Visit>
void walk(const CBData& data, const std::vector<unsigned>& selection, Visit visit)
{
    if (selection.empty()) {
        CBData::Cursor cursor = data.cursorAt(0);
        for (const BinPacket* p = cursor.current(); p; p = cursor.next() ? cursor.current() : nullptr)
            visit(p);
        return;
    }
    CBData::Cursor cursor = data.cursorAt(selection.front());
    for (std::size_t i = 0; i < selection.size(); ++i) {
        const bool on = i == 0 ? cursor.current() != nullptr
            : selection[i] == selection[i - 1] + 1 ? cursor.next()
                                                   : cursor.seek(selection[i]);
        if (!on)
            return; // sorted: every later number is beyond the last packet too
        visit(cursor.current());
    }
}

// Collects the output in 1 MiB blocks and checks every write.
class BlockWriter {
public:
    explicit BlockWriter(QSaveFile& file)
        : m_file(file)
        , m_block(new char[WriteBufferSize])
    {
    }
    // Fills the block and writes it out whenever it is full.
    bool append(const void* bytes, std::size_t length)
    {
        const char* from = static_cast<const char*>(bytes);
        while (length > 0) {
            if (m_used == WriteBufferSize && !flush())
                return false;
            const std::size_t n = std::min(length, WriteBufferSize - m_used);
            std::memcpy(m_block.get() + m_used, from, n);
            m_used += n;
            from += n;
            length -= n;
        }
        return true;
    }
    bool flush()
    {
        if (m_used == 0)
            return true;
        const qint64 n = m_file.write(m_block.get(), static_cast<qint64>(m_used));
        const bool ok = n == static_cast<qint64>(m_used);
        m_used = 0;
        return ok;
    }

private:
    QSaveFile& m_file;
    std::unique_ptr<char[]> m_block;
    std::size_t m_used = 0;
};

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool writeTrace(CBData& data, const QString& fileName, const QList<int>& selection,
                const std::function<void()>& serveEvents, QString* error)
{
    CBInfo header;
    header.makeImage();
    if (fileName.isNull())
        return failWith(error, QStringLiteral("no file name given"));

    std::vector<unsigned> numbers;
    numbers.reserve(static_cast<std::size_t>(selection.size()));
    for (int n : selection) {
        if (n >= 0)
            numbers.push_back(static_cast<unsigned>(n));
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (!selection.isEmpty() && numbers.empty())
        numbers.push_back(UINT32_MAX); // only negative numbers: select nothing

    EventPacer pacer(serveEvents);
    std::uint64_t total = SlackSize;
    unsigned packets = 0;
    // The records from tail on stay where they are while tail and size do: a push
    // only fills free space, and it moves tail before it overwrites a record.
    const CBData::Buffer::View before = data.buffer().view();
    const auto recordsStayed = [&]() {
        const CBData::Buffer::View now = data.buffer().view();
        return now.tail == before.tail && now.size == before.size;
    };
    // Each kept record with the length its walk checked, which the copy then uses.
    struct Kept {
        const unsigned char* bytes;
        std::size_t length;
    };
    std::vector<Kept> kept;
    const bool keep = !numbers.empty() && numbers.size() <= KeepLimit;
    if (keep)
        kept.reserve(numbers.size());
    try {
        walk(data, numbers, [&](const BinPacket* p) {
            total += p->record_size();
            ++packets;
            if (keep)
                kept.push_back({p->header, p->record_size()});
            pacer.tick();
        });
    } catch (const std::exception& e) {
        qDebug("cannot calc buffer size: %s", e.what());
        return failWith(error, QStringLiteral("cannot calc buffer size: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (total > UINT32_MAX)
        return failWith(error, QStringLiteral("trace too large to save"));

    header.setSize(static_cast<std::uint32_t>(total));
    header.setHead(0);
    header.setTail(0);
    header.setFull(packets > 0 ? 1 : 0);

    const bool existed = QFileInfo::exists(fileName);
    QSaveFile file(fileName);
    // Unbuffered: a short write (file-size limit, full disk) then fails in write(),
    // where the buffered device would drop the rest and still commit.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qDebug("unable to create file %s", qPrintable(fileName));
        return failWith(error, QStringLiteral("unable to create file %1: %2").arg(fileName, file.errorString()));
    }
    if (!existed && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return failWith(error, QStringLiteral("cannot set the mode of %1: %2").arg(fileName, file.errorString()));
    }
    const auto writeFailed = [&]() {
        const QString reason = file.errorString();
        file.cancelWriting();
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(fileName, reason));
    };

    BlockWriter out(file);
    if (!out.append(header.bytes(), CBInfo::Size))
        return writeFailed();

    std::uint64_t written = SlackSize;
    unsigned writtenPackets = 0;
    bool ok = true;
    // Records that follow one another in the ring are copied as one run, up to the
    // block's size, so that events are still served while a long run is written.
    const unsigned char* run = nullptr;
    std::size_t runLength = 0;
    const auto copy = [&](const unsigned char* bytes, std::size_t length) {
        if (bytes == run + runLength && runLength < WriteBufferSize) {
            runLength += length;
        } else {
            if (ok && runLength > 0)
                ok = out.append(run, runLength);
            run = bytes;
            runLength = length;
        }
        written += length;
        ++writtenPackets;
        pacer.tick();
    };
    bool stayed = true;
    try {
        if (keep && recordsStayed()) {
            for (const Kept& k : kept)
                copy(k.bytes, k.length);
            // The copies are good only when no record was given up meanwhile.
            stayed = recordsStayed();
        } else {
            // The body follows the 12 header bytes, so one copy takes both.
            walk(data, numbers,
                 [&](const BinPacket* p) { copy(p->header, BinPacket::HeaderSize + p->data_length()); });
        }
        if (ok && runLength > 0)
            ok = out.append(run, runLength);
    } catch (const std::exception& e) {
        qDebug("writeTrace: %s", e.what());
        file.cancelWriting();
        return failWith(error, QStringLiteral("writeTrace: %1").arg(QString::fromLocal8Bit(e.what())));
    }
    if (!ok)
        return writeFailed();
    qDebug("%d packets written", static_cast<int>(writtenPackets));
    if (!stayed || written != total || writtenPackets != packets) {
        file.cancelWriting();
        return failWith(error, QStringLiteral("trace changed while saving"));
    }

    static const char zeros[SlackSize] = {};
    if (!out.append(zeros, sizeof zeros) || !out.flush())
        return writeFailed();
    if (!file.commit()) {
        qDebug("close error");
        return failWith(error, QStringLiteral("cannot write %1: %2").arg(fileName, file.errorString()));
    }
    qDebug("Write complete");
    return true;
}
