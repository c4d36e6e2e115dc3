#pragma once

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <atomic>
#include <memory>

// A bound on bytes that many hold at once (the listener's buffers, the spooled bodies): each
// takes its share before it holds them and gives it back when it lets go. Safe from any thread.
class ByteBudget
{
public:
    explicit ByteBudget(qint64 limit)
        : m_limit(limit)
    {
    }

    // Takes `bytes`; false, with nothing taken, when they do not fit.
    bool take(qint64 bytes)
    {
        if (bytes <= 0)
            return true;
        qint64 used = m_used.load(std::memory_order_relaxed);
        do {
            if (used + bytes > m_limit)
                return false;
        } while (!m_used.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
        qint64 peak = m_peak.load(std::memory_order_relaxed);
        while (used + bytes > peak && !m_peak.compare_exchange_weak(peak, used + bytes, std::memory_order_relaxed)) {
        }
        return true;
    }
    void give(qint64 bytes)
    {
        if (bytes > 0)
            m_used.fetch_sub(bytes, std::memory_order_relaxed);
    }
    qint64 used() const { return m_used.load(std::memory_order_relaxed); }
    // The most used since the last call, which starts the count again from now.
    qint64 takePeak() { return std::max(m_peak.exchange(used(), std::memory_order_relaxed), used()); }
    qint64 limit() const { return m_limit; }

private:
    const qint64 m_limit;
    std::atomic<qint64> m_used{0};
    std::atomic<qint64> m_peak{0};
};

// A share of a budget, given back when it goes.
class ByteShare
{
public:
    ByteShare(std::shared_ptr<ByteBudget> budget, qint64 bytes)
        : m_budget(std::move(budget))
        , m_bytes(bytes)
    {
    }
    ~ByteShare()
    {
        if (m_budget)
            m_budget->give(m_bytes);
    }
    ByteShare(const ByteShare &) = delete;
    ByteShare &operator=(const ByteShare &) = delete;

private:
    std::shared_ptr<ByteBudget> m_budget;
    qint64 m_bytes;
};

// A file without a name that a large body is written to as it arrives, so that it holds no
// memory however long its sender takes; gone with its last holder.
class SpoolFile
{
public:
    // In `folder`; none, with `error` set (and `full` when the disk is), when it cannot be made.
    static std::unique_ptr<SpoolFile> create(const QString &folder, QString *error, bool *full);
    ~SpoolFile();
    SpoolFile(const SpoolFile &) = delete;
    SpoolFile &operator=(const SpoolFile &) = delete;

    // False when the bytes could not all be written (`full` when the disk is full).
    bool append(const char *data, qint64 size, bool *full);
    qint64 size() const { return m_size; }
    // Every byte written; false when they cannot be read back.
    bool readAll(QByteArray *out) const;

private:
    explicit SpoolFile(int fd)
        : m_fd(fd)
    {
    }
    int m_fd;
    qint64 m_size = 0;
};

// A request's body as its handler takes it: bytes in memory, or a spooled file. Either counts
// against its budget for as long as any copy of it is held, the writer's included.
class HttpBody
{
public:
    HttpBody() = default;
    HttpBody(QByteArray bytes, std::shared_ptr<ByteShare> share = {})
        : m_bytes(std::move(bytes))
        , m_share(std::move(share))
    {
    }
    HttpBody(std::shared_ptr<SpoolFile> file, std::shared_ptr<ByteShare> share)
        : m_file(std::move(file))
        , m_share(std::move(share))
    {
    }

    qint64 size() const { return m_file ? m_file->size() : m_bytes.size(); }
    bool isEmpty() const { return size() == 0; }
    bool inFile() const { return m_file != nullptr; }
    // The bytes, read from the file when it is one; false when that read fails.
    bool read(QByteArray *out) const;
    // The bytes held in memory (empty for a file).
    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    std::shared_ptr<SpoolFile> m_file;
    std::shared_ptr<ByteShare> m_share;
};
