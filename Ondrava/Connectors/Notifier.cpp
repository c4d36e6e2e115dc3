/*
 * Records which notifications were scheduled and routes the user's answers to them. The recorded
 * identifiers live in the defaults, so comparing them with the center's pending list shows which
 * have left it, even after a restart. Answers arrive from the center's signal and leave as one of
 * three signals, chosen by the request's fields.
 */
#include "Notifier.h"

#include "AppDefaults.h"

namespace {
const QString kScheduledKeys = QStringLiteral("scheduled_keys");
}

QSet<QString> ScheduledKeys::all() const
{
    const QVariant value = m_defaults.value(kScheduledKeys);
    QSet<QString> out;
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        for (const QVariant &item : value.toList()) {
            if (item.typeId() == QMetaType::QString)
                out.insert(item.toString());
        }
    } else if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        // An INI list of one reads back as a plain string.
        out.insert(value.toString());
    }
    return out;
}

void ScheduledKeys::store(const QSet<QString> &keys)
{
    QStringList list(keys.begin(), keys.end());
    // A set has no fixed order; sorting gives equal sets the same stored value.
    list.sort();
    m_defaults.setValue(kScheduledKeys, list);
}

void ScheduledKeys::insert(const QString &identifier)
{
    insert(QSet<QString>{identifier});
}

void ScheduledKeys::insert(const QSet<QString> &identifiers)
{
    QSet<QString> keys = all();
    if (keys.contains(identifiers))
        return;
    keys.unite(identifiers);
    store(keys);
}

QSet<QString> ScheduledKeys::takeFired(const QString &prefix, const QSet<QString> &pending)
{
    QSet<QString> keys = all();
    QSet<QString> withPrefix;
    for (const QString &key : std::as_const(keys)) {
        if (key.startsWith(prefix))
            withPrefix.insert(key);
    }
    // Identifiers still pending are forgotten too, so the caller must insert again what it
    // reschedules. With a and b recorded and b pending, both are dropped and only a is returned.
    store(keys - withPrefix);
    return withPrefix - pending;
}

Notifier::Notifier(NotificationCenter &center, AppDefaults &defaults, QObject *parent)
    : QObject(parent), m_center(center), m_keys(defaults)
{
    connect(&m_center, &NotificationCenter::responded, this, &Notifier::respond);
}

QSet<QString> Notifier::clearPending(const QString &prefix)
{
    // Must come before the pending list is read, or a due request would be withdrawn undelivered.
    m_center.deliverDue();
    QSet<QString> pending;
    for (const NotificationRequest &request : m_center.pending()) {
        if (request.identifier.startsWith(prefix))
            pending.insert(request.identifier);
    }
    m_center.removePending(pending);
    return m_keys.takeFired(prefix, pending);
}

void Notifier::respond(const NotificationRequest &request, const QString &action)
{
    // Only what this process offered comes back: the bus carries the id and the action alone.
    if (!request.filingPath.isEmpty()) {
        // Every action is passed on here, "dismiss" included; other notices react only to
        // "default".
        emit filingAnswered(request.filingPath, action);
        return;
    }
    if (action != u"default")
        return;
    if (request.opensInbox) {
        emit inboxOpened();
        return;
    }
    emit opened(request.prompt, request.inboxId > 0 ? std::optional<qint64>(request.inboxId) : std::nullopt);
}
