#include "AppDefaults.h"

#include "OwnerOnly.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStandardPaths>
#include <QThread>

#include <optional>

// The values of one file, shared by every AppDefaults open on it (as QSettings shares its
// file cache). Reads and writes are in memory; the file is written on a thread of its own,
// so that a flush (a lock file, a write, fdatasync and a rename, each slow on a busy disk)
// never holds the thread that changed a value. Changes made while a flush runs are written
// together by the next one.
class AppDefaults::File
{
public:
    explicit File(const QString &path) : m_path(path)
    {
        // It holds the device id and the account's e-mail: a file an earlier version left
        // readable to all is narrowed before it is read.
        if (QFileInfo::exists(path))
            OwnerOnly::file(path);
        QSettings settings(path, QSettings::IniFormat);
        for (const QString &key : settings.allKeys())
            m_values.insert(key, settings.value(key));
        m_thread.setObjectName(QStringLiteral("ondrava-defaults"));
        m_context.moveToThread(&m_thread);
    }

    ~File()
    {
        if (m_thread.isRunning()) {
            m_thread.quit();
            m_thread.wait();
        }
        // The thread is gone: what it had not written yet is written here.
        write();
    }

    QString path() const { return m_path; }

    QVariant value(const QString &key, const QVariant &fallback) const
    {
        const QMutexLocker locked(&m_lock);
        return m_values.value(key, fallback);
    }
    bool contains(const QString &key) const
    {
        const QMutexLocker locked(&m_lock);
        return m_values.contains(key);
    }
    QStringList keys() const
    {
        const QMutexLocker locked(&m_lock);
        return m_values.keys();
    }
    void set(const QString &key, const QVariant &value)
    {
        {
            const QMutexLocker locked(&m_lock);
            m_values.insert(key, value);
            m_pending.append({key, value});
        }
        scheduleWrite();
    }

    // Like QSettings: the key and every key under it ("a" takes "a/b"); an empty key, all.
    void remove(const QString &key)
    {
        {
            const QMutexLocker locked(&m_lock);
            const QString prefix = key + u'/';
            for (auto it = m_values.begin(); it != m_values.end();)
                it = key.isEmpty() || it.key() == key || it.key().startsWith(prefix) ? m_values.erase(it) : std::next(it);
            m_pending.append({key, std::nullopt});
        }
        scheduleWrite();
    }

    // Returns once every change made so far is in the file.
    void flush()
    {
        if (m_thread.isRunning() && QThread::currentThread() != &m_thread)
            QMetaObject::invokeMethod(&m_context, [this] { write(); }, Qt::BlockingQueuedConnection);
        else
            write();
    }

private:
    struct Change
    {
        QString key;
        std::optional<QVariant> value; // none: removed
    };

    void scheduleWrite()
    {
        {
            const QMutexLocker locked(&m_lock);
            if (m_writeQueued)
                return;
            m_writeQueued = true;
            // Started on the first change: most files are only read.
            if (!m_started) {
                m_started = true;
                m_thread.start();
            }
        }
        QMetaObject::invokeMethod(&m_context, [this] { write(); }, Qt::QueuedConnection);
    }

    // On the writing thread, or on the owner's once that thread has stopped.
    void write()
    {
        QList<Change> changes;
        {
            const QMutexLocker locked(&m_lock);
            changes.swap(m_pending);
            m_writeQueued = false;
        }
        const QMutexLocker writing(&m_writeLock);
        if (changes.isEmpty())
            return;
        // QSettings writes a new file with the umask's rights and keeps those of one that is
        // there: the folder and the file are made the owner's first.
        OwnerOnly::folder(QFileInfo(m_path).absolutePath());
        OwnerOnly::file(m_path);
        if (!m_settings)
            m_settings = std::make_unique<QSettings>(m_path, QSettings::IniFormat);
        for (const Change &change : std::as_const(changes)) {
            if (!change.value)
                m_settings->remove(change.key);
            else
                m_settings->setValue(change.key, *change.value);
        }
        m_settings->sync();
    }

