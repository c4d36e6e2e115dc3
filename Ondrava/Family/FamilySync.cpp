#include "FamilySync.h"

#include "AppDefaults.h"
#include "Base64Url.h"
#include "CircleRekey.h"
#include "DataStore.h"
#include "DeviceKeys.h"
#include "FamilyMerges.h"
#include "FamilyMoves.h"
#include "FamilyRekey.h"
#include "Document.h"
#include "Person.h"
#include "RecordSyncSource.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "Uid.h"

#include <QDateTime>
#include <QLocale>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <limits>

namespace {

// Takes a new value for an observed field; whether it changed, so its signal goes out once.
template<typename T>
bool replaceValue(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// A family step for the personal engine's run: it does nothing once the family sync is gone.
template<typename... Args>
std::function<QCoro::Task<void>(Args...)> whileAlive(QPointer<FamilySync> self,
                                                     QCoro::Task<void> (FamilySync::*step)(Args...))
{
    return [self, step](Args... args) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto task = (self.data()->*step)(std::move(args)...);
        co_await task;
    };
}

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

void FamilySync::setName(const QString &value)
{
    if (replaceValue(m_name, value))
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
    if (replaceValue(m_selfMemberUid, value))
        emit selfMemberUidChanged();
}

void FamilySync::setSelfPersonId(const std::optional<qint64> &value)
{
    if (replaceValue(m_selfPersonId, value))
        emit selfPersonIdChanged();
}

void FamilySync::setRemoved(bool value)
{
    if (replaceValue(m_removed, value))
        emit removedChanged();
}

void FamilySync::setRemovedFrom(const QString &value)
{
    if (replaceValue(m_removedFrom, value))
        emit removedFromChanged();
}

void FamilySync::setSyncing(bool value)
{
    if (replaceValue(m_syncing, value))
        emit syncingChanged();
}

void FamilySync::setLastError(const std::optional<QString> &value)
{
    if (replaceValue(m_lastError, value))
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
    return Base64Url::encode(secret);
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
    const auto signingKey = m_deviceKeys->signingPublicKey();
    if (!signingKey)
        co_return LinkSendResult::failure(SyncEngine::keyringUnavailableText());
    // Pinned from the run the code keyed, before the key goes out: the joiner's writes are
    // taken by this device's word, and it learns the others from it.
    if (const auto known = m_engine->trust().find(ask.device); known && known->signingKey != ask.signingKey)
        co_return LinkSendResult::failure(tr("这台设备的密钥和先前记下的不一样，没有邀请。"));
    if (!m_engine->admit(ask.device, ask.signingKey, ask.displayName()))
        co_return LinkSendResult::failure(SyncEngine::tr("同步记录写入失败"));
    const LinkPairing::Admission admission{keys->secret, DeviceAnchor{m_device, *signingKey}};
    auto answering = PairCode::answer(std::move(ask), QStringLiteral("family"), admission, *m_relayBase, m_session);
    co_return co_await std::move(answering);
}

std::optional<JoinOffer> FamilySync::joinOffer() const
{
    const auto signingKey = m_deviceKeys->signingPublicKey();
    if (!signingKey)
        return std::nullopt;
    // "linux": every version of this application publishes its key.
    return JoinOffer{deviceInfo().name, QStringLiteral("linux"), m_device, *signingKey};
}

// ---- construction and reload --------------------------------------------------------------

FamilySync::FamilySync(Config config, QObject *parent)
    : QObject(parent)
    , m_store(config.store)
    , m_state(config.state)
    , m_engine(config.engine)
    , m_base(config.base)
    , m_defaults(config.defaults)
    , m_vault(std::move(config.vault))
    , m_deviceKeys(std::move(config.deviceKeys))
    , m_device(std::move(config.device))
    , m_rotateDelay(std::move(config.rotateDelay))
    , m_clock(std::move(config.clock))
    , m_relayBase(std::move(config.relayBase))
    , m_relayProblem(std::move(config.relayProblem))
    , m_session(config.session)
    , m_deviceInfo(std::move(config.deviceInfo))
    , m_hooks(std::move(config.hooks))
{
    if (!m_rotateDelay)
        m_rotateDelay = [] { return QRandomGenerator::global()->bounded(30001) / 1000.0; };
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    m_local = std::make_unique<FamilyLocal>(*m_defaults, m_state);
    m_moves = std::make_unique<FamilyMoves>(*m_store, *m_local, [this](const QString &uid) { return familyKnows(uid); });
    m_merges = std::make_unique<FamilyMerges>(*m_store, *m_local);
    m_rekeyHost = makeFamilyRekeyHost(*this);
    const std::shared_ptr<DeviceKeys> keys = m_deviceKeys;
    m_rekeyer = std::make_unique<CircleRekeyer>(
        *m_engine, std::make_unique<OldCircles>(m_vault, QStringLiteral("oldCircles"), m_clock),
        [keys] { return keys->privateKey(); }, m_clock, QByteArrayLiteral("ondrava/family-rekey"), *m_rekeyHost);
    connect(m_engine, &SyncEngine::isEnabledChanged, this, &FamilySync::isEnabledChanged);
    reload();
}

FamilySync::~FamilySync()
{
    // The secrets closure holds this object weakly; the engine hooks stop at a null pointer.
    if (m_base)
        m_base->setFamilySecrets({});
}

void FamilySync::reload()
{
    const auto metas = m_store->all<FamilyMeta>();
    if (!metas.isEmpty())
        setName(metas.first()->name());
    else
        setName(m_local->get(familyNameKey).value_or(QString()));

    auto members = m_store->all<FamilyMember>();
    std::stable_sort(members.begin(), members.end(), [](const auto &a, const auto &b) {
        if (a->joinedAt() != b->joinedAt())
            return a->joinedAt() < b->joinedAt();
        return a->uid() < b->uid();
    });
    setMembers(std::move(members));
    auto devices = m_store->all<FamilyDevice>();
    std::stable_sort(devices.begin(), devices.end(), [](const auto &a, const auto &b) { return a->uid() < b->uid(); });
    setDevices(std::move(devices));

    setSelfMemberUid(m_local->get(memberKey));
    setSelfPersonId(m_moves->selfPersonId());
    reloadMergeQuestions();
    setRemoved(mark(Mark::removed).has_value());
    setRemovedFrom(mark(Mark::removedFrom).value_or(QString()));
    setLastError(m_state->meta(QStringLiteral("lastError")).value);
}

void FamilySync::attachPersonal(SyncEngine *personal)
{
    m_personal = personal;
    if (personal) {
        // The personal engine's run ends with the family steps; it ignores their results.
        const QPointer<FamilySync> self(this);
        SyncEngine::FamilyCalls calls;
        calls.adoptSecrets = [self, personal]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            auto step = self->adoptSecrets(*personal);
            co_await step;
        };
        calls.removeOwnDevice = whileAlive(self, &FamilySync::removeOwnDevice);
        calls.sync = [self]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            try {
                auto step = self->sync();
                co_await step;
            } catch (...) {
                // Recorded in "lastError"; the personal run goes on.
            }
        };
        calls.isEnabled = [self] { return self && self->isEnabled(); };
        calls.clearPendingLeave = [self] {
            if (self)
                self->clearPendingLeave();
        };
        calls.refreshOwnDevice = whileAlive(self, &FamilySync::refreshOwnDevice);
        calls.changeDevice = whileAlive(self, &FamilySync::changeDevice);
        calls.followLeave = whileAlive(self, &FamilySync::followLeave);
        calls.scheduleClear = whileAlive(self, &FamilySync::scheduleClear);
        calls.applyPendingClear = whileAlive(self, &FamilySync::applyPendingClear);
        personal->familyCalls = std::move(calls);
    }
    if (m_base) {
        const QPointer<FamilySync> self(this);
        m_base->setFamilySecrets({[self] { return self ? self->secretFields() : SyncFields(); }});
    }
    // A clear the end of an earlier run cut short is finished now, without the lock.
    finishPendingClear();
}

