#include "NotificationCenter.h"

#include <algorithm>
#include <utility>

#include "AppLanguage.h"

#include <QFile>
#include <QPointer>

#include <QCoroFuture>

#include <nlohmann/json.hpp>

namespace {

// The file is ours, but it is read back from disk: a damaged one must not grow without end.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
constexpr int kMaxPending = 500;
// Notices the service showed and the user may still answer.
constexpr int kMaxShown = 200;

nlohmann::json toJson(const NotificationRequest &n)
{
    nlohmann::json j{{"identifier", n.identifier.toStdString()}, {"title", n.title.toStdString()},
                     {"body", n.body.toStdString()},             {"prompt", n.prompt.toStdString()},
                     {"inbox_id", n.inboxId},                     {"thread", n.thread.toStdString()}};
    if (!n.filingPath.isEmpty())
        j["filing_path"] = n.filingPath.toStdString();
    if (!n.sound.isEmpty())
        j["sound"] = n.sound.toStdString();
    if (n.inInbox)
        j["in_inbox"] = true;
    if (n.at)
        j["at"] = n.at->toMSecsSinceEpoch();
    return j;
}

std::optional<NotificationRequest> fromJson(const nlohmann::json &j)
{
    if (!j.is_object())
        return std::nullopt;
    auto text = [&](const char *key) {
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    NotificationRequest n;
    n.identifier = text("identifier");
    if (n.identifier.isEmpty())
        return std::nullopt;
    n.title = text("title");
    n.body = text("body");
    n.prompt = text("prompt");
    n.thread = text("thread");
    n.filingPath = text("filing_path");
    n.sound = text("sound");
    if (const auto it = j.find("inbox_id"); it != j.end() && it->is_number_integer())
        n.inboxId = it->get<qint64>();
    if (const auto it = j.find("at"); it != j.end() && it->is_number_integer())
        n.at = QDateTime::fromMSecsSinceEpoch(it->get<qint64>());
    if (const auto it = j.find("in_inbox"); it != j.end() && it->is_boolean())
        n.inInbox = it->get<bool>();
    return n;
}

} // namespace

NotificationCenter::NotificationCenter(QString filePath, std::shared_ptr<DesktopNotifier> desktop, const Clock &clock,
                                       QObject *parent, NoticeFileWriter::WriteFunction write)
    : QObject(parent), m_path(std::move(filePath)), m_clock(clock), m_writer(m_path, std::move(write)),
      m_desktop(desktop ? std::move(desktop) : std::make_shared<NullDesktopNotifier>())
{
    connect(&m_writer, &NoticeFileWriter::finished, this, &NotificationCenter::writeFinished);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NotificationCenter::deliverDue);
    QPointer<NotificationCenter> self(this);
    DesktopNotifier::Events events;
    events.invoked = [self](quint32 id, const QString &action) {
        if (self && self->m_shown.contains(id))
            emit self->responded(self->m_shown.value(id), action);
    };
    events.closed = [self](quint32 id, quint32 reason) {
        if (!self)
            return;
        // Only a close by the user is an answer; expiry and our own withdrawal are not.
        if (reason == 2 && self->m_shown.contains(id))
            emit self->responded(self->m_shown.value(id), QStringLiteral("dismiss"));
        self->m_shown.remove(id);
    };
    m_desktop->setEvents(std::move(events));
    load();
    // What fell due while the program was not running comes now, from the event loop.
    m_timer.start(0);
}

NotificationCenter::~NotificationCenter()
{
    m_writer.flush(); // the last state reaches the file before the program ends
    for (auto &[number, waiter] : m_waiters) {
        waiter.reportResult(m_writer.lastSucceeded());
        waiter.reportFinished();
    }
}

void NotificationCenter::writeFinished(quint64 number, bool ok)
{
    m_handled = std::max(m_handled, number);
    if (number < m_written && !ok)
        return; // a newer state is on its way and may still succeed
    m_writeFailed = !ok;
    if (!ok)
        qWarning("notifications not saved: %s", qPrintable(m_path));
    for (qsizetype i = 0; i < m_waiters.size();) {
        if (m_waiters[i].first <= number) {
            m_waiters[i].second.reportResult(ok);
            m_waiters[i].second.reportFinished();
            m_waiters.removeAt(i);
        } else {
            ++i;
        }
    }
}

QCoro::Task<bool> NotificationCenter::saved()
{
    // Counted by the outcomes taken in here, not by the writer's own count: a write can be
    // done before its outcome arrives, and until then whether it failed is not known.
    if (m_unsaved || m_handled < m_written) {
        QFutureInterface<bool> waiter;
        waiter.reportStarted();
        // Held changes are written when the hold ends; they count as this state.
        m_waiters.append({m_written + (m_unsaved ? 1 : 0), waiter});
        co_return co_await waiter.future();
    }
    co_return !m_writeFailed;
}

void NotificationCenter::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return;
    const auto j = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!j.is_object())
        return;
    auto read = [&](const char *key, QList<NotificationRequest> &into, int limit) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_array())
            return;
        for (const auto &item : *it) {
            if (into.size() >= limit)
                break;
            if (auto n = fromJson(item))
                into << *n;
        }
    };
    read("pending", m_pending, kMaxPending);
    read("delivered", m_delivered, kDeliveredKept);
}

