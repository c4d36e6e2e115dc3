#pragma once

#include "Clock.h"
#include "DesktopNotifier.h"
#include "NoticeFileWriter.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QFuture>
#include <QFutureInterface>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

// One local notification of the application.
struct NotificationRequest
{
    QString identifier;
    QString title;
    QString body;
    QString prompt;               // user info "prompt"
    qint64 inboxId = 0;           // user info "inbox_id"
    QString filingPath;           // user info "filing_path"
    std::optional<QDateTime> at = std::nullopt; // none: deliver now
    QString thread = QStringLiteral("ondrava");
    QString sound;                // a freedesktop sound name; empty for the default
    // Buttons besides the notice itself, (action id, title); only for notices delivered at once.
    QList<std::pair<QString, QString>> actions;
    // The inbox holds what it says (or will, once the next reminder pass has seen it delivered),
    // besides any `inboxId`: such a notice may be summed up with others of its pass.
    bool inInbox = false;
    // The summary of a pass's many notices: opening it opens the inbox. Never stored.
    bool opensInbox = false;

    bool operator==(const NotificationRequest &) const = default;
};

// The application's own notification center: requests for later are kept in
// "notifications.json" and delivered on wall-clock time, so that time asleep and a restart
// count too (a request that fell due while the program was not running or the machine slept is
// delivered at the next start or resume). Delivery hands the notice to the desktop's service
// without waiting for it. What the user does with a delivered notice comes back by the
// service's id alone: the request behind an id stays in this process. The file is written on
// a thread of its own, the newest state winning; the destructor waits for the last write.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    NotificationCenter(QString filePath, std::shared_ptr<DesktopNotifier> desktop,
                       const Clock &clock = Clock::system(), QObject *parent = nullptr,
                       NoticeFileWriter::WriteFunction write = {});
    ~NotificationCenter() override;

    // Adds or replaces (same identifier) a request; one that is due is delivered now. The
    // reason when it could not be kept: too many pending, or the file could not be written
    // the last time (the outcome of this change's own write comes from `saved`).
    std::optional<QString> add(const NotificationRequest &request);
    // Whether the state as it is now reached the file; waits for its write without blocking.
    QCoro::Task<bool> saved();
    QList<NotificationRequest> pending() const { return m_pending; }
    QList<NotificationRequest> delivered() const { return m_delivered; }
    // Withdraws pending requests; delivered ones stay in the list.
    void removePending(const QSet<QString> &identifiers);
    // Delivers what has fallen due; called by the timer, at start and on resume.
    void deliverDue();
    // Whether the desktop's service answers now.
    bool serviceAvailable() const;

    // While one is held, the file is written and the timer set once, when the last one ends,
    // so a run of changes (a scheduler pass) costs one write instead of one per request. Of the
    // notices the run delivers whose items the inbox keeps, the desktop shows the last few
    // when it ends, and one summary for the rest (an imported store's first pass catches up on
    // a thousand moments at once).
    class Hold
    {
    public:
        explicit Hold(NotificationCenter &center) : m_center(center) { ++m_center.m_holds; }
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        NotificationCenter &m_center;
    };

    // How long the timer may sleep before the wall clock is looked at again.
    static constexpr int kMaxWaitMs = 30000;
    static constexpr int kDeliveredKept = 50;
    static constexpr int kShownPerRun = 3;

signals:
    // The user acted on a notice this process showed: "default" for opening it, "dismiss"
    // for closing it, or one of its own actions.
    void responded(const NotificationRequest &request, const QString &action);

private:
    void load();
    void persist();
    void writeFinished(quint64 number, bool ok);
    void arm();
    void deliverNow(const NotificationRequest &request);
    void show(const NotificationRequest &request);
    // The held run's notices shown: the last few, and a summary of the others.
    void showHeldNotices();

    QString m_path;
    const Clock &m_clock;
    NoticeFileWriter m_writer;
    quint64 m_written = 0; // the newest state handed to the writer
    quint64 m_handled = 0; // the newest write whose outcome this thread has taken in
    bool m_writeFailed = false;
    QList<std::pair<quint64, QFutureInterface<bool>>> m_waiters;
    std::shared_ptr<DesktopNotifier> m_desktop;
    QList<NotificationRequest> m_pending;
    QList<NotificationRequest> m_delivered;
    QHash<quint32, NotificationRequest> m_shown;
    QList<NotificationRequest> m_heldNotices;
    QTimer m_timer;
    int m_holds = 0;
    bool m_unsaved = false;
    bool m_unarmed = false;
};