// ---- the sync run ---------------------------------------------------------------------------

QCoro::Task<QSet<QString>> FamilySync::sync()
{
    if (!isEnabled())
        co_return {};
    std::exception_ptr failure;
    QSet<QString> changed;
    try {
        // Temporaries stay out of co_await expressions: GCC 12 may destroy them twice.
        auto run = m_lock.run<QSet<QString>>([this] { return syncBody(); });
        changed = co_await run;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        reload();
        std::rethrow_exception(failure);
    }
    if (isEnabled())
        runMergeCheck();
    reload();
    co_return changed;
}

QCoro::Task<QSet<QString>> FamilySync::syncBody()
{
    if (!isEnabled())
        co_return {};
    setSyncing(true);
    std::exception_ptr failure;
    QSet<QString> changed;
    try {
        changed = co_await syncPass();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        m_state->setMeta(QStringLiteral("lastError"), SyncEngine::errorMessage(failure));
        setSyncing(false);
        std::rethrow_exception(failure);
    }
    m_state->setMeta(QStringLiteral("lastSyncAt"), secondsText(m_clock()));
    m_state->setMeta(QStringLiteral("lastError"), std::nullopt);
    setSyncing(false);
    co_return changed;
}

QString FamilySync::secondsText(qint64 ms)
{
    // The shortest text that reads back to the same double, always with a decimal point.
    QString text = QString::number(double(ms) / 1000.0, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<QSet<QString>> FamilySync::syncPass()
{
    admitOwnDevices();
    m_engine->captureLocalChanges();
    co_await m_rekeyer->flushPending();
    co_await m_rekeyer->carryBlobs();
    const auto keys = m_engine->keys();
    if (!keys)
        co_return {};
    m_engine->captureLocalChanges();
    co_await m_engine->push(*keys);
    const QSet<QString> changed = co_await m_rekeyer->pull(*keys, true, 0);
    co_await m_rekeyer->drainOldCircles();
    // What a closed circle refused went on with the key change followed meanwhile.
    if (const auto now = m_engine->keys(); now && now->circleId != keys->circleId)
        co_await m_engine->push(*now);
    auto reconciling = m_rekeyer->reconcileRemovals({});
    co_await reconciling;
    pruneRemovedDevices();
    if (m_engine->keys()) {
        const auto due = m_local->pendingRotateAt();
        if (due && m_clock() >= *due) {
            try {
                co_await m_rekeyer->rotate(std::nullopt);
            } catch (const FamilyError &error) {
                // A key change under way: the rotation stays due for the next pass.
                if (error.kind() != FamilyError::Kind::keyUpdating)
                    throw;
            }
        }
    }
    if (const auto current = m_engine->keys())
        co_await m_engine->downloadMissingImages(*current);
    co_return changed;
}

// ---- whom the family's writes are read by --------------------------------------------------

QList<TrustedDevice> FamilySync::ownDevices() const
{
    QList<TrustedDevice> out;
    if (m_personal && m_personal->keys())
        for (const auto &device : m_personal->trust().all())
            if (!device.removed && device.device != m_device)
                out << device;
    return out;
}

void FamilySync::admitOwnDevices()
{
    // A device of the user's that joins the family through the personal circle knows only the
    // user's devices: the ones here vouch for everyone else they know.
    if (!m_engine->trust().established())
        return;
    for (const auto &device : ownDevices())
        if (!m_engine->trust().find(device.device))
            m_engine->admit(device.device, device.signingKey, {});
}

// ---- creating and joining ---------------------------------------------------------------------

void FamilySync::restampOutbox()
{
    // The queued ops survive the emptied bookkeeping with stamps of the restarted clock.
    const auto queued = m_state->outboxOps(std::numeric_limits<int>::max()).value_or(QList<SyncOp>());
    m_engine->resetBookkeeping(false);
    for (SyncOp op : queued) {
        const auto stamp = m_engine->nextStamp();
        if (!stamp)
            break;
        op.hlc = *stamp;
        m_state->enqueue(op);
    }
}

void FamilySync::resetForNewFamily()
{
    finishPendingClear();
    deleteFamilyRows(true);
    restampOutbox();
    m_local->reset();
    forgetOldCircles();
    setMark(Mark::pendingLeave, std::nullopt);
}

QCoro::Task<void> FamilySync::create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people)
{
    const auto keys = SyncKeys::fromSecret(randomBytes(32));
    auto run = m_lock.run<void>([=, this] { return createBody(*keys, name, includeSelf, people); });
    co_await run;
    reload();
}

QCoro::Task<void> FamilySync::createBody(SyncKeys keys, QString name, bool includeSelf,
                                         QList<std::shared_ptr<Person>> people)
{
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    checkOwnFamily(std::nullopt);
    resetForNewFamily();
    if (!m_engine->beginTrust(std::nullopt, ownDevices()))
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    const QString memberUid = newUid(quint64(m_clock()));
    std::optional<QString> selfPersonUid;
    // One unit of work: a fetch on the way would save the first records, and a failure could
    // then no longer take them back.
    m_store->context().holdSaves();
    const auto release = qScopeGuard([this] { m_store->context().releaseSaves(); });
    try {
        m_store->context().insert(std::make_shared<FamilyMeta>(name));
        if (includeSelf)
            selfPersonUid = m_moves->findOrCreateSelf()->uid();
        for (const auto &person : people)
            person->setScope(QStringLiteral("family"));
        if (m_hooks.create)
            m_hooks.create();
        m_store->context().insert(
            std::make_shared<FamilyMember>(memberUid, selfPersonUid, memberName(), QDateTime::currentDateTime()));
        writeOwnDevice(memberUid, false);
        if (!m_store->save())
            throw SyncFailure(m_store->context().lastError());
    } catch (...) {
        m_store->discardChanges();
        m_local->reset();
        throw;
    }
    QStringList seen;
    if (selfPersonUid) {
        m_local->set(selfPersonKey, *selfPersonUid);
        seen << *selfPersonUid;
    }
    for (const auto &person : people)
        if (!person->uid().isEmpty())
            seen << person->uid();
    m_local->markPeopleSeen(seen);
    m_local->set(memberKey, memberUid);
    m_local->set(familyNameKey, name);
    m_engine->installKeys(keys);
    setMark(Mark::leftCircle, std::nullopt);
    m_engine->captureLocalChanges();
    co_return;
}

QCoro::Task<void> FamilySync::join(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter)
{
    auto run = m_lock.run<void>([=, this] { return joinBody(keys, name, inviter); });
    co_await run;
    reload();
    if (isEnabled())
        runMergeCheck();
}

QCoro::Task<void> FamilySync::pullInvited(SyncKeys keys)
{
    std::exception_ptr failure;
    try {
        auto pulling = m_engine->pullWithKeys(keys);
        co_await pulling;
        auto downloading = m_engine->downloadMissingImages(keys);
        co_await downloading;
        if (m_hooks.pull)
            m_hooks.pull();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        releaseFamilyRecords();
        restampOutbox();
        m_local->reset();
        std::rethrow_exception(failure);
    }
}

QCoro::Task<void> FamilySync::joinBody(SyncKeys keys, QString name, std::optional<DeviceAnchor> inviter)
{
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    checkOwnFamily(keys);
    resetForNewFamily();
    // The inviter's word, and the user's own devices', is what the family's writes are read by.
    if (!m_engine->beginTrust(inviter, ownDevices()))
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    m_local->set(familyNameKey, name);
    auto pulling = pullInvited(keys);
    co_await pulling;
    if (name.isEmpty())
        if (const auto metas = m_store->all<FamilyMeta>(); !metas.isEmpty())
            m_local->set(familyNameKey, metas.first()->name());
    m_engine->installKeys(keys);
    setMark(Mark::leftCircle, std::nullopt);
}

QCoro::Task<void> FamilySync::joinFromSecrets(SyncKeys keys, QString familyName, QString memberUid)
{
    auto run = m_lock.run<void>([=, this] { return joinFromSecretsBody(keys, familyName, memberUid); });
    co_await run;
    reload();
    if (isEnabled())
        runMergeCheck();
}

QCoro::Task<void> FamilySync::joinFromSecretsBody(SyncKeys keys, QString familyName, QString memberUid)
{
    if (isEnabled())
        throw FamilyError::alreadyJoined(m_local->get(familyNameKey).value_or(QString()));
    // This device left that very circle: it does not come back through another's secrets.
    if (mark(Mark::leftCircle) == keys.circleId)
        co_return;
    finishPendingClear();
    deleteFamilyRows(true);
    restampOutbox();
    m_local->reset();
    forgetOldCircles();
    setMark(Mark::pendingLeave, std::nullopt);
    m_local->set(memberKey, memberUid);
    m_local->set(familyNameKey, familyName);
    // The user's own devices let this one in: the family's writes are read by their word.
    if (!m_engine->beginTrust(std::nullopt, ownDevices()))
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    auto pulling = pullInvited(keys);
    co_await pulling;
    if (const auto member = m_store->first<FamilyMember>(FamilyMember::q(FamilyMember::f_uid) == memberUid);
        member && member->personUid())
        m_local->set(selfPersonKey, *member->personUid());
    writeOwnDevice(memberUid, true);
    m_engine->installKeys(keys);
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

// ---- the family secrets record ------------------------------------------------------------------

QCoro::Task<void> FamilySync::adoptSecrets(SyncEngine &personal)
{
    const auto record = personal.state().shadow(QStringLiteral("secrets"), secretsUid()).value;
    if (!record)
        co_return;
    const QString keyText = text(*record, QStringLiteral("familyKey"));
    const auto secret = decodeFamilyKey(keyText);
    const auto keys = secret ? SyncKeys::fromSecret(*secret) : std::nullopt;
    try {
        if (!keyText.isEmpty()) {
            if (!keys)
                co_return;
            if (isEnabled()) {
                if (m_engine->keys() && m_engine->keys()->secret == keys->secret)
                    co_return;
                auto adopting = adoptNewKey(*keys);
                co_await adopting;
            } else {
                auto joining = joinFromSecrets(*keys, text(*record, QStringLiteral("familyName")),
                                               text(*record, QStringLiteral("memberUid")));
                co_await joining;
            }
        } else if (isEnabled()) {
            auto following = followLeave(text(*record, QStringLiteral("left")) != QLatin1String("wipe"));
            co_await following;
        }
    } catch (...) {
        // The next personal run reads the record again and retries.
    }
}

// ---- duplicate people ---------------------------------------------------------------------------

void FamilySync::reloadMergeQuestions()
{
    m_merges->reloadAsked();
}

void FamilySync::runMergeCheck()
{
    m_merges->check();
}

void FamilySync::checkMergeQuestions()
{
    m_merges->check();
}

void FamilySync::markStaleQuestionsRead()
{
    m_merges->dismissStale();
}
