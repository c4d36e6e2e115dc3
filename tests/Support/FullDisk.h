#pragma once

#include <atomic>

struct sqlite3_vfs;

// A disk that fills up on demand, under SQLite: while it exists, every database opened without
// a VFS of its own goes through it, and while `full` is set each write fails as a full disk does
// (SQLITE_FULL), so what was written before stays as it was. Reads go on.
class FullDisk
{
public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    void setFull(bool full) { s_full = full; }
    bool full() const { return s_full; }
    // Writes refused since the disk was made.
    int refused() const { return s_refused; }

private:
    static std::atomic<bool> s_full;
    static std::atomic<int> s_refused;
    sqlite3_vfs *m_previous = nullptr;
};
