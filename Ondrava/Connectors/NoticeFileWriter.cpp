/*
 * Hands a file's newest contents to a worker thread through one waiting slot. Callers fill the
 * slot under the mutex and wake the worker, which empties it, writes with the lock released and
 * reports the result by signal. Flushing waits until the slot is empty and the worker is idle;
 * destruction sets a stop flag and joins.
 */
#include "NoticeFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <utility>

NoticeFileWriter::NoticeFileWriter(QString path, WriteFunction write, QObject *parent)
    : QObject(parent), m_path(std::move(path)), m_write(write ? std::move(write) : WriteFunction(&saveFile))
{
    // Started last: run() uses the mutex, conditions and flags at once, so they must exist
    // already.
    m_thread = std::thread([this] { run(); });
}

NoticeFileWriter::~NoticeFileWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join(); // the thread writes what is still waiting before it ends
}

quint64 NoticeFileWriter::write(QByteArray bytes)
{
    quint64 number = 0;
    {
        const std::lock_guard lock(m_mutex);
        m_waiting = std::move(bytes);
        number = ++m_queued;
    }
    m_wake.notify_all();
    return number;
}

void NoticeFileWriter::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_waiting && !m_busy; });
}

bool NoticeFileWriter::lastSucceeded() const
{
    const std::lock_guard lock(m_mutex);
    return m_ok;
}

bool NoticeFileWriter::saveFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

void NoticeFileWriter::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_waiting || m_stop; });
        if (!m_waiting)
            return; // stopping with nothing left
        QByteArray bytes = std::move(*m_waiting);
        m_waiting.reset();
        // Read under the same lock that emptied the slot, so it belongs to these bytes. If writes
        // 2 and 3 arrive during write 1, the next result carries 3.
        const quint64 number = m_queued;
        m_busy = true;
        lock.unlock();
        const bool ok = m_write(m_path, bytes);
        // Queued to the owner's thread, which is never this one.
        emit finished(number, ok);
        lock.lock();
        m_busy = false;
        m_ok = ok;
        if (!m_waiting)
            m_idle.notify_all();
    }
}
