/*
 * Holds notices until their time, hands them to a delivery function and keeps a bounded list of
 * those delivered, with both lists stored in one JSON file. A single one-shot timer serves all
 * pending notices: each time it fires, the due ones are taken out and delivered, and the timer is
 * set again for the earliest of the rest. Whatever changes the pending list must therefore save
 * the file and rearm the timer. The scheduled keys are separate from this and live in the
 * application defaults.
 */
#include "NoticeCenter.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

const QString kScheduledKeys = QStringLiteral("scheduled_keys");
// The file is ours, but it is read back from disk: a damaged one must not grow without end.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
// Limits both what is read from the file and what can be added.
constexpr int kMaxPending = 500;

nlohmann::json toJson(const ProactiveNotification &n)
{
    nlohmann::json j{{"identifier", n.identifier.toStdString()}, {"title", n.title.toStdString()},
                     {"body", n.body.toStdString()},             {"prompt", n.prompt.toStdString()},
                     {"inbox_id", n.inboxId},                     {"thread", n.thread.toStdString()}};
    // The time is stored as milliseconds since the epoch, and the key is left out when there is
    // none; fromJson() reads its absence back as no time.
    if (n.at)
        j["at"] = n.at->toMSecsSinceEpoch();
    return j;
}

std::optional<ProactiveNotification> fromJson(const nlohmann::json &j)
{
    if (!j.is_object())
        return std::nullopt;
    auto text = [&](const char *key) {
        // A missing key and a value of another type both give an empty string, so the entry
        // survives with that field blank.
        const auto it = j.find(key);
        return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
    };
    ProactiveNotification n;
    n.identifier = text("identifier");
    // The identifier is what add() matches on to replace a notice, so an entry without one is
    // dropped.
    if (n.identifier.isEmpty())
        return std::nullopt;
    n.title = text("title");
    n.body = text("body");
    n.prompt = text("prompt");
    n.thread = text("thread");
    if (const auto it = j.find("inbox_id"); it != j.end() && it->is_number_integer())
        n.inboxId = it->get<qint64>();
    if (const auto it = j.find("at"); it != j.end() && it->is_number_integer())
        n.at = QDateTime::fromMSecsSinceEpoch(it->get<qint64>());
    return n;
}

} // namespace

// The zero timeout runs recheck() only once the event loop turns, so whoever creates the object
// can connect to its signals before overdue notices are delivered.
NoticeCenter::NoticeCenter(QString filePath, Deliver deliver, QObject *parent)
    : QObject(parent), m_path(std::move(filePath)), m_deliver(std::move(deliver))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &NoticeCenter::recheck);
    load();
    // What fell due while the program was not running comes now, from the event loop.
    m_timer.start(0);
}

void NoticeCenter::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return;
    // With exceptions turned off, broken JSON yields a discarded value, which is not an object.
    // Both lists then stay empty, as they do when the file is absent or too large.
    const auto j = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!j.is_object())
        return;
    auto read = [&](const char *key, QList<ProactiveNotification> &into, int limit) {
        const auto it = j.find(key);
        if (it == j.end() || !it->is_array())
            return;
        for (const auto &item : *it) {
            // Counts accepted entries only, so unreadable ones do not use up the limit.
            if (into.size() >= limit)
                break;
            if (auto n = fromJson(item))
                into << *n;
        }
    };
    read("pending", m_pending, kMaxPending);
    read("delivered", m_delivered, kDeliveredKept);
}

bool NoticeCenter::persist() const
{
    nlohmann::json pending = nlohmann::json::array(), delivered = nlohmann::json::array();
    for (const auto &n : m_pending)
        pending.push_back(toJson(n));
    for (const auto &n : m_delivered)
        delivered.push_back(toJson(n));
    const nlohmann::json j{{"pending", pending}, {"delivered", delivered}};
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed save leaves
    // the previous file intact. An error during write() also makes commit() return false.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string bytes = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    file.write(bytes.data(), qint64(bytes.size()));
    return file.commit();
}

