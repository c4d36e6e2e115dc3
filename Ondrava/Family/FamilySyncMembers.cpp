// The user's own member and device records in the family: writing them, binding the member to
// a person, and removing a member.
#include "FamilySync.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "FamilyLocalKeys.h"
#include "FamilyMoves.h"
#include "Person.h"
#include "Uid.h"

#include <QDateTime>

using namespace FamilyLocalKeys;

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
    // Whose device this is the signed list says, once.
    m_engine->bindOwnMember(memberUid);
}

void FamilySync::deleteMemberRows(const QString &memberUid)
{
    if (const auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == memberUid))
        m_store->context().remove(member);
    const QStringList devices = devicesOf(memberUid);
    for (const auto &device : m_store->all<FamilyDevice>())
        if (device->memberUid() == memberUid || devices.contains(device->device()))
            m_store->context().remove(device);
    m_store->save();
}

QString FamilySync::memberOf(const FamilyDevice &row) const
{
    const QString bound = m_engine->memberOf(row.device());
    return bound.isEmpty() ? row.memberUid() : bound;
}

QStringList FamilySync::devicesOf(const QString &memberUid) const
{
    QStringList out = m_engine->trust().boundTo(memberUid);
    // A device bound to no member counts by its row.
    for (const auto &row : m_store->all<FamilyDevice>())
        if (row->memberUid() == memberUid && !out.contains(row->device()) && m_engine->memberOf(row->device()).isEmpty())
            out << row->device();
    return out;
}

void FamilySync::bindMembersFromRows()
{
    // A list begun before devices were bound to members takes them once from the rows as they
    // stand: from then on only the signed list says whose a device is.
    DeviceTrust &trust = m_engine->trust();
    if (!trust.established() || trust.membersBound())
        return;
    for (const auto &row : m_store->all<FamilyDevice>())
        trust.bind(row->device(), row->memberUid());
    if (const auto me = m_local->get(memberKey))
        trust.bind(m_device, *me);
    trust.setMembersBound();
}

// ---- the user's member ------------------------------------------------------------------------

void FamilySync::bindMember(const QString &personUid)
{
    bindMember(std::optional<QString>(personUid));
}

void FamilySync::bindMember(const std::optional<QString> &personUid)
{
    QString selfUid;
    if (personUid) {
        const auto person = m_store->first<Person>(Person::q(Person::f_uid) == *personUid);
        if (!person)
            throw FamilyError::noSuchPerson();
        // A record of the user's that went in as "我" (before they gave a name) takes the name:
        // everyone else in the family sees it.
        if (const QString name = memberName(); person->name().trimmed() == QStringLiteral("我") && name != person->name())
            person->setName(name);
        m_moves->bindSelf(person);
        selfUid = person->uid();
    } else {
        selfUid = m_moves->ensureSelfPerson()->uid();
    }
    const QString memberUid = m_local->get(memberKey).value_or(newUid(quint64(m_clock())));
    if (auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == memberUid)) {
        member->setPersonUid(selfUid);
        member->setName(memberName());
    } else {
        m_store->context().insert(
            std::make_shared<FamilyMember>(memberUid, selfUid, memberName(), QDateTime::currentDateTime()));
    }
    writeOwnDevice(memberUid, true);
    m_local->set(memberKey, memberUid);
}

QCoro::Task<void> FamilySync::claimBody(std::optional<QString> personUid)
{
    bindMember(personUid);
    co_return;
}

QCoro::Task<void> FamilySync::claimSelf(std::optional<QString> personUid)
{
    auto run = m_lock.run<void>([=, this] { return claimBody(personUid); });
    co_await run;
    reload();
    if (isEnabled())
        runMergeCheck();
}

QCoro::Task<void> FamilySync::removeMember(QString memberUid)
{
    // Refused before the lock: a running sync never delays this answer.
    if (const auto own = m_local->get(memberKey); own && *own == memberUid)
        throw FamilyError::cannotRemoveSelf();
    auto run = m_lock.run<void>([=, this] { return rotateOutMember(memberUid); });
    co_await run;
    reload();
}
