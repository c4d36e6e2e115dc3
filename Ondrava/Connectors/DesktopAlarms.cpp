/*
 * Schedules alarms as notices in the notification center and mirrors them in the defaults as a
 * JSON object from id to seconds. Setting an alarm goes to the center first and reaches the list
 * only once the center has saved it; cancelling removes it from both. Whether an alarm is still
 * pending is answered from the list alone. Alarms of an old list file pass through the same
 * request builder, so they get identifiers of the same form.
 */
#include "DesktopAlarms.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DeviceStores.h"
#include "JSON.h"
#include "Notifier.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QVariantMap>

namespace {

// A stored key: it keeps its old platform word.
const QString kListKey = QStringLiteral("mac.alarms");
// One flag for the whole process, shared by all DesktopAlarms objects; setAlarm and
// refreshNotificationPermission update it.
bool granted = false;

// A stored value that is not a map of numbers reads as empty; the next write replaces it.
QVariantMap readList(AppDefaults &defaults)
{
    const QVariant value = defaults.value(kListKey);
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8());
    if (!document.isObject())
        return {};
    QVariantMap out;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One entry that is not a number discards the whole list, not just itself: {"A": 1, "B":
        // "x"} reads as empty.
        if (!it.value().isDouble())
            return {};
        out.insert(it.key(), it.value().toDouble());
    }
    return out;
}

void writeList(AppDefaults &defaults, const QVariantMap &list)
{
    QJsonObject object;
    for (auto it = list.begin(); it != list.end(); ++it)
        object.insert(it.key(), it.value().toDouble());
    defaults.setValue(kListKey, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

NotificationRequest alarmRequest(const QString &id, const QString &label, const QDateTime &moment)
{
    NotificationRequest request;
    // The prefix must stay the same as in the removePending calls of setAlarm and cancelAlarm, or
    // notices could no longer be withdrawn.
    request.identifier = QStringLiteral("alarm:") + id;
    request.title = label.isEmpty() ? localizedText(QStringLiteral("岚朵闹钟")) : label;
    request.body = localizedText(QStringLiteral("%1 到了")).arg(moment.toLocalTime().toString(QStringLiteral("HH:mm")));
    request.at = moment;
    request.sound = QStringLiteral("alarm-clock-elapsed");
    return request;
}

} // namespace

DesktopAlarms::DesktopAlarms(Notifier &notifier, AppDefaults &defaults)
    : m_notifier(notifier)
    , m_defaults(defaults)
{
}

bool DesktopAlarms::notificationsGranted()
{
    return granted;
}

QCoro::Task<std::pair<QString, QString>> DesktopAlarms::setAlarm(QString label, QDateTime moment)
{
    granted = m_notifier.isAuthorized();
    if (!granted)
        throw ToolError(QStringLiteral("没有通知权限：桌面的通知服务没有响应，请确认通知服务在运行"));
    // Upper case matches the ids adoptAlarmList makes; isAlarmActive and cancelAlarm compare the
    // text exactly.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (const auto failure = m_notifier.center().add(alarmRequest(id, label, moment)))
        throw ToolError(*failure);
    // An alarm the file does not hold would be gone after a restart: not set.
    if (!co_await m_notifier.center().saved()) {
        // Withdraws the notice, so that it does not ring after the caller was told that setting it
        // failed.
        m_notifier.center().removePending({QStringLiteral("alarm:") + id});
        throw ToolError(localizedText(QStringLiteral("通知没能保存")));
    }
    // Read only after the wait above: a list read earlier would overwrite changes made while this
    // coroutine was suspended.
    QVariantMap list = readList(m_defaults);
    list.insert(id, double(moment.toSecsSinceEpoch()));
    writeList(m_defaults, list);
    const QDateTime local = moment.toLocalTime();
    co_return std::make_pair(id, QStringLiteral("闹钟已设置：%1月%2日 %3（到点会弹出通知并响铃）")
                                     .arg(local.date().month())
                                     .arg(local.date().day())
                                     .arg(local.toString(QStringLiteral("HH:mm"))));
}

bool DesktopAlarms::isAlarmActive(const QString &id, const QDateTime &now) const
{
    const QVariantMap list = readList(m_defaults);
    const auto it = list.constFind(id);
    // Compares whole seconds, strictly: an alarm stored as 100 is active at 99 and no longer at
    // 100.
    return it != list.constEnd() && it->toDouble() > double(now.toSecsSinceEpoch());
}

void DesktopAlarms::cancelAlarm(const QString &id)
{
    m_notifier.center().removePending({QStringLiteral("alarm:") + id});
    QVariantMap list = readList(m_defaults);
    // An unknown id still rewrites an existing value, which replaces an unreadable one with a
    // clean map; without a stored value nothing is created.
    if (list.remove(id) > 0 || m_defaults.contains(kListKey))
        writeList(m_defaults, list);
}

QCoro::Task<void> DesktopAlarms::refreshNotificationPermission()
{
    granted = m_notifier.isAuthorized();
    co_return;
}

void DesktopAlarms::adoptAlarmList(const QString &path, const QDateTime &now)
{
    if (!QFile::exists(path))
        return;
    QVariantMap list = readList(m_defaults);
    for (const AlarmEntry &alarm : readAlarms(path)) {
        const QString id = alarm.id.trimmed().toUpper();
        if (id.isEmpty() || !alarm.moment.isValid() || alarm.moment <= now)
            continue;
        if (m_notifier.center().add(alarmRequest(id, alarm.label, alarm.moment)))
            return; // could not be kept: the old list stays for the next start
        list.insert(id, double(alarm.moment.toSecsSinceEpoch()));
    }
    // The list is written before the file goes, so the old file is given up only after its alarms
    // were handed over.
    writeList(m_defaults, list);
    QFile::remove(path);
}
