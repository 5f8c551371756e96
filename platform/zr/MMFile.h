#pragma once
// A memory-mapped file. Read mode maps an existing regular file whole and shared,
// so a reader sees what a writer pushes; write mode creates or resizes the file to
// an exact size with its blocks allocated, so a full disk fails here and not later
// as SIGBUS.

#include <cstddef>

class MMFile {
public:
    enum Sharing { Private, Shared };
    static constexpr unsigned NoResize = 0;
    static constexpr int ReadOnly = 0;
    static constexpr int ReadWrite = 3;

    // Throws velmo::runtime_error "MMFile: <step> <name>: <reason>".
    MMFile(const char* name, int mode, Sharing sharing, unsigned size = NoResize);
    // Maps a descriptor that is already open; the descriptor stays the caller's.
    MMFile(int fd, int mode, Sharing sharing, unsigned size);
    MMFile(MMFile&& other) noexcept;
    MMFile& operator=(MMFile&& other) noexcept;
    MMFile(const MMFile&) = delete;
    MMFile& operator=(const MMFile&) = delete;
    ~MMFile();

    void* address() const { return m_address; }
    std::size_t length() const { return m_length; }

private:
    void map(const char* name, int mode, unsigned size, bool created);
    void release() noexcept;

    void* m_address = nullptr;
    std::size_t m_length = 0;
    int m_fd = -1;
    bool m_ownsFd = false;
};
