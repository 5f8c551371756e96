#include "TraceReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tg {

namespace {

std::string badRecord(std::uint32_t off)
{
    return "Integrity error: bad record at offset " + std::to_string(off);
}

} // namespace

TraceFile::~TraceFile()
{
    if (m_map)
        ::munmap(m_map, m_length);
}

bool TraceFile::open(const std::string& path, std::string* error)
{
    m_path = path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = "cannot open " + path + ": not a regular file";
        ::close(fd);
        return false;
    }
    if (st.st_size < off_t(kHeaderSize)) {
        *error = path + ": file shorter than the 260-byte header";
        ::close(fd);
        return false;
    }
    m_length = std::size_t(st.st_size);
    m_map = ::mmap(nullptr, m_length, PROT_READ, MAP_SHARED, fd, 0);
    const int mapErrno = errno;
    ::close(fd);
    if (m_map == MAP_FAILED) {
        m_map = nullptr;
        *error = "cannot map " + path + ": " + std::strerror(mapErrno);
        return false;
    }
    m_bytes = static_cast<const std::uint8_t*>(m_map);
    return true;
}

bool TraceFile::validateHeader(std::string* error) const
{
    if (std::memcmp(m_bytes + kOffSignature, "wz4k", 4) != 0)
        *error = "CBInfo signature mismatch";
    else if (maxPacketSize() != kMaxPacketSize)
        *error = "max_packet_size " + std::to_string(maxPacketSize()) + " is not 300";
    else if (size() < kLinearSlack)
        *error = "data area size " + std::to_string(size()) + " is below 299";
    else if (m_length - kHeaderSize < size())
        *error = "data area size " + std::to_string(size()) + " exceeds the file ("
            + std::to_string(m_length - kHeaderSize) + " bytes after the header)";
    else if (head() >= size())
        *error = "head " + std::to_string(head()) + " is not below size " + std::to_string(size());
    else if (tail() >= size())
        *error = "tail " + std::to_string(tail()) + " is not below size " + std::to_string(size());
    else
        return true;
    *error = m_path + ": " + *error;
    return false;
}

bool TraceFile::walk(std::vector<std::uint32_t>* offsets, std::string* error) const
{
    offsets->clear();
    const std::uint32_t sz = size();
    const std::uint32_t hd = head();
    if (full() != 1 && hd == tail())
        return true;
    // From tail the chain may wrap to 0 only when tail is not below head.
    bool mayWrap = tail() >= hd;
    std::uint32_t pos = tail();
    for (;;) {
        if (sz - pos < kRecordHeaderSize) {
            *error = m_path + ": " + badRecord(pos);
            return false;
        }
        const std::uint8_t* rec = dataArea() + pos;
        const std::uint32_t body = readU16le(rec + kRecBodySize);
        const std::uint32_t len = kRecordHeaderSize + body;
        const bool beforeHead = pos < hd;
        if (len > kMaxPacketSize || len > sz - pos || (beforeHead && pos + len > hd)) {
            *error = m_path + ": " + badRecord(pos);
            return false;
        }
        offsets->push_back(pos);
        const std::uint32_t next = wrapStep(pos, len, sz);
        if (next == hd)
            return true;
        if (next == 0) {
            if (!mayWrap) {
                *error = m_path + ": record chain misses head " + std::to_string(hd)
                    + " after offset " + std::to_string(pos);
                return false;
            }
            mayWrap = false;
        } else if (beforeHead && next > hd) {
            *error = m_path + ": " + badRecord(next);
            return false;
        }
        pos = next;
    }
}

} // namespace tg