NotificationCenter::Hold::~Hold()
{
    if (--m_center.m_holds > 0)
        return;
    m_center.showHeldNotices();
    if (std::exchange(m_center.m_unsaved, false))
        m_center.persist();
    if (std::exchange(m_center.m_unarmed, false))
        m_center.arm();
}

void NotificationCenter::persist()
{
    if (m_holds > 0) {
        m_unsaved = true;
        return;
    }
    nlohmann::json pending = nlohmann::json::array(), delivered = nlohmann::json::array();
    for (const auto &n : m_pending)
        pending.push_back(toJson(n));
    for (const auto &n : m_delivered)
        delivered.push_back(toJson(n));
    const nlohmann::json j{{"pending", pending}, {"delivered", delivered}};
    const std::string bytes = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    m_written = m_writer.write(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void NotificationCenter::deliverNow(const NotificationRequest &request)
{
    m_delivered.prepend(request);
    m_delivered = m_delivered.mid(0, kDeliveredKept);
    // A notice the inbox keeps waits for the end of its run; the others (alarms, filing offers)
    // show at once.
    const bool filed = (request.inboxId > 0 || request.inInbox) && request.actions.isEmpty()
        && request.filingPath.isEmpty();
    if (m_holds > 0 && filed) {
        m_heldNotices << request;
        return;
    }
    show(request);
}

void NotificationCenter::showHeldNotices()
{
    const QList<NotificationRequest> held = std::exchange(m_heldNotices, {});
    const qsizetype summed = std::max<qsizetype>(0, held.size() - kShownPerRun);
    // The latest moments: a catch-up runs oldest first.
    for (qsizetype i = summed; i < held.size(); ++i)
        show(held.at(i));
    if (summed == 0)
        return;
    NotificationRequest summary;
    summary.identifier = QStringLiteral("inbox:summary");
    summary.title = localizedCount(QStringLiteral("另有 %n 条提醒，已放入消息"), summed);
    summary.opensInbox = true;
    show(summary);
}

void NotificationCenter::show(const NotificationRequest &request)
{
    QPointer<NotificationCenter> self(this);
    DesktopNotifier::Notice notice{request.title, request.body, request.thread, request.sound, {}, request.actions};
    notice.shown = [self, request](quint32 id) {
        if (!self)
            return;
        if (self->m_shown.size() >= kMaxShown)
            self->m_shown.erase(self->m_shown.begin());
        self->m_shown.insert(id, request);
    };
    // Handed over without waiting: a hung service must not hold the window. A desktop without
    // a service still keeps the notice in the delivered list (and the inbox has the item).
    m_desktop->show(notice, [](const std::optional<QString> &failure) {
        if (failure)
            qWarning("notification not shown: %s", qPrintable(*failure));
    });
}

std::optional<QString> NotificationCenter::add(const NotificationRequest &request)
{
    const bool now = !request.at || *request.at <= m_clock.now();
    if (!now && m_writeFailed) {
        persist(); // tried again, so that a disk that recovers takes the next request
        return localizedText(QStringLiteral("通知没能保存"));
    }
    m_pending.removeIf([&](const NotificationRequest &n) { return n.identifier == request.identifier; });
    if (now) {
        deliverNow(request);
        persist();
        arm();
        return std::nullopt;
    }
    if (m_pending.size() >= kMaxPending)
        return localizedText(QStringLiteral("待发送的通知太多"));
    m_pending << request;
    persist();
    arm();
    return std::nullopt;
}

void NotificationCenter::removePending(const QSet<QString> &identifiers)
{
    if (m_pending.removeIf([&](const NotificationRequest &n) { return identifiers.contains(n.identifier); }) > 0)
        persist();
    arm();
}

void NotificationCenter::deliverDue()
{
    // What fell due while the program was not running comes at once: one run.
    const Hold run(*this);
    const QDateTime now = m_clock.now();
    // A request without a time (only a damaged file has one) is due now.
    auto due = [&](const NotificationRequest &n) { return !n.at || *n.at <= now; };
    QList<NotificationRequest> ready;
    for (const auto &n : std::as_const(m_pending)) {
        if (due(n))
            ready << n;
    }
    if (!ready.isEmpty()) {
        m_pending.removeIf(due);
        for (const auto &n : ready)
            deliverNow(n);
        persist();
    }
    arm();
}

bool NotificationCenter::serviceAvailable() const
{
    return m_desktop->isRunning();
}

void NotificationCenter::arm()
{
    if (m_holds > 0) {
        m_unarmed = true;
        return;
    }
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QDateTime now = m_clock.now();
    qint64 wait = kMaxWaitMs;
    for (const auto &n : std::as_const(m_pending))
        wait = std::min(wait, n.at ? now.msecsTo(*n.at) : 0);
    // The GUI timer stops while the machine sleeps, so it never waits long on its own.
    m_timer.start(int(std::max<qint64>(wait, 0)));
}
