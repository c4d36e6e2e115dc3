#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class DataStore;

// Read-only connections to one store file for the reads off the GUI thread, kept open between
// them: a connection opened cold for every read parsed the schema and read its pages again.
// Each is lent to one job at a time and goes back when the job ends, its reads ended and its
// records let go of, so a job reads the file as it is when the job runs. A few are kept; the
// others close as they come back, and every one closes once the pool is closed.
class ReaderPool : public std::enable_shared_from_this<ReaderPool>
{
public:
    // A reader lent to the calling thread; it goes back to the pool with the lease.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept = default;
        Lease &operator=(Lease &&other) noexcept;
        ~Lease();
        // False when no reader could be opened.
        explicit operator bool() const { return bool(m_reader); }
        DataStore &operator*() const { return *m_reader; }
        DataStore *operator->() const { return m_reader.get(); }

    private:
        friend class ReaderPool;
        Lease(std::shared_ptr<ReaderPool> pool, std::unique_ptr<DataStore> reader);
        void giveBack();
        std::shared_ptr<ReaderPool> m_pool;
        std::unique_ptr<DataStore> m_reader;
    };

    // How many idle readers are kept at most: the reads off the GUI thread seldom overlap.
    static constexpr int kept = 2;

    static std::shared_ptr<ReaderPool> over(const QString &path);
    ~ReaderPool();

    // An idle reader, or one opened now; an empty lease when the file cannot be opened.
    Lease lend();
    // Closes the idle readers now and the lent ones as they come back; later leases are of
    // readers opened for that job alone. Called before the main connection closes, so that
    // the file's log goes with it.
    void close();
    // Idle readers kept now.
    int idle() const;

private:
    explicit ReaderPool(QString path);
    void take(std::unique_ptr<DataStore> reader);

    const QString m_path;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<DataStore>> m_idle;
    bool m_closed = false;
};
