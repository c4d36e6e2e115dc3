/*
 * Decides which entries of the device list are leftovers of a device that is listed again, and
 * words the subtitles and times shown for devices. Matching rests on a fingerprint of platform,
 * model and name, with former ids taking precedence over it. The functions keep no state: the
 * caller passes in the current time, so one list can be worded against a single moment.
 */
#include "DeviceList.h"

#include "SyncEngine.h"

#include <QCoreApplication>

namespace {

// Free functions have no QObject::tr, so this looks texts up under the context "DeviceList". A
// count fills %n and picks the plural form.
QString tr(const char *text, int count = -1)
{
    return QCoreApplication::translate("DeviceList", text, nullptr, count);
}

// Blanks and tabs only: a line break stays part of the text.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(begin, end - begin);
}

// Empty parts are dropped first, so a missing model or version leaves no stray separator.
QString joinParts(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral(" · "));
}

qint64 ageSeconds(const QDateTime &seen, const QDateTime &now)
{
    return seen.msecsTo(now) / 1000;
}

} // namespace

namespace DeviceList {

bool isStale(const QDateTime &seen, const QDateTime &now)
{
    // Compared in milliseconds and strictly: exactly 30 days is not yet stale, one millisecond
    // more is.
    return seen.msecsTo(now) > staleSeconds * 1000;
}

QString displayName(const SyncPeer &peer)
{
    // The leading :: reaches the global function; without it this would call itself.
    return ::displayName(peer);
}

std::optional<QString> fingerprint(const SyncDeviceInfo &info)
{
    const QString model = trimBlanks(info.model);
    const QString name = trimBlanks(info.name);
    // An incomplete entry gets no fingerprint, since two devices that both lack a name would
    // otherwise pass for the same one.
    if (info.platform.isEmpty() || model.isEmpty() || name.isEmpty())
        return std::nullopt;
    // For example "ios", " Tab 5 " and "Desk" give "ios|tab 5|desk". The platform goes in
    // unchanged.
    return info.platform + u'|' + model.toLower() + u'|' + name.toLower();
}

QSet<QString> oldRecords(const QList<SyncPeer> &peers, const SyncDeviceInfo &self, const QSet<QString> &formerIds)
{
    const std::optional<QString> own = fingerprint(self);
    QList<std::optional<QString>> prints;
    prints.reserve(peers.size());
    for (const SyncPeer &peer : peers)
        prints << fingerprint(peer.info);
    QSet<QString> old;
    for (qsizetype i = 0; i < peers.size(); ++i) {
        // Tested before the fingerprint, so an entry under a former id counts as old even when its
        // model or name is blank.
        if (formerIds.contains(peers[i].id)) {
            old.insert(peers[i].id);
            continue;
        }
        if (!prints[i])
            continue;
        // No look at the time seen here: this device itself is the current one, whatever the entry
        // says.
        if (own && *own == *prints[i]) {
            old.insert(peers[i].id);
            continue;
        }
        for (qsizetype j = 0; j < peers.size(); ++j) {
            // prints[i] is set at this point, so an entry without a fingerprint never equals it.
            if (peers[j].id == peers[i].id || prints[j] != prints[i])
                continue;
            // Strictly later, so entries seen at the same moment do not remove each other. Of
            // three alike seen at 10:00, 11:00 and 11:00, just the first is old.
            if (peers[j].seen > peers[i].seen) {
                old.insert(peers[i].id);
                break;
            }
        }
    }
    return old;
}

QString platformIcon(const QString &platform)
{
    if (platform == u"android")
        return QStringLiteral("smartphone");
    if (platform == u"ios")
        return QStringLiteral("iphone");
    if (platform == u"macos" || platform == u"linux")
        return QStringLiteral("laptopcomputer");
    return QStringLiteral("questionmark.circle");
}

QString selfSubtitle(const SyncDeviceInfo &self)
{
    // A model that equals the name is left out, as it would only repeat it.
    return joinParts({self.model != self.name ? self.model : QString(),
                      self.app.isEmpty() ? QString() : tr("版本 %1").arg(self.app)});
}

QString peerSubtitle(const SyncPeer &peer, const QDateTime &now)
{
    return joinParts({peer.info.model != peer.info.name ? peer.info.model : QString(),
                      peer.info.app.isEmpty() ? QString() : tr("版本 %1").arg(peer.info.app),
                      lastSyncText(peer.seen, now)});
}

QString lastSyncText(const QDateTime &seen, const QDateTime &now)
{
    if (isStale(seen, now))
        return tr("很久未同步");
    return tr("%1同步过").arg(relativeTime(seen, now));
}

QString relativeTime(const QDateTime &date, const QDateTime &now)
{
    // The divisions below round down: 59 seconds is still "just now", 3599 gives 59 minutes, 86399
    // gives 23 hours and 172799 gives 1 day. A date ahead of `now` is negative and falls into the
    // first case.
    const qint64 s = ageSeconds(date, now);
    if (s < 60)
        return tr("刚刚");
    if (s < 3600)
        return tr("%1 分钟前").arg(QString::number(s / 60));
    if (s < 86400)
        return tr("%1 小时前").arg(QString::number(s / 3600));
    return tr("%n 天前", int(s / 86400));
}

QString countText(qint64 count)
{
    return tr("%1 条").arg(QString::number(count));
}

} // namespace DeviceList
