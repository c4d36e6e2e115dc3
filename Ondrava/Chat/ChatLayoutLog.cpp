/*
 * Records what the chat list does in a small ring of lines and writes that ring to a file when the
 * GUI thread stops answering. ChatLayoutLog formats opens, row heights and scrolls into
 * ChatLogRing, whose mutex lets the watchdog's thread read it. ChatHangWatchdog posts a numbered
 * probe to the GUI thread, times the answer and reports a late one through its sink. The default
 * sink queues lines to one writer thread, so file access stays off the thread that ticks. The
 * first use of the shared layout log starts the watchdog.
 */
#include "ChatLayoutLog.h"

#include "TurnRecords.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <ctime>

Q_LOGGING_CATEGORY(lcChatHang, "ondrava.chat-hang")

double uptimeClock()
{
    timespec ts{};
    // CLOCK_BOOTTIME also counts time the machine spends suspended.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// --- ChatLogRing ---

ChatLogRing &ChatLogRing::shared()
{
    static ChatLogRing ring;
    return ring;
}

void ChatLogRing::add(const QString &line)
{
    QMutexLocker locker(&m_lock);
    // The list grows to 50 lines; after that m_head marks the oldest, which is overwritten. The
    // 51st line goes into slot 0 and moves m_head to 1, and after slot 49 it wraps to 0.
    if (m_items.size() < capacity) {
        m_items << line;
    } else {
        m_items[m_head] = line;
        m_head = (m_head + 1) % capacity;
    }
}

QStringList ChatLogRing::snapshot() const
{
    QMutexLocker locker(&m_lock);
    // Joins the part from m_head on with the part before it, which gives oldest first. While the
    // ring is filling m_head is 0 and the second part is empty.
    return m_items.mid(m_head) + m_items.mid(0, m_head);
}

QString ChatLogRing::conv() const
{
    QMutexLocker locker(&m_lock);
    return m_conv;
}

void ChatLogRing::setConv(const QString &tag)
{
    QMutexLocker locker(&m_lock);
    m_conv = tag;
}

// --- ChatLayoutLog ---

namespace {

QString whole(double value)
{
    // Converting NaN, an infinity or a value beyond qint64 to an integer is undefined, so these
    // become "?" first.
    if (!std::isfinite(value) || std::abs(value) > 9e15)
        return QStringLiteral("?");
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

ChatLayoutLog &ChatLayoutLog::shared()
{
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed.
    static ChatLayoutLog *log = [] {
        ChatHangWatchdog::shared().start();
        return new ChatLayoutLog(ChatLogRing::shared(), uptimeClock);
    }();
    return *log;
}

ChatLayoutLog::ChatLayoutLog(ChatLogRing &ring, std::function<double()> clock)
    : m_ring(ring)
    , m_clock(std::move(clock))
{
}

void ChatLayoutLog::logOpen(std::optional<qint64> conversationId, const QStringList &kinds)
{
    // The tag is set first because the line added below reads it back from the ring.
    m_ring.setConv(conversationId ? QString::number(*conversationId) : QStringLiteral("new"));
    // Heights of the conversation before are forgotten, so each row's first height here is logged
    // as new.
    m_heights.clear();
    // QMap sorts by key, so the kinds user, assistant, user come out as "assistant:1,user:2".
    QMap<QString, int> counts;
    for (const QString &kind : kinds)
        ++counts[kind];
    QStringList entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries << it.key() + u':' + QString::number(it.value());
    m_ring.add(QStringLiteral("open conv=%1 messages=%2 kinds=[%3]")
                   .arg(m_ring.conv(), QString::number(kinds.size()), entries.join(u',')));
}

void ChatLayoutLog::appear(qint64 id, const QString &kind, int index)
{
    m_ring.add(QStringLiteral("appear id=%1 i=%2 kind=%3").arg(id).arg(index).arg(kind));
}

void ChatLayoutLog::disappear(qint64 id, const QString &kind, int index)
{
    m_ring.add(QStringLiteral("disappear id=%1 i=%2 kind=%3").arg(id).arg(index).arg(kind));
}

void ChatLayoutLog::height(qint64 id, const QString &kind, double height)
{
    const auto previous = m_heights.constFind(id);
    const bool had = previous != m_heights.cend();
    // The old height is copied out before the insert, which overwrites the value and may
    // invalidate the iterator.
    const double old = had ? *previous : 0;
    m_heights.insert(id, height);
    if (had && old == height)
        return;
    // A row first measured at 40.7 logs "-->40", and a later 62.2 logs "40->62".
    m_ring.add(QStringLiteral("height id=%1 kind=%2 %3->%4")
                   .arg(QString::number(id), kind, had ? whole(old) : QStringLiteral("-"), whole(height)));
}

void ChatLayoutLog::scroll(const ChatScrollMetrics &metrics)
{
    const double change = std::abs(metrics.content - m_contentHeight);
    const double now = m_clock();
    // A line is added when the content height moved by more than 1 or 0.1 s have passed since the
    // last line. The first call passes, as m_lastScroll starts at minus infinity.
    if (!(change > 1 || now - m_lastScroll >= 0.1))
        return;
    m_lastScroll = now;
    QString line = QStringLiteral("scroll offset=%1 content=%2").arg(whole(metrics.offset), whole(metrics.content));
    if (change > 1)
        line += QStringLiteral(" (was %1)").arg(whole(m_contentHeight));
    line += QStringLiteral(" viewport=%1x%2").arg(whole(metrics.viewport.width()), whole(metrics.viewport.height()));
    m_ring.add(line);
    // Updated only with a logged line, so small steps add up: two quick growths of 0.6 make 1.2
    // and the second is logged.
    m_contentHeight = metrics.content;
}

// The order of the tests decides: a tool row with a card is named by the card whatever its status,
// and an error outranks empty or Markdown text.
QString ChatLayoutLog::rowKind(const ChatRowFacts &row)
{
    const MessageRole role = messageRoleOf(row.role);
    if (role == MessageRole::user)
        return row.hasImage ? QStringLiteral("user.image") : QStringLiteral("user");
    if (role == MessageRole::tool) {
        if (row.cardType)
            return QStringLiteral("card.") + *row.cardType;
        const bool pending = row.toolStatus && toolStatusOf(*row.toolStatus) == ToolStatus::pending;
        return pending ? QStringLiteral("tool.pending") : QStringLiteral("tool.chip");
    }
    if (role == MessageRole::card)
        return row.cardType ? QStringLiteral("card.") + *row.cardType : QStringLiteral("card.none");
    if (role == MessageRole::event || role == MessageRole::intent)
        return row.role;
    if (row.hasError)
        return QStringLiteral("error");
    if (row.content.isEmpty())
        return QStringLiteral("assistant.hidden");
    // Told by the text's start: a streaming reply's row asks again at every delta, and scans of
    // the whole text grew with the reply (three of 5 MB at the last turn of a long one).
    const QStringView start = QStringView(row.content).left(4096);
    if (start.contains(u"**") || start.contains(u"\n- ") || start.contains(u"\n#"))
        return QStringLiteral("markdown");
    return QStringLiteral("assistant");
}

QStringList ChatLayoutLog::rowKinds(const QList<StoredMessage> &messages, const QHash<qint64, QString> &cardTypes)
{
    QStringList kinds;
    for (const StoredMessage &m : messages) {
        ChatRowFacts facts;
        facts.role = m.role;
        facts.hasImage = !messageImages(m).isEmpty();
        facts.toolStatus = m.toolStatus;
        // Card types come from the caller's map; a message missing there counts as having no card.
        if (const auto type = cardTypes.constFind(m.id); type != cardTypes.constEnd())
            facts.cardType = *type;
        facts.hasError = m.error.has_value();
        facts.content = m.content;
        kinds << rowKind(facts);
    }
    return kinds;
}

// --- Hang log files ---

namespace HangLog {

QString folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Logs");
}

QString versionTag()
{
    // Worked out on the first call and kept, so the application version must be set before then.
    static const QString tag = [] {
        const QString version = QCoreApplication::applicationVersion();
        const QString shown = version.isEmpty() ? QStringLiteral("?") : version;
        return QStringLiteral("[R %1 (%2)]").arg(shown, shown);
    }();
    return tag;
}

void write(const QString &folder, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/hang.log");
    const QString previous = folder + QStringLiteral("/hang.1.log");
    // The size is checked before the append, so the file can pass 5 MiB by one write. The next
    // write then moves it aside.
    const QFileInfo info(path);
    if (info.exists() && info.size() > 5 * 1024 * 1024) {
        // QFile::rename does not overwrite, so the older file has to go first.
        QFile::remove(previous);
        QFile::rename(path, previous);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(bytes);
}

QString stamp(const QDateTime &date)
{
    // The C locale keeps the digits the same whatever the user's language.
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

void appendLine(const QString &folder, const QDateTime &date, const QString &line)
{
    write(folder, (stamp(date) + u' ' + versionTag() + u' ' + line + u'\n').toUtf8());
}

void ensureFile(const QString &folder)
{
    if (QFileInfo::exists(folder + QStringLiteral("/hang.log")))
        return;
    write(folder, (stamp(QDateTime::currentDateTime()) + u' ' + versionTag() + QStringLiteral(" log created\n")).toUtf8());
}

void removeOldLayoutLogs(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        if (name.startsWith(QLatin1String("chat-layout")) && name.endsWith(QLatin1String(".log")))
            QFile::remove(dir.filePath(name));
}

} // namespace HangLog

namespace {

// The serial writer of the hang log: lines reach the file in the order they were sunk.
QObject *hangLogQueue()
{
    static QObject *queue = [] {
        auto *thread = new QThread;
        thread->setObjectName(QStringLiteral("chat-hang-log"));
        // The object has no parent, which moveToThread requires. Calls queued to it run one at a
        // time on that thread.
        auto *object = new QObject;
        object->moveToThread(thread);
        thread->start(QThread::LowPriority);
        return object;
    }();
    return queue;
}

} // namespace

void hangSink(const QString &line)
{
    qCInfo(lcChatHang).noquote() << line;
    // The time is taken here rather than in the queued call, so the stamp tells when the line was
    // reported, not when it was written.
    const QDateTime date = QDateTime::currentDateTime();
    QMetaObject::invokeMethod(hangLogQueue(), [date, line] { HangLog::appendLine(HangLog::folder(), date, line); },
                              Qt::QueuedConnection);
}

// --- ChatHangWatchdog ---

ChatHangWatchdog &ChatHangWatchdog::shared()
{
    static ChatHangWatchdog *dog = new ChatHangWatchdog(ChatLogRing::shared(), hangSink, uptimeClock);
    return *dog;
}

ChatHangWatchdog::ChatHangWatchdog(ChatLogRing &ring, Sink sink, std::function<double()> now, Poster post)
    : m_ring(ring)
    , m_sink(std::move(sink))
    , m_now(std::move(now))
    , m_post(std::move(post))
{
    if (!m_post) {
        m_post = [](std::function<void()> f) {
            // The call must be queued: it runs only once the GUI thread's event loop turns, and
            // that delay is what is measured.
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
        };
    }
}

ChatHangWatchdog::~ChatHangWatchdog()
{
    if (m_thread) {
        // The thread is stopped and waited for, so no tick is running while the members go.
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

void ChatHangWatchdog::start()
{
    if (m_thread)
        return;
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("chat-hang-watchdog"));
    moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
    // Runs on the new thread once its loop is up. The timer has to be created there, as a QTimer
    // must be started from the thread it lives in.
    QMetaObject::invokeMethod(this, [this] {
        HangLog::removeOldLayoutLogs(HangLog::folder());
        m_timer = new QTimer(this);
        m_timer->setInterval(int(interval * 1000));
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &ChatHangWatchdog::check);
        m_timer->start();
    }, Qt::QueuedConnection);
}

// Each tick either sends a probe or, with one still out, measures its age. A probe sent at 0 and
// never answered is quiet at 0.25, 0.5 and 0.75, reports the hang with the ring's lines at 1.0,
// and then adds a "still" line at 4.0 and 7.0.
void ChatHangWatchdog::check()
{
    const double t = m_now();
    if (!m_sentAt) {
        // Set before posting: a poster that runs the function at once gets its answer handled
        // inside m_post, which clears m_sentAt again.
        m_sentAt = t;
        const int n = ++m_seq;
        // The answer may arrive after a watchdog other than the shared one has gone.
        m_post([self = QPointer<ChatHangWatchdog>(this), n] {
            if (self)
                self->ack(n);
        });
        return;
    }
    const double elapsed = t - *m_sentAt;
    const QString conv = m_ring.conv();
    if (!m_hangLogged) {
        if (elapsed < threshold)
            return;
        m_hangLogged = true;
        m_lastStill = t;
        m_sink(QStringLiteral("HANG main thread blocked %1s conv=%2 — last events:").arg(elapsed, 0, 'f', 1).arg(conv));
        for (const QString &line : m_ring.snapshot())
            m_sink(QStringLiteral("  | ") + line);
        return;
    }
    if (t - m_lastStill >= stillEvery) {
        m_lastStill = t;
        m_sink(QStringLiteral("HANG still %1s conv=%2").arg(elapsed, 0, 'f', 1).arg(conv));
    }
}

// The probe state belongs to the thread that ticks, whichever thread hands the answer back.
void ChatHangWatchdog::ack(int n)
{
    if (thread() != QThread::currentThread())
        QMetaObject::invokeMethod(this, [this, n] { handleAck(n); }, Qt::QueuedConnection);
    else
        handleAck(n);
}

void ChatHangWatchdog::handleAck(int n)
{
    // An answer to an earlier probe, or a second answer to the same one, changes nothing.
    if (n != m_seq || !m_sentAt)
        return;
    const double elapsed = m_now() - *m_sentAt;
    // Separate load and store are enough, as only this method writes the value; it is atomic for
    // readers on other threads.
    if (elapsed > m_worst.load())
        m_worst.store(elapsed);
    if (m_hangLogged)
        m_sink(QStringLiteral("HANG end after %1s conv=%2").arg(elapsed, 0, 'f', 1).arg(m_ring.conv()));
    // With no probe out, the next tick sends a new one.
    m_sentAt.reset();
    m_hangLogged = false;
}