    const QString m_path;
    mutable QMutex m_lock; // the values and the pending changes
    QMap<QString, QVariant> m_values;
    QList<Change> m_pending;
    bool m_writeQueued = false;
    bool m_started = false;

    QMutex m_writeLock; // the file, one write at a time
    std::unique_ptr<QSettings> m_settings;
    QThread m_thread;
    QObject m_context;
};

namespace {

// The files open in the process, by absolute path; kept to the end of the process, as the
// process-wide defaults close after other statics.
QMutex &filesLock()
{
    static auto *lock = new QMutex;
    return *lock;
}

QHash<QString, std::weak_ptr<AppDefaults::File>> &openFiles()
{
    static auto *files = new QHash<QString, std::weak_ptr<AppDefaults::File>>;
    return *files;
}

// QSettings' own spelling of a key: no leading, trailing or doubled slashes.
QString normalizedKey(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (c == u'/' && (out.isEmpty() || out.endsWith(u'/')))
            continue;
        out += c;
    }
    if (out.endsWith(u'/'))
        out.chop(1);
    return out;
}

} // namespace

AppDefaults::AppDefaults(const QString &filePath)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    const QMutexLocker locked(&filesLock());
    m_file = openFiles().value(path).lock();
    if (!m_file) {
        m_file = std::make_shared<File>(path);
        openFiles().insert(path, m_file);
    }
}

AppDefaults::~AppDefaults()
{
    const QMutexLocker locked(&filesLock());
    const QString path = m_file->path();
    m_file.reset();
    if (openFiles().value(path).expired())
        openFiles().remove(path);
}

QVariant AppDefaults::value(const QString &key, const QVariant &fallback) const
{
    return m_file->value(normalizedKey(key), fallback);
}

void AppDefaults::setValue(const QString &key, const QVariant &value)
{
    m_file->set(normalizedKey(key), value);
}

void AppDefaults::remove(const QString &key)
{
    m_file->remove(normalizedKey(key));
}

bool AppDefaults::contains(const QString &key) const
{
    return m_file->contains(normalizedKey(key));
}

qint64 AppDefaults::integer(const QString &key) const
{
    bool ok = false;
    const qint64 n = value(key).toLongLong(&ok);
    return ok ? n : 0;
}

bool AppDefaults::boolean(const QString &key, bool fallback) const
{
    const QVariant v = value(key);
    if (!v.isValid())
        return fallback;
    const QString text = v.toString().trimmed().toLower();
    if (text == u"true" || text == u"1")
        return true;
    if (text == u"false" || text == u"0")
        return false;
    return fallback;
}

QString AppDefaults::string(const QString &key) const
{
    return value(key).toString();
}

QStringList AppDefaults::stringList(const QString &key) const
{
    return value(key).toStringList();
}

QStringList AppDefaults::allKeys() const
{
    return m_file->keys();
}

void AppDefaults::sync()
{
    m_file->flush();
}

QString AppDefaults::filePath() const
{
    return m_file->path();
}

namespace {
std::unique_ptr<AppDefaults> &defaultsInstance()
{
    static std::unique_ptr<AppDefaults> instance;
    return instance;
}
} // namespace

AppDefaults &appDefaults()
{
    auto &instance = defaultsInstance();
    if (!instance) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        OwnerOnly::folder(folder);
        instance = std::make_unique<AppDefaults>(folder + QStringLiteral("/settings.ini"));
    }
    return *instance;
}

void setAppDefaultsFile(const QString &filePath)
{
    OwnerOnly::folder(QFileInfo(filePath).absolutePath());
    // The old file is written out before the new one is read, in case they are the same.
    defaultsInstance().reset();
    defaultsInstance() = std::make_unique<AppDefaults>(filePath);
}
