#include "FamilySync.h"

#include "AppDefaults.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "Document.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "Uid.h"

#include <QDateTime>

#include <algorithm>

namespace {

const QString memberKey = QStringLiteral("memberUid");
const QString familyNameKey = QStringLiteral("familyName");
const QString selfPersonKey = QStringLiteral("selfPersonUid");
const QString marksMigratedKey = QStringLiteral("family.sync.migrated");

QString text(const SyncFields &fields, const QString &name)
{
    const auto it = fields.constFind(name);
    if (it == fields.cend() || it->kind() != SyncValue::Kind::string)
        return {};
    return it->text();
}

QVariantMap memberRow(const FamilyMember &member)
{
    return {{QStringLiteral("uid"), member.uid()},
            {QStringLiteral("personUid"), member.personUid().value_or(QString())},
            {QStringLiteral("name"), member.name()},
            {QStringLiteral("joinedAt"), member.joinedAt()}};
}

QVariantMap deviceRow(const FamilyDevice &device)
{
    return {{QStringLiteral("uid"), device.uid()},         {QStringLiteral("memberUid"), device.memberUid()},
            {QStringLiteral("device"), device.device()},   {QStringLiteral("name"), device.name()},
            {QStringLiteral("platform"), device.platform()}, {QStringLiteral("pk"), device.pk()}};
}

} // namespace

// ---- marks ----------------------------------------------------------------------------------

QString FamilySync::markKey(Mark kind)
{
    switch (kind) {
    case Mark::pendingLeave:
        return QStringLiteral("family.sync.pendingLeave");
    case Mark::leftCircle:
        return QStringLiteral("family.sync.leftCircle");
    case Mark::removed:
        return QStringLiteral("family.sync.removed");
    case Mark::removedFrom:
        return QStringLiteral("family.sync.removedFrom");
    case Mark::pendingClear:
        return QStringLiteral("family.sync.pendingClear");
    }
    return {};
}

void FamilySync::migrateMarks()
{
    if (m_marksMigrated || !m_state->isOpen())
        return;
    const auto done = m_state->local(marksMigratedKey);
    if (!done.ok)
        return; // unreadable now: try again at the next mark
    if (!done.value) {
        for (const Mark kind : {Mark::pendingLeave, Mark::leftCircle, Mark::removed, Mark::removedFrom,
                                Mark::pendingClear}) {
            const QString key = markKey(kind);
            if (m_defaults->contains(key))
                m_state->setLocal(key, m_defaults->string(key));
        }
        if (!m_state->setLocal(marksMigratedKey, QStringLiteral("1")))
            return;
    }
    m_marksMigrated = true;
}

std::optional<QString> FamilySync::mark(Mark kind)
{
    migrateMarks();
    return m_state->local(markKey(kind)).value;
}

void FamilySync::setMark(Mark kind, const std::optional<QString> &value)
{
    migrateMarks();
    const QString key = markKey(kind);
    m_state->setLocal(key, value);
    if (value)
        m_defaults->setValue(key, *value);
    else
        m_defaults->remove(key);
}

// ---- binding host -------------------------------------------------------------------------

std::optional<QString> FamilySync::local(const QString &key)
{
    return m_local->get(key);
}

void FamilySync::setLocal(const QString &key, const std::optional<QString> &value)
{
    m_local->set(key, value);
}

bool FamilySync::isEnabled() const
{
    return m_engine && m_engine->isEnabled();
}

// ---- observable state ----------------------------------------------------------------------

QVariantList FamilySync::memberList() const
{
    QVariantList out;
    for (const auto &member : m_members)
        out << memberRow(*member);
    return out;
}

QVariantList FamilySync::deviceList() const
{
    QVariantList out;
    for (const auto &device : m_devices)
        out << deviceRow(*device);
    return out;
}

QVariant FamilySync::selfPersonIdValue() const
{
    return m_selfPersonId ? QVariant(*m_selfPersonId) : QVariant();
}

void FamilySync::setName(const QString &value)
{
    if (m_name == value)
        return;
    m_name = value;
    emit nameChanged();
}

void FamilySync::setMembers(QList<std::shared_ptr<FamilyMember>> value)
{
    // The records are live objects: compare what they hold, not the pointers.
    const QVariantList before = memberList();
    m_members = std::move(value);
    if (memberList() != before)
        emit membersChanged();
}

void FamilySync::setDevices(QList<std::shared_ptr<FamilyDevice>> value)
{
    const QVariantList before = deviceList();
    m_devices = std::move(value);
    if (deviceList() != before)
        emit devicesChanged();
}

