/*
 * Converts roster records into device entries and back, and merges the roster with the devices
 * seen writing into one list. Reading is lenient: an absent field gives empty text, false or 0
 * instead of failing the whole entry. deviceList builds a row for each roster entry it keeps
 * through registeredPeer, then adds the peers the roster doesn't know and sorts both together.
 */
#include "SyncDevice.h"

#include "HorizontalSpace.h"

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

QString textOf(const SyncFields &fields, const QString &key)
{
    const auto it = fields.constFind(key);
    return it != fields.cend() ? it->text() : QString();
}

bool flagOf(const SyncFields &fields, const QString &key)
{
    const auto it = fields.constFind(key);
    return it != fields.cend() && it->isTruthy();
}

qint64 addedAtOf(const SyncFields &fields)
{
    const auto it = fields.constFind(QStringLiteral("addedAt"));
    if (it == fields.cend())
        return 0;
    // A whole number is taken as it is, before the text path, because going through a double would
    // lose digits above 2^53.
    if (const auto whole = it->intValue())
        return *whole;
    if (it->kind() != SyncValue::Kind::string)
        return 0;
    bool ok = false;
    const double d = it->text().toDouble(&ok);
    // Out of range or not finite: no usable time, read as 0 like any other junk.
    if (!ok || !std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return 0;
    // The range check has to come before this cast, which is undefined for a double that qint64
    // can't hold. The upper bound is excluded because 2^63 is one too many, while -2^63 still
    // fits. The text "1500.9" gives 1500, and "-1500.9" gives -1500.
    return qint64(std::trunc(d));
}

} // namespace

SyncDevice SyncDevice::fromFields(const SyncFields &fields, const QString &fallbackDevice)
{
    SyncDevice d;
    const QString device = textOf(fields, QStringLiteral("device"));
    // An entry with no id of its own, or an empty one, takes the id the caller supplies.
    d.device = device.isEmpty() ? fallbackDevice : device;
    d.name = textOf(fields, QStringLiteral("name"));
    d.model = textOf(fields, QStringLiteral("model"));
    d.platform = textOf(fields, QStringLiteral("platform"));
    d.app = textOf(fields, QStringLiteral("app"));
    d.pk = textOf(fields, QStringLiteral("pk"));
    d.addedAt = addedAtOf(fields);
    d.removed = flagOf(fields, QStringLiteral("removed"));
    d.wipe = flagOf(fields, QStringLiteral("wipe"));
    d.removedBy = textOf(fields, QStringLiteral("removedBy"));
    return d;
}

SyncFields SyncDevice::fields() const
{
    return {
        {QStringLiteral("device"), SyncValue::string(device)},
        {QStringLiteral("name"), SyncValue::string(name)},
        {QStringLiteral("model"), SyncValue::string(model)},
        {QStringLiteral("platform"), SyncValue::string(platform)},
        {QStringLiteral("app"), SyncValue::string(app)},
        {QStringLiteral("pk"), SyncValue::string(pk)},
        {QStringLiteral("addedAt"), SyncValue::integer(addedAt)},
        {QStringLiteral("removed"), SyncValue::boolean(removed)},
        {QStringLiteral("wipe"), SyncValue::boolean(wipe)},
        {QStringLiteral("removedBy"), SyncValue::string(removedBy)},
    };
}

const QSet<QString> &stickyDeviceFields()
{
    static const QSet<QString> names{QStringLiteral("removed"), QStringLiteral("wipe")};
    return names;
}

SyncPeer registeredPeer(const SyncDevice &entry, const std::optional<SyncPeer> &peer)
{
    SyncPeer row;
    row.id = entry.device;
    row.registered = true;
    // An entry with no matching peer is dated by when it was added, so an addedAt of 0 reads as
    // 1970 and sorts towards the end.
    row.seen = peer ? peer->seen
                    : QDateTime::fromMSecsSinceEpoch(entry.addedAt, Qt::UTC);
    // Chosen field by field: a roster name can stand beside a model taken from the peer when the
    // roster's model is only blanks.
    const auto pick = [&](const QString &own, const QString SyncDeviceInfo::*field) {
        if (!isHorizontalSpaceOnly(own))
            return own;
        return peer ? (peer->info.*field) : QString();
    };
    row.info.name = pick(entry.name, &SyncDeviceInfo::name);
    row.info.model = pick(entry.model, &SyncDeviceInfo::model);
    row.info.platform = pick(entry.platform, &SyncDeviceInfo::platform);
    row.info.app = pick(entry.app, &SyncDeviceInfo::app);
    return row;
}

QList<SyncPeer> deviceList(const QList<SyncDevice> &roster, const QList<SyncPeer> &peers, const QString &ownId)
{
    QHash<QString, SyncPeer> byId;
    for (const auto &peer : peers)
        if (!byId.contains(peer.id))
            byId.insert(peer.id, peer);
    // Removed entries are included on purpose: otherwise a removed device still among the peers
    // would come back below as an unregistered row.
    QSet<QString> rosterIds;
    for (const auto &entry : roster)
        rosterIds.insert(entry.device);

    QList<SyncPeer> rows;
    for (const auto &entry : roster) {
        if (entry.removed || entry.device == ownId)
            continue;
        const auto it = byId.constFind(entry.device);
        rows.append(registeredPeer(entry, it != byId.cend() ? std::optional<SyncPeer>(*it) : std::nullopt));
    }
    for (const auto &peer : peers) {
        if (peer.id == ownId || rosterIds.contains(peer.id))
            continue;
        SyncPeer row = peer;
        row.registered = false;
        rows.append(row);
    }
    // The sort is stable, so rows with equal times keep their order, roster entries ahead of
    // unregistered peers.
    std::stable_sort(rows.begin(), rows.end(), [](const SyncPeer &a, const SyncPeer &b) { return a.seen > b.seen; });
    return rows;
}
