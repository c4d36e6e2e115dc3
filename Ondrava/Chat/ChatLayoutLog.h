#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "StoredMessage.h"

#include <atomic>
#include <limits>
#include <functional>
#include <optional>

class QThread;
class QTimer;

// Monotonic seconds since boot; does not follow wall-clock changes.
double uptimeClock();

// The last 50 chat events, shared between the GUI thread (writers) and the hang watchdog.
class ChatLogRing
{
public:
    // Process-wide: the watchdog thread and the crash handler read it with no owner to ask.
    static ChatLogRing &shared();

    void add(const QString &line);
    QStringList snapshot() const;
    QString conv() const;
    void setConv(const QString &tag);

    static constexpr int capacity = 50;

private:
    mutable QMutex m_lock;
    QStringList m_items;
    int m_head = 0;
    QString m_conv = QStringLiteral("none");
};

struct ChatScrollMetrics
{
    double content = 0;
    double offset = 0;
    QSizeF viewport;
    bool operator==(const ChatScrollMetrics &) const = default;
};

// What a row shows, as the layout log names it.
struct ChatRowFacts
{
    QString role;
    bool hasImage = false;
    std::optional<QString> toolStatus;
    std::optional<QString> cardType; // the decoded card's type, none without a card
    bool hasError = false;
    QString content;
};

// Turns layout events of the chat list into ring lines; GUI thread only.
class ChatLayoutLog
{
public:
    // Making the shared log starts the hang watchdog first. Process-wide: it writes to the one ring.
    static ChatLayoutLog &shared();
    ChatLayoutLog(ChatLogRing &ring, std::function<double()> clock);

    void logOpen(std::optional<qint64> conversationId, const QStringList &kinds);
    void appear(qint64 id, const QString &kind, int index);
    void disappear(qint64 id, const QString &kind, int index);
    void height(qint64 id, const QString &kind, double height);
    void scroll(const ChatScrollMetrics &metrics);
    static QString rowKind(const ChatRowFacts &row);
    // The kinds of a conversation's stored rows, each with its card's type when it has one.
    static QStringList rowKinds(const QList<StoredMessage> &messages, const QHash<qint64, QString> &cardTypes);

    ChatLogRing &ring() { return m_ring; }

private:
    ChatLogRing &m_ring;
    std::function<double()> m_clock;
    QHash<qint64, double> m_heights;
    double m_contentHeight = 0;
    double m_lastScroll = -std::numeric_limits<double>::infinity();
};

// The hang log files: "hang.log" and "hang.1.log" in the application's log folder,
// <AppLocalDataLocation>/Logs.
namespace HangLog {
QString folder();
QString versionTag();
// Appends to "hang.log" in `folder`, first moving a file above 5 MiB to "hang.1.log".
void write(const QString &folder, const QByteArray &bytes);
void appendLine(const QString &folder, const QDateTime &date, const QString &line);
void ensureFile(const QString &folder);
void removeOldLayoutLogs(const QString &folder);
} // namespace HangLog

// Notices when the GUI thread stops answering for a second or more. Ticks run on a
// thread of its own; the GUI thread only hands back the probe number.
class ChatHangWatchdog : public QObject
{
    Q_OBJECT
public:
    using Sink = std::function<void(const QString &)>;
    using Poster = std::function<void(std::function<void()>)>;

    // Process-wide: one thread watches the one GUI thread.
    static ChatHangWatchdog &shared();

    // `post` runs a function on the watched thread (the GUI thread by default).
    ChatHangWatchdog(ChatLogRing &ring, Sink sink, std::function<double()> now, Poster post = {});
    ~ChatHangWatchdog() override;

    // Starts the tick thread once.
    void start();

    // State steps; called on the thread the watchdog lives on, or directly by tests.
    void check();
    void handleAck(int n);

    // The longest probe round trip seen so far, in seconds (for benchmarks).
    double worstRoundTrip() const { return m_worst.load(); }

    static constexpr double interval = 0.25;
    static constexpr double threshold = 1.0;
    static constexpr double stillEvery = 3.0;

private:
    void ack(int n);

    ChatLogRing &m_ring;
    Sink m_sink;
    std::function<double()> m_now;
    Poster m_post;
    QThread *m_thread = nullptr;
    QTimer *m_timer = nullptr;
    std::optional<double> m_sentAt;
    bool m_hangLogged = false;
    double m_lastStill = 0;
    int m_seq = 0;
    std::atomic<double> m_worst{0};
};

// Writes a report line to the system log and, in order, to the hang log file.
void hangSink(const QString &line);
