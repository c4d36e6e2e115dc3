/*
 * Keeps the list of trusted devices as one JSON text in the circle's local state, next to a marker
 * for member binding. Each change loads the whole list, alters at most one entry or adds one, and
 * saves it all again, so true means the change was made and stored. False covers both a refused
 * change and a failed save. Removed devices stay listed, which keeps their signing key pinned and
 * their last stamp at hand for later changes.
 */
#include "DeviceTrust.h"

#include "Base64Url.h"
#include "SyncState.h"

#include <nlohmann/json.hpp>

namespace {

const QString kKey = QStringLiteral("trust.devices");
const QString kMembersKey = QStringLiteral("trust.members");

// A field that is absent or not a string reads as empty, so only what decode checks itself can
// make an entry fail.
QString text(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool flag(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

} // namespace

QByteArray DeviceTrust::encode(const QList<TrustedDevice> &devices)
{
    // The short names are the stored format and must match those in decode; a field renamed on one
    // side only would read back as empty or false, or fail the list.
    nlohmann::json list = nlohmann::json::array();
    for (const auto &d : devices)
        list.push_back({{"d", d.device.toStdString()},
                        {"s", Base64Url::encode(d.signingKey).toStdString()},
                        {"k", d.publicKey.toStdString()},
                        {"ks", Base64Url::encode(d.keySignature).toStdString()},
                        {"r", d.removed},
                        {"w", d.wipe},
                        {"by", d.removedBy.toStdString()},
                        {"a", d.addedBy.toStdString()},
                        {"at", d.changedAt.toStdString()},
                        {"m", d.member.toStdString()}});
    return QByteArray::fromStdString(list.dump());
}

std::optional<QList<TrustedDevice>> DeviceTrust::decode(const QByteArray &bytes)
{
    const auto json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return std::nullopt;
    QList<TrustedDevice> out;
    for (const auto &o : json) {
        if (!o.is_object())
            return std::nullopt;
        TrustedDevice d;
        d.device = text(o, "d");
        const auto key = Base64Url::decode(text(o, "s"));
        // One entry without an id or a 32-byte signing key fails the whole list, not just itself.
        // The other fields are optional, so a list stored without "m" still reads, with its
        // devices unbound.
        if (d.device.isEmpty() || !key || key->size() != 32)
            return std::nullopt;
        d.signingKey = *key;
        d.publicKey = text(o, "k");
        d.keySignature = Base64Url::decode(text(o, "ks")).value_or(QByteArray());
        d.removed = flag(o, "r");
        d.wipe = flag(o, "w");
        d.removedBy = text(o, "by");
        d.addedBy = text(o, "a");
        d.changedAt = text(o, "at");
        d.member = text(o, "m");
        out << d;
    }
    return out;
}

std::optional<QList<TrustedDevice>> DeviceTrust::load()
{
    const auto stored = m_state.local(kKey);
    // No value means no list was started or the state could not be read. This differs from an
    // empty list, and established depends on the difference.
    if (!stored.ok || !stored.value)
        return std::nullopt;
    // A list that does not read trusts nobody rather than everybody.
    return decode(stored.value->toUtf8()).value_or(QList<TrustedDevice>{});
}

bool DeviceTrust::save(const QList<TrustedDevice> &devices)
{
    return m_state.setLocal(kKey, QString::fromUtf8(encode(devices)));
}

bool DeviceTrust::established()
{
    // True for a stored list that does not decode as well, because load turns that into an empty
    // one.
    return load().has_value();
}

QList<TrustedDevice> DeviceTrust::all()
{
    return load().value_or(QList<TrustedDevice>{});
}

std::optional<TrustedDevice> DeviceTrust::find(const QString &device)
{
    for (const auto &d : all())
        if (d.device == device)
            return d;
    return std::nullopt;
}

bool DeviceTrust::isActive(const QString &device)
{
    const auto found = find(device);
    return found && !found->removed;
}

bool DeviceTrust::start(const QList<TrustedDevice> &devices)
{
    // The marker is set only once the list is saved, so a failed save does not mark members as
    // bound.
    return save(devices) && m_state.setLocal(kMembersKey, QStringLiteral("1"));
}

void DeviceTrust::forget()
{
    m_state.setLocal(kKey, std::nullopt);
    m_state.setLocal(kMembersKey, std::nullopt);
}

bool DeviceTrust::membersBound()
{
    return m_state.local(kMembersKey).value.has_value();
}

void DeviceTrust::setMembersBound()
{
    m_state.setLocal(kMembersKey, QStringLiteral("1"));
}

bool DeviceTrust::bind(const QString &device, const QString &member)
{
    if (member.isEmpty())
        return false;
    QList<TrustedDevice> list = all();
    for (auto &d : list) {
        // A device already bound is passed over, so a second bind returns false even for the same
        // member.
        if (d.device != device || !d.member.isEmpty())
            continue;
        d.member = member;
        return save(list);
    }
    return false;
}

QStringList DeviceTrust::boundTo(const QString &member)
{
    QStringList out;
    // An unbound device has an empty member, so an empty argument would otherwise match all of
    // those. Removed devices are included in the result.
    if (member.isEmpty())
        return out;
    for (const auto &d : all())
        if (d.member == member)
            out << d.device;
    return out;
}

bool DeviceTrust::admit(const TrustedDevice &device)
{
    // The size is checked before saving because decode rejects a whole list over one key of
    // another length.
    if (device.device.isEmpty() || device.signingKey.size() != 32)
        return false;
    QList<TrustedDevice> list = all();
    for (auto &d : list) {
        if (d.device != device.device)
            continue;
        // For a listed device the signing key must match and the public key must still be empty.
        // Its removed flag is not touched, so a removed device does not come back this way.
        if (d.signingKey != device.signingKey || !d.publicKey.isEmpty() || device.publicKey.isEmpty())
            return false;
        d.publicKey = device.publicKey;
        d.keySignature = device.keySignature;
        return save(list);
    }
    list << device;
    return save(list);
}

bool DeviceTrust::setPublicKey(const QString &device, const QString &publicKey, const QByteArray &keySignature)
{
    QList<TrustedDevice> list = all();
    for (auto &d : list) {
        if (d.device != device || !d.publicKey.isEmpty() || publicKey.isEmpty())
            continue;
        d.publicKey = publicKey;
        d.keySignature = keySignature;
        return save(list);
    }
    return false;
}

bool DeviceTrust::markRemoved(const QString &device, const QString &by, bool wipe, const QString &stamp)
{
    QList<TrustedDevice> list = all();
    for (auto &d : list) {
        // Stamps are compared as text, so they must sort in time order. An entry already removed
        // is skipped, which keeps the first removal's author and wipe choice.
        if (d.device != device || d.removed || (!stamp.isEmpty() && stamp <= d.changedAt))
            continue;
        d.removed = true;
        d.removedBy = by;
        d.wipe = wipe;
        if (!stamp.isEmpty())
            d.changedAt = stamp;
        return save(list);
    }
    return false;
}

bool DeviceTrust::readmit(const QString &device, const QByteArray &signingKey, const QString &stamp)
{
    QList<TrustedDevice> list = all();
    for (auto &d : list) {
        // Both the pinned signing key and a later stamp are required. Removed at "s1" and
        // readmitted at "s2", a device is not removed again when the "s1" removal is repeated,
        // since "s1" sorts before the stored "s2".
        if (d.device != device || !d.removed || d.signingKey != signingKey || stamp.isEmpty() || stamp <= d.changedAt)
            continue;
        d.removed = false;
        d.wipe = false;
        d.removedBy.clear();
        d.changedAt = stamp;
        // Let in again, it is bound anew to the member it comes as, not the one it was removed with.
        d.member.clear();
        return save(list);
    }
    return false;
}
