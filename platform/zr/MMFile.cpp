#include "MMFile.h"

#include "velmo.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

[[noreturn]] void fail(const char* step, const char* name, int err)
{
    throw velmo::runtime_error(std::string("MMFile: ") + step + " " + name + ": " + std::strerror(err));
}

} // namespace

MMFile::MMFile(const char* name, int mode, Sharing, unsigned size)
{
    if (!name)
        name = "";
    bool created = false;
    if (mode == ReadWrite) {
        struct stat st {};
        created = ::stat(name, &st) != 0;
        m_fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } else {
        // Without O_NONBLOCK a FIFO would block the open until a writer came.
        m_fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (m_fd < 0)
        fail("open", name, errno);
    m_ownsFd = true;
    try {
        map(name, mode, size, created);
    } catch (...) {
        release();
        if (created)
            ::unlink(name);
        throw;
    }
}

MMFile::MMFile(int fd, int mode, Sharing, unsigned size)
    : m_fd(fd)
{
    try {
        map("descriptor", mode, size, false);
    } catch (...) {
        release();
        throw;
    }
}

void MMFile::map(const char* name, int mode, unsigned size, bool)
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        fail("stat", name, errno);
    if (!S_ISREG(st.st_mode))
        fail("stat", name, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    int prot = PROT_READ;
    if (mode == ReadWrite) {
        if (size == NoResize)
            fail("truncate", name, EINVAL);
        if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
            fail("truncate", name, errno);
        int err = ::posix_fallocate(m_fd, 0, static_cast<off_t>(size));
        if (err != 0 && err != EOPNOTSUPP)
            fail("allocate", name, err);
        m_length = size;
        prot |= PROT_WRITE;
    } else {
        if (st.st_size <= 0)
            fail("map", name, ENODATA);
        m_length = static_cast<std::size_t>(st.st_size);
    }
    void* p = ::mmap(nullptr, m_length, prot, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED) {
        m_length = 0;
        fail("map", name, errno);
    }
    m_address = p;
}

MMFile::MMFile(MMFile&& other) noexcept
    : m_address(std::exchange(other.m_address, nullptr))
    , m_length(std::exchange(other.m_length, 0))
    , m_fd(std::exchange(other.m_fd, -1))
    , m_ownsFd(std::exchange(other.m_ownsFd, false))
{
}

MMFile& MMFile::operator=(MMFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_address = std::exchange(other.m_address, nullptr);
        m_length = std::exchange(other.m_length, 0);
        m_fd = std::exchange(other.m_fd, -1);
        m_ownsFd = std::exchange(other.m_ownsFd, false);
    }
    return *this;
}

MMFile::~MMFile()
{
    release();
}

void MMFile::release() noexcept
{
    if (m_address)
        ::munmap(m_address, m_length);
    m_address = nullptr;
    m_length = 0;
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_ownsFd = false;
}