void FamilySync::setSelfMemberUid(const std::optional<QString> &value)
{
    if (m_selfMemberUid == value)
        return;
    m_selfMemberUid = value;
    emit selfMemberUidChanged();
}

void FamilySync::setSelfPersonId(const std::optional<qint64> &value)
{
    if (m_selfPersonId == value)
        return;
    m_selfPersonId = value;
    emit selfPersonIdChanged();
}

void FamilySync::setRemoved(bool value)
{
    if (m_removed == value)
        return;
    m_removed = value;
    emit removedChanged();
}

void FamilySync::setRemovedFrom(const QString &value)
{
    if (m_removedFrom == value)
        return;
    m_removedFrom = value;
    emit removedFromChanged();
}

void FamilySync::setSyncing(bool value)
{
    if (m_syncing == value)
        return;
    m_syncing = value;
    emit syncingChanged();
}

void FamilySync::setLastError(const std::optional<QString> &value)
{
    if (m_lastError == value)
        return;
    m_lastError = value;
    emit lastErrorChanged();
}

// ---- queries -------------------------------------------------------------------------------

std::shared_ptr<FamilyMember> FamilySync::member(const Person &person)
{
    std::optional<QString> own = m_selfMemberUid;
    if (!own) {
        if (const auto stored = m_local->get(memberKey); stored && !stored->isEmpty()) {
            own = stored;
        } else {
            const QString uid = stableUid(QLatin1String(FamilyDevice::uidNamespace), m_device);
            if (const auto device = m_store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == uid);
                device && !device->memberUid().isEmpty())
                own = device->memberUid();
        }
    }
    for (const auto &member : m_members) {
        if (own && member->uid() == *own)
            continue;
        if (member->personUid() && *member->personUid() == person.uid())
            return member;
    }
    return nullptr;
}

QList<std::shared_ptr<Person>> FamilySync::unclaimedPeople()
{
    QSet<QString> claimed;
    for (const auto &member : m_store->all<FamilyMember>())
        if (const auto uid = member->personUid())
            claimed.insert(*uid);
    QList<std::shared_ptr<Person>> out;
    for (const auto &person : m_store->all<Person>(Person::q(Person::f_scope) == QStringLiteral("family")))
        if (!claimed.contains(person->uid()))
            out << person;
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a->name() < b->name(); });
    return out;
}

int FamilySync::ownDocumentsToShare()
{
    const SyncSnapshot *shadow = m_state->shadowMap();
    const SyncRecords known = shadow ? shadow->value(QStringLiteral("documents")) : SyncRecords();
    int count = 0;
    for (const auto &document : m_store->all<Document>())
        if (!document->personId() && !known.contains(document->uid()))
            ++count;
    return count;
}

bool FamilySync::familyKnows(const QString &uid) const
{
    return m_state->shadow(QStringLiteral("documents"), uid).value.has_value();
}

bool FamilySync::ownerlessInFamily(const QString &uid)
{
    return familyKnows(uid) && !mark(Mark::pendingClear);
}

// ---- member and device records -------------------------------------------------------------

SyncDeviceInfo FamilySync::deviceInfo() const
{
    SyncDeviceInfo info = m_deviceInfo ? m_deviceInfo() : SyncEngine::systemDeviceInfo();
    const QString name = m_defaults->string(QStringLiteral("sync.deviceName")).trimmed();
    if (!name.isEmpty())
        info.name = name;
    return info;
}

QString FamilySync::memberName()
{
    const auto profile = m_store->profileValues();
    for (const QString &key : {QStringLiteral("self_nickname"), QStringLiteral("self_real_name")}) {
        const QString value = profile.value(key);
        if (!value.isEmpty())
            return value;
    }
    return QStringLiteral("我");
}

void FamilySync::writeOwnDevice(const QString &memberUid, bool save)
{
    const QString uid = stableUid(QLatin1String(FamilyDevice::uidNamespace), m_device);
    const QString deviceName = deviceInfo().name;
    // This device's rows say "linux": every version of this application publishes its key.
    const QString platform = QStringLiteral("linux");
    const QString pk = m_deviceKeys->publicKey().value_or(QString());
    if (auto record = m_store->first<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_uid) == uid)) {
        record->setMemberUid(memberUid);
        record->setDevice(m_device);
        record->setName(deviceName);
        record->setPlatform(platform);
        record->setPk(pk);
    } else {
        m_store->context().insert(std::make_shared<FamilyDevice>(memberUid, m_device, deviceName, platform, pk));
    }
    if (save)
        m_store->save();
}

void FamilySync::deleteMemberRows(const QString &memberUid)
{
    if (const auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == memberUid))
        m_store->context().remove(member);
    for (const auto &device : m_store->all<FamilyDevice>(FamilyDevice::q(FamilyDevice::f_memberUid) == memberUid))
        m_store->context().remove(device);
    m_store->save();
}