// Returns nothing on success and the reason as text on failure. A failed notice is not added to
// the delivered list and no signal is sent.
std::optional<QString> NoticeCenter::deliverNow(const ProactiveNotification &request)
{
    if (const auto failure = m_deliver ? m_deliver(request) : std::optional<QString>(localizedText(QStringLiteral("没有通知服务"))))
        return failure;
    // Newest first, so the cut below drops the oldest.
    m_delivered.prepend(request);
    m_delivered = m_delivered.mid(0, kDeliveredKept);
    persist();
    emit deliveredChanged();
    return std::nullopt;
}

std::optional<QString> NoticeCenter::add(const ProactiveNotification &request)
{
    // A request with the identifier of a pending one replaces it.
    m_pending.removeIf([&](const ProactiveNotification &n) { return n.identifier == request.identifier; });
    if (!request.at || *request.at <= clock()) {
        // Saved and rearmed before delivery because a replaced notice may just have left the
        // pending list, and deliverNow() does not save when delivery fails.
        persist();
        arm();
        return deliverNow(request);
    }
    // Checked after the removal above, so replacing still works at the limit: with 500 pending,
    // taking out the old one leaves 499.
    if (m_pending.size() >= kMaxPending)
        return localizedText(QStringLiteral("待发送的通知太多"));
    m_pending << request;
    if (!persist()) {
        m_pending.removeLast();
        return localizedText(QStringLiteral("通知没能保存"));
    }
    arm();
    return std::nullopt;
}

void NoticeCenter::recheck()
{
    const QDateTime now = clock();
    // A request without a time (only a damaged file has one) is due now.
    auto due = [&](const ProactiveNotification &n) { return !n.at || *n.at <= now; };
    QList<ProactiveNotification> ready;
    for (const auto &n : std::as_const(m_pending)) {
        if (due(n))
            ready << n;
    }
    if (!ready.isEmpty()) {
        // Taken out and saved before delivery, so that a program ending midway does not show the
        // same notices again at the next start. Delivery then walks the separate `ready` list,
        // which stays unchanged even if a slot of deliveredChanged() calls add().
        m_pending.removeIf(due);
        persist();
        for (const auto &n : ready)
            deliverNow(n); // a desktop without a notification service loses it; nothing retries
    }
    // Needed even when nothing was due: the wait is capped, so the timer can fire before the
    // earliest notice's time.
    arm();
}

void NoticeCenter::arm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    const QDateTime now = clock();
    qint64 wait = kMaxWaitMs;
    // The earliest time wins. A notice 2 seconds overdue gives -2000, which is raised to 0 below
    // and fires at once; one without a time counts as 0.
    for (const auto &n : std::as_const(m_pending))
        wait = std::min(wait, n.at ? now.msecsTo(*n.at) : 0);
    // The GUI timer stops while the machine sleeps, so it never waits long on its own.
    m_timer.start(int(std::max<qint64>(wait, 0)));
}

QStringList NoticeCenter::scheduledKeys() const
{
    return appDefaults().stringList(kScheduledKeys);
}

void NoticeCenter::addScheduledKey(const QString &key)
{
    QStringList keys = scheduledKeys();
    if (!keys.contains(key))
        keys << key;
    appDefaults().setValue(kScheduledKeys, keys);
}

NoticeCenter::Deliver NoticeCenter::deliverThrough(std::shared_ptr<DesktopNotifier> notifier)
{
    // The captured shared pointer keeps the notifier alive for as long as this function exists.
    return [notifier](const ProactiveNotification &request) -> std::optional<QString> {
        // Handed over without waiting for the service's answer: a hung service must not hold
        // the window. A notice the service then refuses is lost, as with no service at all.
        const bool sent = notifier->show({request.title, request.body, request.thread},
                                         [](const std::optional<QString> &failure) {
                                             if (failure)
                                                 qWarning("notification not shown: %s", qPrintable(*failure));
                                         });
        // Only a failed handover is reported to the caller. Once handed over, the notice counts as
        // delivered, and a later refusal is merely logged.
        if (!sent)
            return localizedText(QStringLiteral("通知服务没有响应"));
        return std::nullopt;
    };
}
