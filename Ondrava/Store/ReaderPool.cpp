/*
 * Lends store readers to jobs and takes them back through a move-only lease. lend() pops an idle
 * reader or opens one; the lease's destructor or a move assignment hands it to take(), which keeps
 * it or lets it close. The mutex guards the idle list and the closed flag, while opening a reader,
 * ending its reads and closing it happen outside the lock.
 */
#include "ReaderPool.h"

#include "DataStore.h"

ReaderPool::Lease::Lease(std::shared_ptr<ReaderPool> pool, std::unique_ptr<DataStore> reader)
    : m_pool(std::move(pool)), m_reader(std::move(reader))
{
}

ReaderPool::Lease &ReaderPool::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // The reader held so far goes back first; assigning over m_reader would close it instead.
        giveBack();
        m_pool = std::move(other.m_pool);
        m_reader = std::move(other.m_reader);
    }
    return *this;
}

ReaderPool::Lease::~Lease()
{
    giveBack();
}

void ReaderPool::Lease::giveBack()
{
    if (m_pool && m_reader)
        m_pool->take(std::move(m_reader));
    m_reader.reset();
    m_pool.reset();
}

std::shared_ptr<ReaderPool> ReaderPool::over(const QString &path)
{
    return std::shared_ptr<ReaderPool>(new ReaderPool(path));
}

ReaderPool::ReaderPool(QString path)
    : m_path(std::move(path))
{
}

ReaderPool::~ReaderPool() = default;

ReaderPool::Lease ReaderPool::lend()
{
    std::unique_ptr<DataStore> reader;
    // Declared outside the locked block, so the stale connections close after the mutex is
    // released.
    std::vector<std::unique_ptr<DataStore>> stale;
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            reader = std::move(m_idle.back());
            m_idle.pop_back();
        }
        // A file removed or replaced since is not read through the connections kept to it.
        if (reader && !reader->readsTheFileAtItsPath()) {
            stale.swap(m_idle);
            stale.push_back(std::move(reader));
        }
    }
    if (!reader)
        reader = DataStore::openReader(m_path);
    if (!reader)
        return {};
    return Lease(shared_from_this(), std::move(reader));
}

void ReaderPool::take(std::unique_ptr<DataStore> reader)
{
    // A reader a job left in a transaction or with changes is not handed on.
    if (!reader->endReads())
        return;
    // A reader that finds the pool closed, or two already idle, is destroyed with the parameter,
    // after the lock is gone.
    const std::lock_guard lock(m_mutex);
    if (!m_closed && m_idle.size() < size_t(kept))
        m_idle.push_back(std::move(reader));
}

void ReaderPool::close()
{
    std::vector<std::unique_ptr<DataStore>> closing;
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        closing.swap(m_idle);
    }
}

int ReaderPool::idle() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_idle.size());
}