// ---- the family secrets record -------------------------------------------------------------

QString FamilySync::secretsUid()
{
    static const QString uid = stableUid(QStringLiteral("secrets"), QStringLiteral("family"));
    return uid;
}

QString FamilySync::encodeFamilyKey(const QByteArray &secret)
{
    return QString::fromLatin1(secret.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

std::optional<QByteArray> FamilySync::decodeFamilyKey(const QString &text)
{
    QString standard = text;
    standard.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (standard.size() % 4 != 0)
        standard.append(QLatin1Char('='));
    for (const QChar c : standard)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return *decoded;
}

SyncFields FamilySync::secretFields()
{
    const auto keys = m_engine->keys();
    if (!keys) {
        const auto leave = mark(Mark::pendingLeave);
        if (!leave)
            return {};
        return {{QStringLiteral("familyKey"), SyncValue::string({})},
                {QStringLiteral("familyName"), SyncValue::string({})},
                {QStringLiteral("memberUid"), SyncValue::string({})},
                {QStringLiteral("left"), SyncValue::string(*leave)}};
    }
    const auto member = m_local->get(memberKey);
    if (!member)
        return {};
    // A key that may still change is not handed on: the other devices would follow a loser.
    if (!m_rekeyer || !m_rekeyer->isSettled())
        return {};
    return {{QStringLiteral("familyKey"), SyncValue::string(encodeFamilyKey(keys->secret))},
            {QStringLiteral("familyName"), SyncValue::string(m_local->get(familyNameKey).value_or(QString()))},
            {QStringLiteral("memberUid"), SyncValue::string(*member)},
            {QStringLiteral("left"), SyncValue::string({})}};
}

void FamilySync::clearPendingLeave()
{
    if (m_engine->keys())
        return;
    setMark(Mark::pendingLeave, std::nullopt);
}

void FamilySync::checkOwnFamily(const std::optional<SyncKeys> &candidate)
{
    if (!m_personal || !m_personal->isEnabled())
        return;
    const auto record = m_personal->state().shadow(QStringLiteral("secrets"), secretsUid()).value;
    if (!record)
        return;
    const auto secret = decodeFamilyKey(text(*record, QStringLiteral("familyKey")));
    if (!secret)
        return;
    const auto keys = SyncKeys::fromSecret(*secret);
    if (!keys)
        return;
    if (candidate && candidate->circleId == keys->circleId)
        return;
    if (mark(Mark::leftCircle) == keys->circleId)
        return;
    throw FamilyError::otherOwnDevice(text(*record, QStringLiteral("familyName")));
}

// ---- the sync pass's own steps ------------------------------------------------------------

QSet<QString> FamilySync::devicesRemovedFromPersonal()
{
    QSet<QString> out;
    if (!m_personal)
        return out;
    const auto roster = m_personal->state().roster();
    if (!roster)
        return out;
    for (const SyncDevice &entry : *roster)
        if (entry.removed && !entry.removedBy.isEmpty() && entry.removedBy != entry.device && entry.device != m_device)
            out.insert(entry.device);
    return out;
}

void FamilySync::pruneRemovedDevices()
{
    const QSet<QString> removed = devicesRemovedFromPersonal();
    if (removed.isEmpty())
        return;
    bool changed = false;
    for (const auto &device : m_store->all<FamilyDevice>())
        if (removed.contains(device->device())) {
            m_store->context().remove(device);
            changed = true;
        }
    if (changed)
        m_store->save();
}

// ---- sending the family key ---------------------------------------------------------------

QCoro::Task<std::optional<LinkSendResult>> FamilySync::sendFamilyKey(PairAsk ask)
{
    if (ask.kind.value_or(QString()) != QLatin1String("family"))
        co_return std::nullopt;
    const auto keys = m_engine->keys();
    if (!keys)
        co_return LinkSendResult::failure(FamilyError::notJoined().message());
    // A joiner handed a key that is about to be superseded lands in a dead circle and is
    // marked removed at its next pass: like every other sender, wait until the key settles.
    if (!m_rekeyer || !m_rekeyer->isSettled())
        co_return LinkSendResult::failure(FamilyError::keyUpdating().message());
    if (!m_relayBase)
        co_return LinkSendResult::failure(m_relayProblem);
    auto answering = PairCode::answer(std::move(ask), QStringLiteral("family"), QByteArrayLiteral("ondrava/family-link"),
                                      keys->secret, *m_relayBase, m_session);
    co_return co_await std::move(answering);
}
