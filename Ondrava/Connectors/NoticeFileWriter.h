#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes one file's newest contents on a thread of its own, so that the caller never waits for
// the disk (a safe write syncs it, which takes long on a busy machine). Contents handed over
// while a write is under way replace those still waiting: the newest state wins and a burst of
// changes costs a few writes. The result of each write comes back on the owner's thread; the
// destructor writes what is still waiting before it returns, so nothing is lost on exit.
class NoticeFileWriter : public QObject
{
    Q_OBJECT
public:
    // Writes `bytes` to `path` in full or not at all; true on success.
    using WriteFunction = std::function<bool(const QString &path, const QByteArray &bytes)>;

    explicit NoticeFileWriter(QString path, WriteFunction write = {}, QObject *parent = nullptr);
    ~NoticeFileWriter() override;

    // Queues the contents and returns their number; numbers grow with every call.
    quint64 write(QByteArray bytes);
    // Waits until everything queued is on disk (or failed).
    void flush();
    // Whether the newest finished write succeeded (true before any).
    bool lastSucceeded() const;

    static bool saveFile(const QString &path, const QByteArray &bytes);

signals:
    // Delivered on the owner's thread; `number` covers every earlier number as well.
    void finished(quint64 number, bool ok);

private:
    void run();

    const QString m_path;
    const WriteFunction m_write;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<QByteArray> m_waiting;
    quint64 m_queued = 0;
    bool m_ok = true;
    bool m_busy = false;
    bool m_stop = false;
    std::thread m_thread;
};
