#include "Bulk.h"

#include "TraceFormat.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tg {

namespace {

constexpr std::uint32_t kBulkStart = 1700000000;
constexpr std::size_t kWriteChunk = 4u << 20;

std::uint64_t mix(std::uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

// Body size of record i: uniform around avg, at least 2, at most 288.
class Sizes {
public:
    explicit Sizes(std::uint32_t avg)
    {
        m_low = avg > 2 + avg / 2 ? avg - avg / 2 : 2;
        std::uint32_t high = avg + avg / 2;
        if (high > kMaxBody)
            high = kMaxBody;
        if (high < m_low)
            high = m_low;
        m_span = high - m_low + 1;
    }
    std::uint32_t body(std::uint64_t i) const { return m_low + std::uint32_t(mix(i) % m_span); }
    std::uint32_t record(std::uint64_t i) const { return kRecordHeaderSize + body(i); }

private:
    std::uint32_t m_low = 2;
    std::uint32_t m_span = 1;
};

class Writer {
public:
    explicit Writer(int fd) : m_fd(fd) { m_buf.reserve(kWriteChunk); }
    bool put(const std::uint8_t* p, std::size_t n)
    {
        if (m_buf.size() + n > kWriteChunk && !flush())
            return false;
        m_buf.insert(m_buf.end(), p, p + n);
        return true;
    }
    bool zeros(std::uint64_t n)
    {
        static const std::uint8_t z[4096] = {};
        while (n > 0) {
            const std::size_t k = n < sizeof z ? std::size_t(n) : sizeof z;
            if (!put(z, k))
                return false;
            n -= k;
        }
        return true;
    }
    bool flush()
    {
        std::size_t done = 0;
        while (done < m_buf.size()) {
            const ssize_t n = ::write(m_fd, m_buf.data() + done, m_buf.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += std::size_t(n);
        }
        m_buf.clear();
        return true;
    }

private:
    int m_fd;
    Bytes m_buf;
};

void recordBytes(std::uint64_t i, std::uint32_t body, std::uint8_t* out)
{
    writeRecordHeader(out, kBulkStart + std::uint32_t(i / 1000), std::uint32_t(i % 1000) * 1000,
                      std::uint8_t(i % 4), std::uint16_t(body));
    const std::uint64_t seed = mix(i ^ 0x5a5a);
    for (std::uint32_t k = 0; k < body; ++k)
        out[kRecordHeaderSize + k] = std::uint8_t(seed >> (8 * (k % 8))) ^ std::uint8_t(k);
}

// The ring after pushing count records with overwrite: which records survive and where.
struct Layout {
    std::uint32_t size = 0;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    bool full = false;
    std::uint64_t first = 0; // oldest surviving record
    std::uint64_t count = 0; // records pushed
};

// Both head and tail follow the same placement chain, so the tail is replayed from
// record 0 instead of remembering every offset.
Layout simulate(const Sizes& sizes, std::uint32_t size, std::uint64_t count)
{
    Layout l;
    l.size = size;
    l.count = count;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t len = sizes.record(i);
        auto freeSpace = [&] {
            if (l.full)
                return 0u;
            return l.head < l.tail ? l.tail - l.head : size - l.head + l.tail;
        };
        while (freeSpace() < len) {
            l.tail = wrapStep(l.tail, sizes.record(l.first), size);
            ++l.first;
            l.full = false;
        }
        l.head = wrapStep(l.head, len, size);
        if (l.head == l.tail)
            l.full = true;
    }
    return l;
}

bool writeLayout(int fd, const Sizes& sizes, const Layout& l)
{
    Writer w(fd);
    Bytes header = linearHeader(l.size, l.full);
    writeU32le(&header[kOffHead], l.head);
    writeU32le(&header[kOffTail], l.tail);
    header[kOffOverwrite] = 1;
    if (!w.put(header.data(), header.size()))
        return false;
    // Survivors from the tail up to the wrap point lie at the file's end; the newer
    // ones after the wrap start at offset 0.
    std::uint64_t split = l.count;
    std::uint32_t pos = l.tail;
    for (std::uint64_t i = l.first; i + 1 < l.count; ++i) {
        pos = wrapStep(pos, sizes.record(i), l.size);
        if (pos == 0) {
            split = i + 1;
            break;
        }
    }
    std::uint8_t rec[kMaxPacketSize];
    std::uint64_t at = 0;
    auto emit = [&](std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t i = from; i < to; ++i) {
            const std::uint32_t body = sizes.body(i);
            recordBytes(i, body, rec);
            if (!w.put(rec, kRecordHeaderSize + body))
                return false;
            at += kRecordHeaderSize + body;
        }
        return true;
    };
    if (split < l.count && !emit(split, l.count))
        return false;
    if (!w.zeros(l.tail - at))
        return false;
    at = l.tail;
    if (!emit(l.first, split))
        return false;
    return w.zeros(l.size - at) && w.flush();
}

} // namespace

bool writeBulk(const std::string& path, const BulkOptions& opt, std::string* error)
{
    const Sizes sizes(opt.avgBody);
    std::uint64_t count = 0;
    std::uint64_t size = 0;
    if (opt.records > 0) {
        for (std::uint64_t i = 0; i < opt.records; ++i)
            size += sizes.record(i);
        size += kMaxPacketSize;
        count = opt.records;
    } else {
        size = opt.bytes - kHeaderSize;
        std::uint64_t used = kMaxPacketSize;
        while (used + sizes.record(count) <= size)
            used += sizes.record(count++);
    }
    if (size > 0xffffffffull) {
        *error = "trace too large: the data area must fit 32 bits";
        return false;
    }
    // A wrapped ring has taken a third more than it holds, so its oldest records are gone.
    if (opt.wrap)
        count += count / 3 + 1;
    const Layout layout = simulate(sizes, std::uint32_t(size), count);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool ok = writeLayout(fd, sizes, layout);
    const int writeErrno = errno;
    if (::close(fd) != 0 || !ok) {
        *error = "cannot write " + path + ": " + std::strerror(ok ? errno : writeErrno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

} // namespace tg
