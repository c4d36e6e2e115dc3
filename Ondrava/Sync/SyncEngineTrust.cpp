#include "SyncEngine.h"

#include <QElapsedTimer>

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "CryptoLabels.h"
#include "FamilyRecords.h"
#include "SealedKeyBox.h"
#include "SyncEngineInternals.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QElapsedTimer>
#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace SyncEngineInternals;

namespace {

const QString trustEntity = QStringLiteral("trust");
// Meta values go with the bookkeeping (a circle read afresh starts over); local ones stay.
const QString toldKey = QStringLiteral("trust.told");
const QString deferredKey = QStringLiteral("trust.deferred");
const QString alertKey = QStringLiteral("chain.alert");
const QString legacyKey = QStringLiteral("trust.legacy");
// Devices whose batches name nothing of the others' logs: of the version before.
const QString olderKey = QStringLiteral("trust.older");
const QString repairKey = QStringLiteral("trust.repair");
const QString accountKeyKey = QStringLiteral("trust.account");
const QString byAccountKey = QStringLiteral("trust.byAccount");
const QString retryKey = QStringLiteral("trust.retry");
// When each other device last wrote (its own time, never later than its arrival), this device's
// own last write, and the devices told as silent: kept across key changes, which a device the
// relay kept from one never writes past.
const QString heardKey = QStringLiteral("heard.at");
const QString wroteAtKey = QStringLiteral("heard.own");
const QString silentKey = QStringLiteral("heard.silent");
// How many batches of devices not (yet) known are kept to be read again once they are.
constexpr int kMaxDeferred = 2000;

QByteArray accountAdmission(const QString &device, const QByteArray &signingKey)
{
    return QByteArray(CryptoLabels::accountAdmit) + '\0' + device.toUtf8() + '\0' + signingKey;
}

// A new id starts a chain of its own.
QString ownHeadKey(const QString &circle, const QString &device)
{
    return QStringLiteral("chain.own.%1.%2").arg(circle, device);
}

QString pendingKey(const QString &circle)
{
    return QStringLiteral("chain.pending.") + circle;
}

QString peerKey(const QString &device)
{
    return QStringLiteral("chain.peer.") + device;
}

QString fieldText(const SyncFields &fields, const char *name)
{
    const auto it = fields.constFind(QLatin1String(name));
    return it != fields.cend() && it->kind() == SyncValue::Kind::string ? it->text() : QString();
}

bool fieldFlag(const SyncFields &fields, const char *name)
{
    const auto it = fields.constFind(QLatin1String(name));
    return it != fields.cend() && it->isTruthy();
}

// A refusal the relay answered for good: it kept nothing, so the batch's number is free again.
bool refusedForGood(const RelayError &error)
{
    return error.kind() == RelayError::Kind::forbidden
        || (error.kind() == RelayError::Kind::http && error.status() >= 400 && error.status() < 500
            && error.status() != 408 && error.status() != 429);
}

struct Head
{
    QByteArray chain;
    quint64 seq = 0;
    QByteArray hash;
};

std::optional<Head> readHead(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(u' ');
    if (parts.size() != 3)
        return std::nullopt;
    bool ok = false;
    const quint64 seq = parts.at(1).toULongLong(&ok);
    const QByteArray chain = QByteArray::fromHex(parts.at(0).toLatin1());
    if (!ok || chain.size() != BatchEnvelope::chainSize)
        return std::nullopt;
    return Head{chain, seq, QByteArray::fromHex(parts.at(2).toLatin1())};
}

QString writeHead(const Head &head)
{
    return QStringLiteral("%1 %2 %3")
        .arg(QString::fromLatin1(head.chain.toHex()))
        .arg(head.seq)
        .arg(QString::fromLatin1(head.hash.toHex()));
}

} // namespace

// ---- this device's log ------------------------------------------------------------------------

QCoro::Task<SealedBatch> SyncEngine::sealNext(SyncKeys keys, QList<SyncOp> ops)
{
    SyncState &state = *m_deps.state;
    // A fresh chain wherever this device keeps no head for the circle (a new circle, or state
    // that was lost): its numbers then never repeat ones it already used.
    Head head = readHead(state.local(ownHeadKey(keys.circleId, m_device)).value)
                    .value_or(Head{randomBytes(BatchEnvelope::chainSize), 0, {}});
    const BatchPosition position{m_device, head.chain, head.seq + 1};
    auto keysOfDevice = m_deps.deviceKeys;
    const BatchEnvelope::Signer sign = [keysOfDevice](const QByteArray &message) -> std::optional<QByteArray> {
        return keysOfDevice ? keysOfDevice->sign(message) : std::nullopt;
    };
    // Writing and packing a batch takes a while: a worker does it, so that a long first pass never
    // holds the window for it. Signing needs the keyring, so it stays here.
    // A failure is handed back as its text: the future would give any other exception back as
    // an unnamed one.
    // What this device has taken of the others' logs goes with each batch: a device the relay
    // kept one of them from learns of it from the next batch that reaches it.
    auto packing = QtConcurrent::run(
        [position, previous = head.hash, info = currentDeviceInfo(), ops, heads = chainView(),
         at = now()]() -> std::pair<QByteArray, QString> {
            try {
                return {BatchEnvelope::pack(position, previous, info, ops, heads, at), QString()};
            } catch (const SyncFailure &failure) {
                return {QByteArray(), failure.message()};
            }
        });
    const auto [packed, failure] = co_await packing;
    if (!failure.isEmpty())
        throw SyncFailure(failure);
    co_return BatchEnvelope::sealPacked(keys, position, packed, sign);
}

QCoro::Task<void> SyncEngine::confirmSealed(SyncKeys keys, SealedBatch batch)
{
    const QString head = ownHeadKey(keys.circleId, batch.position.device);
    const QString text = writeHead(Head{batch.position.chain, batch.position.seq, batch.hash});
    const QString pending = pendingKey(keys.circleId);
    // When this device last wrote into the circle it is in: how long the circle has gone on.
    const std::optional<QString> wrote = m_keys && m_keys->circleId == keys.circleId
        ? std::optional<QString>(QString::number(now()))
        : std::nullopt;
    auto writing = writeBookkeeping([head, text, pending, wrote](SyncState &state) {
        return state.transaction([&] {
            state.setLocal(head, text);
            state.setLocal(pending, std::nullopt);
            if (wrote)
                state.setLocal(wroteAtKey, *wrote);
            return true;
        });
    });
    co_await writing;
}

std::optional<std::pair<QByteArray, quint64>> SyncEngine::ownHead(const QString &circleId) const
{
    const auto head = readHead(m_deps.state->local(ownHeadKey(circleId, m_device)).value);
    return head ? std::optional<std::pair<QByteArray, quint64>>(std::make_pair(head->chain, head->seq)) : std::nullopt;
}

qint64 SyncEngine::lastWrittenAt() const
{
    return m_deps.state->local(wroteAtKey).value.value_or(QString()).toLongLong();
}

void SyncEngine::noteKeyChangeKeptFrom(const QString &device)
{
    raiseAlert(IntegrityProblem::keyChangeKept, device);
}

void SyncEngine::noteSplit()
{
    raiseAlert(IntegrityProblem::split, QString());
}

void SyncEngine::noteAccountKeyAhead(bool password)
{
    raiseAlert(password ? IntegrityProblem::accountAhead : IntegrityProblem::accountAheadLinked, QString());
}

QHash<QString, qint64> SyncEngine::heardTimes() const
{
    QHash<QString, qint64> out;
    const auto stored = m_deps.state->local(heardKey).value;
    const auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json();
    if (json.is_object())
        for (auto it = json.begin(); it != json.end(); ++it)
            if (it->is_number_integer())
                out.insert(QString::fromStdString(it.key()), it->get<qint64>());
    return out;
}

void SyncEngine::noteHeard(const OpenedBatch &batch)
{
    // When the device wrote it, as it says, never later than now: a batch the relay held back
    // and gave out late does not make its writer look recent.
    const qint64 nowMs = now();
    const qint64 written = batch.batch.writtenAt > 0 ? std::min(batch.batch.writtenAt, nowMs) : nowMs;
    QHash<QString, qint64> heard = heardTimes();
    const QString &author = batch.position.device;
    const qint64 at = std::max(heard.value(author, 0), written);
    heard.insert(author, at);
    nlohmann::json json = nlohmann::json::object();
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        json[it.key().toStdString()] = it.value();
    SyncState &state = *m_deps.state;
    state.setLocal(heardKey, QString::fromStdString(json.dump()));
    state.markDeviceSeen(author, at / 1000);
}

void SyncEngine::checkSilence()
{
    // The personal circle's devices are the user's own: one that used to write and has said
    // nothing for a day while the others went on is told once, until it is heard again.
    if (m_deps.kind != CircleKind::personal || !m_keys)
        return;
    SyncState &state = *m_deps.state;
    const qint64 limit = silenceAlert.count();
    const qint64 nowMs = now();
    const QHash<QString, qint64> heard = heardTimes();
    qint64 latest = lastWrittenAt();
    for (auto it = heard.cbegin(); it != heard.cend(); ++it)
        latest = std::max(latest, it.value());
    QStringList told = state.local(silentKey).value.value_or(QString()).split(u',', Qt::SkipEmptyParts);
    const QStringList before = told;
    for (auto it = heard.cbegin(); it != heard.cend(); ++it) {
        const QString &device = it.key();
        const bool silent = device != m_device && m_trust->isActive(device) && latest - it.value() > limit
            && nowMs - it.value() > limit;
        if (!silent) {
            told.removeAll(device);
            continue;
        }
        if (told.contains(device))
            continue;
        told << device;
        m_silentDays = int(std::max<qint64>(1, (nowMs - it.value()) / 86'400'000));
        raiseAlert(IntegrityProblem::silent, device);
    }
    if (told != before)
        state.setLocal(silentKey, told.isEmpty() ? std::nullopt : std::optional<QString>(told.join(u',')));
}

QCoro::Task<void> SyncEngine::flushPendingBatch(RelayClient &relay, SyncKeys keys, CancelToken cancel)
{
    SyncState &state = *m_deps.state;
    const auto stored = state.local(pendingKey(keys.circleId)).value;
    if (!stored)
        co_return;
    const auto json = nlohmann::json::parse(stored->toStdString(), nullptr, false);
    const auto envelope =
        json.is_object() && json.contains("e") && json["e"].is_string()
            ? Base64Url::decode(QString::fromStdString(json["e"].get<std::string>()))
            : std::nullopt;
    const auto position = envelope ? BatchEnvelope::peek(*envelope) : std::nullopt;
    if (!position || position->device != m_device || !json.contains("h") || !json["h"].is_string()) {
        state.setLocal(pendingKey(keys.circleId), std::nullopt);
        co_return;
    }
    QStringList ids;
    if (json.contains("ids") && json["ids"].is_array())
        for (const auto &id : json["ids"])
            if (id.is_string())
                ids << QString::fromStdString(id.get<std::string>());
    // The same bytes again: the relay may have kept them the first time, and the number they
    // took must never stand for other content.
    const bool close = json.contains("close") && json["close"].is_boolean() && json["close"].get<bool>();
    QString id;
    QPointer<SyncEngine> self(this);
    try {
        id = co_await relay.upload(*envelope, cancel, close);
    } catch (const RelayError &error) {
        if (!refusedForGood(error) || !self)
            throw;
        state.setLocal(pendingKey(keys.circleId), std::nullopt);
        co_return;
    }
    if (!self)
        throw CancelledError();
    state.markBatchSeen(id);
    const SealedBatch sealed{*envelope, *position,
                             QByteArray::fromHex(QByteArray::fromStdString(json["h"].get<std::string>()))};
    co_await confirmSealed(keys, sealed);
    if (!self)
        throw CancelledError();
    if (!ids.isEmpty() && !state.removeFromOutbox(ids))
        throw SyncFailure(tr("同步记录写入失败"));
    recountPending();
}

QCoro::Task<QString> SyncEngine::uploadBatch(RelayClient &relay, SyncKeys keys, QList<SyncOp> ops, CancelToken cancel,
                                             bool close, QByteArray *envelope)
{
    QPointer<SyncEngine> self(this);
    co_await flushPendingBatch(relay, keys, cancel);
    if (!self)
        throw CancelledError();
    for (auto &op : ops)
        op.device = m_device;
    const SealedBatch sealed = co_await sealNext(keys, ops);
    if (!self)
        throw CancelledError();
    nlohmann::json pending{{"e", Base64Url::encode(sealed.envelope).toStdString()},
                           {"h", sealed.hash.toHex().toStdString()}};
    nlohmann::json ids = nlohmann::json::array();
    for (const auto &op : std::as_const(ops))
        ids.push_back(op.id.toStdString());
    pending["ids"] = ids;
    if (close)
        pending["close"] = true;
    SyncState &state = *m_deps.state;
    auto keeping = writeBookkeeping([key = pendingKey(keys.circleId), text = QString::fromStdString(pending.dump())](
                                        SyncState &written) { return written.setLocal(key, text); });
    const bool kept = co_await keeping;
    if (!self)
        throw CancelledError();
    if (!kept)
        throw SyncFailure(tr("同步记录写入失败"));
    QString id;
    try {
        id = co_await relay.upload(sealed.envelope, cancel, close);
    } catch (const RelayError &error) {
        if (refusedForGood(error) && self)
            state.setLocal(pendingKey(keys.circleId), std::nullopt);
        throw;
    }
    if (!self)
        throw CancelledError();
    co_await confirmSealed(keys, sealed);
    if (!self)
        throw CancelledError();
    if (envelope)
        *envelope = sealed.envelope;
    co_return id;
}

// ---- whom this device believes ------------------------------------------------------------------

std::optional<TrustedDevice> SyncEngine::selfTrust()
{
    if (!m_deps.deviceKeys)
        return std::nullopt;
    const auto signing = m_deps.deviceKeys->signingPublicKey();
    const auto pk = m_deps.deviceKeys->publicKey();
    const auto signature = m_deps.deviceKeys->keySignature(m_device);
    if (!signing || !pk || !signature)
        return std::nullopt;
    TrustedDevice self;
    self.device = m_device;
    self.signingKey = *signing;
    self.publicKey = *pk;
    self.keySignature = *signature;
    if (const auto listed = m_trust->find(m_device))
        self.member = listed->member;
    return self;
}

bool SyncEngine::beginTrust(const std::optional<DeviceAnchor> &anchor, const QList<TrustedDevice> &alsoTrusted)
{
    auto self = selfTrust();
    if (!self)
        return false;
    // A list begun anew is of another family: whose this device is there is bound once the user
    // says who they are, never the member it was in the family before.
    self->member.clear();
    QList<TrustedDevice> devices{*self};
    QSet<QString> listed{m_device};
    if (anchor && anchor->device != m_device && anchor->signingKey.size() == 32) {
        devices << TrustedDevice{anchor->device, anchor->signingKey, {}, {}, false, false, {}, {}, {}, {}};
        listed.insert(anchor->device);
    }
    for (const auto &device : alsoTrusted)
        if (!device.removed && !listed.contains(device.device) && device.signingKey.size() == 32) {
            devices << device;
            listed.insert(device.device);
        }
    SyncState &state = *m_deps.state;
    state.setLocal(repairKey, std::nullopt);
    state.setLocal(legacyKey, std::nullopt);
    return m_trust->start(devices);
}

void SyncEngine::startLegacyTrust()
{
    // Keys kept from before devices signed: nobody else is known by key yet. The circle goes
    // on, but every other device has to be let in again.
    if (!m_keys || m_trust->established() || !beginTrust(std::nullopt))
        return;
    m_deps.state->setLocal(repairKey, QStringLiteral("1"));
}

SyncOp SyncEngine::trustOp(const TrustedDevice &device, const QString &hlc) const
{
    SyncFields fields{{QStringLiteral("device"), SyncValue::string(device.device)},
                      {QStringLiteral("spk"), SyncValue::string(Base64Url::encode(device.signingKey))}};
    if (!device.publicKey.isEmpty() && !device.keySignature.isEmpty()) {
        fields.insert(QStringLiteral("pk"), SyncValue::string(device.publicKey));
        fields.insert(QStringLiteral("pkSig"), SyncValue::string(Base64Url::encode(device.keySignature)));
    }
    // Each change carries its own stamp: a device that passes on an older word never undoes a
    // newer one.
    if (device.removed) {
        fields.insert(QStringLiteral("removed"), SyncValue::boolean(true));
        fields.insert(QStringLiteral("removedBy"), SyncValue::string(device.removedBy));
        fields.insert(QStringLiteral("wipe"), SyncValue::boolean(device.wipe));
        if (!device.changedAt.isEmpty())
            fields.insert(QStringLiteral("removedAt"), SyncValue::string(device.changedAt));
    } else if (!device.changedAt.isEmpty()) {
        fields.insert(QStringLiteral("readmittedAt"), SyncValue::string(device.changedAt));
    }
    if (!device.member.isEmpty())
        fields.insert(QStringLiteral("member"), SyncValue::string(device.member));
    return SyncOp{newUid(quint64(now())), trustEntity, stableUid(trustEntity, device.device), hlc, m_device, fields};
}

bool SyncEngine::queueTrust(const QList<TrustedDevice> &devices)
{
    SyncState &state = *m_deps.state;
    for (const auto &device : devices) {
        const auto hlc = nextStamp();
        if (!hlc || !state.enqueue(trustOp(device, *hlc)))
            return false;
    }
    recountPending();
    return true;
}

bool SyncEngine::tellOwnKeys()
{
    SyncState &state = *m_deps.state;
    if (state.meta(toldKey).value)
        return true;
    const auto self = selfTrust();
    if (!self)
        return false;
    // A family member's devices each vouch for the others in every circle: a device new to it
    // learns from them which member each belongs to.
    QList<TrustedDevice> told{*self};
    if (m_deps.kind == CircleKind::family && !self->member.isEmpty())
        for (const auto &device : m_trust->all())
            if (device.device != m_device && !device.removed && device.member == self->member)
                told << device;
    if (!queueTrust(told))
        return false;
    return state.setMeta(toldKey, QStringLiteral("1"));
}

bool SyncEngine::bindOwnMember(const QString &member)
{
    if (m_deps.kind != CircleKind::family || member.isEmpty() || !m_trust->established())
        return false;
    if (!m_trust->find(m_device)) {
        const auto self = selfTrust();
        if (!self || !m_trust->admit(*self))
            return false;
    }
    const auto own = m_trust->find(m_device);
    if (!own || (!own->member.isEmpty() && own->member != member))
        return false;
    if (own->member == member)
        return true;
    const auto self = m_trust->bind(m_device, member) ? selfTrust() : std::nullopt;
    return self && queueTrust({*self});
}

bool SyncEngine::vouchForMember(const QString &device, const QString &member)
{
    if (m_deps.kind != CircleKind::family || device == m_device || member.isEmpty())
        return false;
    const auto own = m_trust->find(m_device);
    if (!own || own->member != member || !m_trust->bind(device, member))
        return false;
    const auto entry = m_trust->find(device);
    return entry && queueTrust({*entry});
}

QString SyncEngine::memberOf(const QString &device)
{
    const auto entry = m_trust->find(device);
    return entry ? entry->member : QString();
}

bool SyncEngine::admit(const QString &device, const QByteArray &signingKey, const QString &name)
{
    Q_UNUSED(name)
    if (device.isEmpty() || device == m_device || signingKey.size() != 32 || !m_trust->established())
        return false;
    const auto known = m_trust->find(device);
    if (known && known->signingKey != signingKey)
        return false;
    if (known && known->removed) {
        // Let in again by the user's choice: later than its removal, so it stands everywhere.
        const auto stamp = nextStamp();
        if (!stamp || !m_trust->readmit(device, signingKey, *stamp))
            return false;
    } else if (!known) {
        m_trust->admit(TrustedDevice{device, signingKey, {}, {}, false, false, {}, m_device, {}, {}});
    }
    // The newcomer knows only this device: every entry goes out again from here, so it can
    // read the others' writes.
    QList<TrustedDevice> all = m_trust->all();
    return queueTrust(all);
}

bool SyncEngine::withdraw(const QString &device, bool wipe)
{
    if (device == m_device || !m_trust->isActive(device))
        return false;
    const auto stamp = nextStamp();
    if (!stamp || !m_trust->markRemoved(device, m_device, wipe, *stamp))
        return false;
    const auto entry = m_trust->find(device);
    return entry && queueTrust({*entry});
}

void SyncEngine::setAccountKey(const QByteArray &signPublic)
{
    SyncState &state = *m_deps.state;
    const QString text = Base64Url::encode(signPublic);
    if (signPublic.size() != 32 || state.local(accountKeyKey).value == text)
        return;
    state.setLocal(accountKeyKey, text);
    // Writes set aside from devices nobody here knew may carry this key's word.
    state.setMeta(retryKey, QStringLiteral("1"));
}

bool SyncEngine::admitByAccount(const QByteArray &signSeed)
{
    auto self = selfTrust();
    if (!self)
        return false;
    const auto signature =
        AssetCrypto::ed25519Sign(signSeed, accountAdmission(self->device, self->signingKey));
    if (!signature)
        return false;
    const QByteArray accountKey = *AssetCrypto::ed25519PublicKey(signSeed);
    setAccountKey(accountKey);
    SyncState &state = *m_deps.state;
    // Once per circle and password.
    if (state.meta(byAccountKey).value == Base64Url::encode(accountKey))
        return true;
    const auto hlc = nextStamp();
    if (!hlc)
        return false;
    SyncOp op = trustOp(*self, *hlc);
    op.fields->insert(QStringLiteral("acct"), SyncValue::string(Base64Url::encode(*signature)));
    const bool queued = state.enqueue(op) && state.setMeta(byAccountKey, Base64Url::encode(accountKey));
    recountPending();
    return queued;
}

bool SyncEngine::admitByAccountSignature(const OpenedBatch &opened)
{
    const auto stored = m_deps.state->local(accountKeyKey).value;
    const auto accountKey = stored ? Base64Url::decode(*stored) : std::nullopt;
    if (!accountKey || accountKey->size() != 32)
        return false;
    const QString &author = opened.position.device;
    for (const auto &op : opened.batch.ops) {
        if (op.entity != trustEntity || op.device != author || !op.fields || fieldText(*op.fields, "device") != author)
            continue;
        const auto signingKey = Base64Url::decode(fieldText(*op.fields, "spk"));
        const auto signature = Base64Url::decode(fieldText(*op.fields, "acct"));
        if (!signingKey || signingKey->size() != 32 || !signature
            || !AssetCrypto::ed25519Verify(*accountKey, accountAdmission(author, *signingKey), *signature)
            || !BatchEnvelope::verify(opened, *signingKey))
            continue;
        // Whoever knows the password let it in; the others learn it and everyone from here.
        m_trust->admit(TrustedDevice{author, *signingKey, {}, {}, false, false, {}, QStringLiteral("@account"), {}, {}});
        queueTrust(m_trust->all());
        return true;
    }
    return false;
}

void SyncEngine::tellRenamed(const QString &former)
{
    if (former.isEmpty() || !m_trust->established())
        return;
    auto self = selfTrust();
    const auto hlc = self ? nextStamp() : std::nullopt;
    if (!self || !hlc)
        return;
    // The same device under another id: of the same member.
    if (const auto before = m_trust->find(former); before && self->member.isEmpty())
        self->member = before->member;
    m_trust->admit(*self);
    m_trust->bind(m_device, self->member);
    m_trust->markRemoved(former, former, false, *hlc);
    SyncOp op = trustOp(*self, *hlc);
    op.fields->insert(QStringLiteral("formerly"), SyncValue::string(former));
    m_deps.state->enqueue(op);
    m_deps.state->setMeta(toldKey, QStringLiteral("1"));
    recountPending();
}

bool SyncEngine::admitRenamed(const OpenedBatch &opened)
{
    const QString &author = opened.position.device;
    // Several renames may have waited in one batch: each step follows from the one before.
    for (bool progress = true; progress && !m_trust->find(author);) {
        progress = false;
        for (const auto &op : opened.batch.ops) {
            if (op.entity != trustEntity || op.device != author || !op.fields)
                continue;
            const QString device = fieldText(*op.fields, "device");
            const QString former = fieldText(*op.fields, "formerly");
            const auto signingKey = Base64Url::decode(fieldText(*op.fields, "spk"));
            const auto known = former.isEmpty() ? std::nullopt : m_trust->find(former);
            // Only the key pinned for the old id, and only while that id was not removed.
            if (device.isEmpty() || m_trust->find(device) || !known || known->removed || !signingKey
                || *signingKey != known->signingKey || !BatchEnvelope::verify(opened, *signingKey))
                continue;
            m_trust->admit(TrustedDevice{device, *signingKey, {}, {}, false, false, {}, former, {}, known->member});
            m_trust->markRemoved(former, former, false, op.hlc);
            progress = true;
        }
    }
    return m_trust->isActive(author);
}

bool SyncEngine::applyTrustOp(const SyncOp &op, const QString &author)
{
    if (!op.fields)
        return false;
    const SyncFields &fields = *op.fields;
    const QString device = fieldText(fields, "device");
    const auto signingKey = Base64Url::decode(fieldText(fields, "spk"));
    if (device.isEmpty() || device == m_device || stableUid(trustEntity, device) != op.uid || !signingKey
        || signingKey->size() != 32)
        return false;
    const auto known = m_trust->find(device);
    // A pinned key never changes.
    if (known && known->signingKey != *signingKey)
        return false;
    // A removal goes back only by another listed device letting it in again, later.
    if (known && known->removed) {
        const QString readmittedAt = fieldText(fields, "readmittedAt");
        if (readmittedAt.isEmpty() || author == device || !m_trust->isActive(author)
            || !m_trust->readmit(device, *signingKey, readmittedAt))
            return false;
        return true;
    }
    bool changed = false;
    if (!known)
        changed = m_trust->admit(TrustedDevice{device, *signingKey, {}, {}, false, false, {}, author, {}, {}});
    const QString pk = fieldText(fields, "pk");
    const auto keySignature = Base64Url::decode(fieldText(fields, "pkSig"));
    // Only the device's own signature makes a key its own, whoever passes it on.
    if (!pk.isEmpty() && keySignature
        && AssetCrypto::ed25519Verify(*signingKey, deviceKeyStatement(device, pk), *keySignature))
        changed = m_trust->setPublicKey(device, pk, *keySignature) || changed;
    const QString member = fieldText(fields, "member");
    if (m_deps.kind == CircleKind::family && !member.isEmpty() && mayBind(device, member, author))
        changed = m_trust->bind(device, member) || changed;
    // A removal counts in its writer's own name only (its own departure included); one it
    // passes on for another stands once that device's own word arrives.
    const QString by = fieldText(fields, "removedBy");
    if (fieldFlag(fields, "removed") && (by.isEmpty() || by == author)) {
        const QString at = fieldText(fields, "removedAt");
        changed = m_trust->markRemoved(device, author, fieldFlag(fields, "wipe") && author != device,
                                       at.isEmpty() ? op.hlc : at)
            || changed;
    }
    return changed;
}

bool SyncEngine::mayBind(const QString &device, const QString &member, const QString &author)
{
    const auto entry = m_trust->find(device);
    const auto by = m_trust->find(author);
    // Bound once, for good; and only a listed device's word counts.
    if (!entry || !entry->member.isEmpty() || !by || by->removed)
        return false;
    // A device speaks for itself only as the first device of its member: it cannot join a
    // member whose devices are known here.
    if (author == device)
        return m_trust->boundTo(member).isEmpty();
    // A device of that member vouches for its user's other devices, and the device that let
    // this one in for every device it names.
    return by->member == member || by->addedBy.isEmpty();
}

std::optional<QString> SyncEngine::listedDevice(const SyncOp &op)
{
    if (op.fields) {
        const QString named = fieldText(*op.fields, "device");
        if (!named.isEmpty())
            return named;
    }
    const auto uidOf = m_deps.kind == CircleKind::personal ? &SyncEntities::deviceUid : &FamilyDevice::uidOf;
    for (const auto &d : m_trust->all())
        if (uidOf(d.device) == op.uid)
            return d.device;
    return std::nullopt;
}

bool SyncEngine::acceptDeviceListOp(SyncOp &op, const QString &author, bool *trustChanged)
{
    const QString entity = m_deps.kind == CircleKind::personal ? SyncEntities::devices : SyncEntities::familyDevices;
    if (op.entity != entity || !op.fields)
        return true;
    const auto device = listedDevice(op);
    const auto known = device ? m_trust->find(*device) : std::nullopt;
    // An entry for a device no listed device let in is a plant: it never reaches the list.
    if (!known)
        return false;
    SyncFields &fields = *op.fields;
    // Keys come only from the device's own signature (the trust records); a list entry's copy
    // must agree or it goes.
    if (fields.contains(QStringLiteral("pk")) && fieldText(fields, "pk") != known->publicKey)
        fields.remove(QStringLiteral("pk"));
    // Nor does a family device's row say whose it is: its member comes from the list.
    if (m_deps.kind == CircleKind::family && !known->member.isEmpty() && fields.contains(QStringLiteral("memberUid"))
        && fieldText(fields, "memberUid") != known->member)
        fields.insert(QStringLiteral("memberUid"), SyncValue::string(known->member));
    if (m_deps.kind == CircleKind::personal) {
        const bool removed = fieldFlag(fields, "removed");
        const QString by = fields.contains(QStringLiteral("removedBy")) ? fieldText(fields, "removedBy")
                                                                       : known->removedBy;
        // A removal stands when its writer makes it now (its own departure included), or when it
        // repeats one already known.
        const bool makesIt = removed && by == author;
        const bool repeats = known->removed && by == known->removedBy;
        if (makesIt && !known->removed && trustChanged)
            *trustChanged = m_trust->markRemoved(*device, author, fieldFlag(fields, "wipe") && author != *device, op.hlc)
                || *trustChanged;
        if (removed && !makesIt && !repeats) {
            fields.remove(QStringLiteral("removed"));
            fields.remove(QStringLiteral("removedBy"));
            fields.remove(QStringLiteral("wipe"));
        }
        // Only the device that removes another may ask it to erase itself.
        if (fieldFlag(fields, "wipe") && !(makesIt && author != *device) && !(repeats && known->wipe))
            fields.remove(QStringLiteral("wipe"));
        if (fields.contains(QStringLiteral("removedBy")) && !fields.contains(QStringLiteral("removed"))
            && fieldText(fields, "removedBy") != known->removedBy)
            fields.remove(QStringLiteral("removedBy"));
    }
    return !fields.isEmpty();
}

// ---- reading the others' logs ----------------------------------------------------------------------

namespace {

// Whether every op writes a record: none changes whom this device believes, its list of
// devices or the circle's key.
bool onlyRecords(const QList<SyncOp> &ops)
{
    return std::none_of(ops.cbegin(), ops.cend(), [](const SyncOp &op) {
        return op.entity == trustEntity || op.entity == SyncEntities::devices || op.entity == SyncEntities::familyDevices
            || op.entity == QLatin1String("rekey");
    });
}

} // namespace

QCoro::Task<bool> SyncEngine::takeBatch(QString id, QByteArray bytes, SyncKeys keys, OpsHook hook, QSet<QString> &changed)
{
    SyncState &state = *m_deps.state;
    std::optional<OpenedBatch> opened;
    try {
        opened = BatchEnvelope::open(bytes, keys);
    } catch (const SyncCryptoFailure &) {
    } catch (const SyncBatchError &) {
    }
    BatchVerdict verdict = opened ? judge(*opened) : BatchVerdict::drop;
    const bool behind = verdict == BatchVerdict::deferBehind;
    if (behind)
        verdict = BatchVerdict::defer;
    if (verdict == BatchVerdict::defer) {
        auto deferred = deferredBatches();
        deferred << qMakePair(id, opened->position.device);
        setDeferredBatches(deferred);
    }
    const bool applies = verdict == BatchVerdict::apply || (verdict == BatchVerdict::applyOwn && !m_deps.ignoresOwnBatches);
    // A fold of the store's log or of this bookkeeping's that commits set off ends under the
    // writer's lock, its disk syncs with it (and the first commit after it begins the log
    // again, which syncs its header): a batch's writes wait for it here, where the window runs,
    // rather than in their begin or commit.
    const auto storeFolding = [source = m_deps.source, state = m_deps.state] {
        return source->logFolding() || state->logFolding();
    };
    if (applies && storeFolding()) {
        auto breathing = breatheWhileFolding(storeFolding);
        co_await breathing;
    }
    if (applies && onlyRecords(opened->batch.ops)) {
        // A batch of records goes in pieces of a few milliseconds each (a first sync's batches
        // of long notes took a tenth of a second whole), the last with the batch's bookkeeping;
        // the window runs between them. A failure midway leaves the batch unseen, and taking it
        // again merges what went in to the same records.
        const QString author = opened->position.device;
        // Of records alone, so nothing in it changes whom this device believes.
        bool trustChanged = false;
        QList<SyncOp> ops = authoredOps(*opened, &trustChanged);
        if (hook)
            ops = hook(ops);
        for (qsizetype at = 0;;) {
            const qsizetype end = m_appliedPace.pieceEnd(ops, at);
            const bool last = end >= ops.size();
            const QList<SyncOp> piece = ops.mid(at, end - at);
            QElapsedTimer took;
            took.start();
            transactionOrThrow(state, [&] {
                if (last && opened->batch.info)
                    state.setDeviceInfo(author, *opened->batch.info);
                changed.unite(applyBatchOps(piece, author));
                if (!last)
                    return true;
                noteHeard(*opened);
                if (verdict == BatchVerdict::apply) {
                    checkView(*opened);
                    advanceChain(*opened);
                    noteWriterVersion(*opened);
                }
                return state.markBatchSeen(id);
            });
            m_appliedPace.took(ops, at, end, double(took.nsecsElapsed()) / 1e6);
            if (last)
                break;
            at = end;
            // And so does the next piece.
            auto breathing = breatheWhileFolding(storeFolding);
            co_await breathing;
        }
        co_return false;
    }
    bool trustChanged = false;
    // A batch and its bookkeeping are one unit: a failure rolls both back, the batch stays
    // unseen and the pass fails.
    transactionOrThrow(state, [&] {
        if (verdict == BatchVerdict::applyOwn && m_deps.ignoresOwnBatches) {
            // Of its own batches only its key changes are read back, in their place in the log.
            QList<SyncOp> rekeys;
            for (const auto &op : std::as_const(opened->batch.ops))
                if (op.entity == QLatin1String("rekey") && op.device == m_device)
                    rekeys << op;
            if (hook && !rekeys.isEmpty())
                hook(rekeys);
        } else if (applies) {
            const QString &author = opened->position.device;
            if (opened->batch.info)
                state.setDeviceInfo(author, *opened->batch.info);
            const QList<SyncOp> ops = authoredOps(*opened, &trustChanged);
            changed.unite(applyBatchOps(hook ? hook(ops) : ops, author));
            noteHeard(*opened);
            if (verdict == BatchVerdict::apply) {
                checkView(*opened);
                advanceChain(*opened);
                noteWriterVersion(*opened);
            }
        }
        return state.markBatchSeen(id);
    });
    co_return trustChanged || behind;
}

QCoro::Task<void> SyncEngine::takeDeferred(RelayClient &relay, const SyncKeys &keys, const OpsHook &hook,
                                           QSet<QString> &changed)
{
    // Everything once when the account's key came since (a batch may carry its word), else
    // the batches of devices known by now.
    SyncState &state = *m_deps.state;
    bool all = state.meta(retryKey).value.has_value();
    state.setMeta(retryKey, std::nullopt);
    for (bool again = true; again;) {
        again = false;
        QList<QPair<QString, QString>> waiting = deferredBatches();
        QList<QPair<QString, QString>> ready;
        for (const auto &item : std::as_const(waiting))
            if (all || m_trust->find(item.second))
                ready << item;
        all = false;
        if (ready.isEmpty())
            co_return;
        for (const auto &item : std::as_const(ready))
            waiting.removeAll(item);
        setDeferredBatches(waiting);
        for (qsizetype i = 0; i < ready.size(); ++i) {
            QByteArray bytes;
            try {
                bytes = co_await relay.download(ready.at(i).first);
            } catch (const RelayError &error) {
                // Gone from the relay: nothing left to read. Anything else is tried again.
                if (error.kind() == RelayError::Kind::http && error.status() == 404)
                    continue;
                setDeferredBatches(deferredBatches() + ready.mid(i));
                throw;
            }
            auto taking = takeBatch(ready.at(i).first, bytes, keys, hook, changed);
            again = co_await taking || again;
        }
    }
}

// ---- what a pull shows ------------------------------------------------------------------------

QString SyncEngine::integrityAlert() const
{
    return m_deps.state->local(alertKey).value.value_or(QString());
}

void SyncEngine::acknowledgeIntegrityAlert()
{
    m_deps.state->setLocal(alertKey, std::nullopt);
    m_deps.state->setLocal(legacyKey, std::nullopt);
    m_deps.state->setLocal(olderKey, std::nullopt);
    emit integrityAlertChanged();
}

bool SyncEngine::needsRepairing() const
{
    if (!m_deps.state->local(repairKey).value)
        return false;
    // Mended as soon as one other device is believed again.
    for (const auto &device : m_trust->all())
        if (device.device != m_device && !device.removed)
            return false;
    return true;
}

QStringList SyncEngine::olderWriters() const
{
    QStringList names;
    const auto stored = m_deps.state->local(olderKey).value;
    for (const QString &device : stored ? stored->split(u',', Qt::SkipEmptyParts) : QStringList())
        if (m_trust->isActive(device))
            names << deviceLabel(device);
    return names;
}

void SyncEngine::noteWriterVersion(const OpenedBatch &batch)
{
    SyncState &state = *m_deps.state;
    QStringList devices = state.local(olderKey).value.value_or(QString()).split(u',', Qt::SkipEmptyParts);
    const QString &author = batch.position.device;
    const bool older = !batch.batch.viewed;
    if (devices.contains(author) == older)
        return;
    if (older)
        devices << author;
    else
        devices.removeAll(author);
    state.setLocal(olderKey, devices.isEmpty() ? std::nullopt : std::optional<QString>(devices.join(u',')));
    emit integrityAlertChanged();
}

QStringList SyncEngine::outdatedWriters() const
{
    const auto stored = m_deps.state->local(legacyKey).value;
    return stored ? stored->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

QString SyncEngine::deviceLabel(const QString &device) const
{
    SyncState &state = *m_deps.state;
    if (const auto entry = state.rosterEntry(device).value; entry && !entry->name.trimmed().isEmpty())
        return entry->name.trimmed();
    for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
        if (peer.id == device && !peer.info.name.trimmed().isEmpty())
            return peer.info.name.trimmed();
    return tr("设备 %1").arg(device.left(4).toUpper());
}

void SyncEngine::raiseAlert(IntegrityProblem problem, const QString &device)
{
    const QString name = deviceLabel(device);
    QString text;
    switch (problem) {
    case IntegrityProblem::missing:
        text = tr("同步服务器上少了『%1』的修改记录：可能有人动过服务器上的数据。").arg(name);
        break;
    case IntegrityProblem::replayed:
        text = tr("同步服务器把『%1』早先的修改又发了一遍，已经忽略：可能有人动过服务器上的数据。").arg(name);
        break;
    case IntegrityProblem::forked:
        text = tr("『%1』的修改记录出现了两个不同的版本，已经忽略后来的那个：这台设备可能被还原过，或者有人冒用了它。")
                   .arg(name);
        break;
    case IntegrityProblem::forged:
        text = tr("收到一份签名对不上的修改，已经丢弃：有人在冒用『%1』。").arg(name);
        break;
    case IntegrityProblem::keyChangeKept:
        text = tr("同步服务器没让『%1』看到这台设备更换同步密钥，它还在旧的同步圈里写：已经把这次更换重新发了一遍。可能有人动过服务器上的数据。")
                   .arg(name);
        break;
    case IntegrityProblem::accountAhead:
        text = tr("岚朵账号里的同步密钥已经换过，同步服务器上却没有这次更换：可能有人动过服务器上的数据。输入账号密码后，这台设备会跟上新的同步圈。");
        break;
    case IntegrityProblem::accountAheadLinked:
        text = tr("岚朵账号里的同步密钥已经换过，同步服务器上却没有这次更换：可能有人动过服务器上的数据。请在已经跟上的设备上重新连接这台设备。");
        break;
    case IntegrityProblem::split:
        text = tr("同步服务器给不同设备看的同步密钥更换不一样，把同步圈分成了两个：所有设备已经按同一个规则回到一个同步圈，这台设备在另一边写的修改会一起带过去。可能有人动过服务器上的数据。");
        break;
    case IntegrityProblem::silent:
        text = tr("『%1』已经 %n 天没有同步了，其他设备一直在同步。如果它一直开着，可能是同步服务器扣下了它的修改，比如它更换同步密钥的记录。",
                  nullptr, m_silentDays)
                   .arg(name);
        break;
    }
    // Each problem is told until the user has seen them all: a later one does not hide an
    // earlier one.
    QStringList lines = integrityAlert().split(u'\n', Qt::SkipEmptyParts);
    if (lines.contains(text))
        return;
    lines << text;
    constexpr qsizetype kMaxLines = 6;
    if (lines.size() > kMaxLines)
        lines = lines.mid(lines.size() - kMaxLines);
    m_deps.state->setLocal(alertKey, lines.join(u'\n'));
    emit integrityAlertChanged();
}

void SyncEngine::noteOutdatedWriter(const SyncBatch &batch)
{
    const QString name = batch.info && !batch.info->name.trimmed().isEmpty() ? batch.info->name.trimmed()
                                                                              : deviceLabel(batch.device);
    QStringList names = outdatedWriters();
    if (names.contains(name))
        return;
    names << name;
    m_deps.state->setLocal(legacyKey, names.join(u'\n'));
    emit integrityAlertChanged();
}

SyncEngine::ChainVerdict SyncEngine::checkChain(const OpenedBatch &batch)
{
    SyncState &state = *m_deps.state;
    const auto stored = state.meta(peerKey(batch.position.device)).value;
    const auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json::object();
    const std::string chain = batch.position.chain.toHex().toStdString();
    const auto entry = json.is_object() ? json.find(chain) : json.end();
    if (json.is_object() && entry != json.end() && entry->is_array() && entry->size() == 2 && (*entry)[0].is_number_unsigned()
        && (*entry)[1].is_string()) {
        const quint64 last = (*entry)[0].get<quint64>();
        const QByteArray lastHash = QByteArray::fromHex(QByteArray::fromStdString((*entry)[1].get<std::string>()));
        if (batch.position.seq == last)
            return batch.hash == lastHash ? ChainVerdict::duplicate : ChainVerdict::forked;
        if (batch.position.seq < last)
            return ChainVerdict::replayed;
        if (batch.position.seq == last + 1)
            return batch.previous == lastHash ? ChainVerdict::next : ChainVerdict::forked;
        return ChainVerdict::gap;
    }
    if (batch.position.seq == 1 && batch.previous.isEmpty())
        return ChainVerdict::next;
    return ChainVerdict::gap;
}

std::optional<std::pair<quint64, QByteArray>> SyncEngine::chainRecord(const QString &device, const QByteArray &chain) const
{
    const auto stored = m_deps.state->meta(peerKey(device)).value;
    const auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json();
    if (!json.is_object())
        return std::nullopt;
    const auto entry = json.find(chain.toHex().toStdString());
    if (entry == json.end() || !entry->is_array() || entry->size() != 2 || !(*entry)[0].is_number_unsigned()
        || !(*entry)[1].is_string())
        return std::nullopt;
    return std::make_pair((*entry)[0].get<quint64>(),
                          QByteArray::fromHex(QByteArray::fromStdString((*entry)[1].get<std::string>())));
}

QList<ChainHead> SyncEngine::chainView() const
{
    QList<ChainHead> out;
    SyncState &state = *m_deps.state;
    for (const auto &device : m_trust->all()) {
        if (device.device == m_device)
            continue;
        const auto stored = state.meta(peerKey(device.device)).value;
        const auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json();
        if (!json.is_object())
            continue;
        for (auto it = json.begin(); it != json.end(); ++it) {
            const QByteArray chain = QByteArray::fromHex(QByteArray::fromStdString(it.key()));
            if (chain.size() != BatchEnvelope::chainSize || !it->is_array() || it->size() != 2
                || !(*it)[0].is_number_unsigned() || !(*it)[1].is_string())
                continue;
            out << ChainHead{device.device, chain, (*it)[0].get<quint64>(),
                             QByteArray::fromHex(QByteArray::fromStdString((*it)[1].get<std::string>()))};
        }
    }
    return out;
}

void SyncEngine::checkView(const OpenedBatch &batch)
{
    const QString &author = batch.position.device;
    QSet<QString> waiting;
    for (const auto &item : deferredBatches())
        waiting.insert(item.second);
    for (const auto &head : batch.batch.heads) {
        if (head.device == author || head.device == m_device || waiting.contains(head.device))
            continue;
        const auto known = m_trust->find(head.device);
        if (!known || known->removed)
            continue;
        // The writer took that batch before it wrote this one, so the relay listed it earlier:
        // one this device was not given, or another version of it, is the relay's doing.
        const auto taken = chainRecord(head.device, head.chain);
        if (!taken || taken->first < head.seq)
            raiseAlert(IntegrityProblem::missing, head.device);
        else if (taken->first == head.seq && !taken->second.isEmpty() && taken->second != head.hash)
            raiseAlert(IntegrityProblem::forked, head.device);
    }
}

void SyncEngine::advanceChain(const OpenedBatch &batch)
{
    SyncState &state = *m_deps.state;
    const QString key = peerKey(batch.position.device);
    const auto stored = state.meta(key).value;
    auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json::object();
    if (!json.is_object())
        json = nlohmann::json::object();
    json[batch.position.chain.toHex().toStdString()] = {batch.position.seq, batch.hash.toHex().toStdString()};
    state.setMeta(key, QString::fromStdString(json.dump()));
}

QList<QPair<QString, QString>> SyncEngine::deferredBatches() const
{
    QList<QPair<QString, QString>> out;
    const auto stored = m_deps.state->meta(deferredKey).value;
    const auto json = stored ? nlohmann::json::parse(stored->toStdString(), nullptr, false) : nlohmann::json();
    if (json.is_array())
        for (const auto &item : json)
            if (item.is_array() && item.size() == 2 && item[0].is_string() && item[1].is_string())
                out << qMakePair(QString::fromStdString(item[0].get<std::string>()),
                                 QString::fromStdString(item[1].get<std::string>()));
    return out;
}

void SyncEngine::setDeferredBatches(const QList<QPair<QString, QString>> &batches)
{
    nlohmann::json json = nlohmann::json::array();
    // The newest are kept: a device that never becomes known cannot fill the list for ever.
    for (qsizetype i = qMax<qsizetype>(0, batches.size() - kMaxDeferred); i < batches.size(); ++i)
        json.push_back({batches.at(i).first.toStdString(), batches.at(i).second.toStdString()});
    m_deps.state->setMeta(deferredKey,
                            batches.isEmpty() ? std::nullopt : std::optional<QString>(QString::fromStdString(json.dump())));
}

SyncEngine::BatchVerdict SyncEngine::judge(const OpenedBatch &opened)
{
    if (opened.version == 1) {
        noteOutdatedWriter(opened.batch);
        return BatchVerdict::drop;
    }
    const QString &author = opened.position.device;
    auto known = m_trust->find(author);
    if (!known && author != m_device && (admitRenamed(opened) || admitByAccountSignature(opened))) {
        known = m_trust->find(author);
        // Let in by its own word (the account's signature, a rename): what it wrote before,
        // set aside while nobody here knew it, is read first and this batch after it, in the
        // order of its log.
        const auto waiting = deferredBatches();
        if (known && std::any_of(waiting.cbegin(), waiting.cend(), [&](const auto &item) { return item.second == author; }))
            return BatchVerdict::deferBehind;
    }
    // This device's own earlier writes count as its own (a device that erased its records and
    // joined again gets them back), whatever chain they were in.
    if (author == m_device)
        return known && BatchEnvelope::verify(opened, known->signingKey) ? BatchVerdict::applyOwn
                                                                          : BatchVerdict::drop;
    if (!known)
        return BatchVerdict::defer;
    // What a removed device writes, or what it writes under another's name, never counts.
    if (known->removed)
        return BatchVerdict::drop;
    if (!BatchEnvelope::verify(opened, known->signingKey)) {
        raiseAlert(IntegrityProblem::forged, author);
        return BatchVerdict::drop;
    }
    switch (checkChain(opened)) {
    case ChainVerdict::next:
        return BatchVerdict::apply;
    case ChainVerdict::duplicate:
        return BatchVerdict::drop;
    case ChainVerdict::replayed:
        raiseAlert(IntegrityProblem::replayed, author);
        return BatchVerdict::drop;
    case ChainVerdict::forked:
        raiseAlert(IntegrityProblem::forked, author);
        return BatchVerdict::drop;
    case ChainVerdict::gap:
        // What came is the device's own: it is taken, and the hole is shown.
        raiseAlert(IntegrityProblem::missing, author);
        return BatchVerdict::apply;
    }
    return BatchVerdict::drop;
}

QList<SyncOp> SyncEngine::authoredOps(const OpenedBatch &opened, bool *trustChanged)
{
    const QString &author = opened.position.device;
    QList<SyncOp> ops;
    // Trust records first: a batch that lets a device in may carry that device's entry too.
    // The author's own entry leads: what it says of itself decides what it may say of others.
    const QString ownEntry = stableUid(trustEntity, author);
    for (const bool own : {true, false})
        for (const auto &op : opened.batch.ops)
            if (op.device == author && op.entity == trustEntity && (op.uid == ownEntry) == own)
                *trustChanged = applyTrustOp(op, author) || *trustChanged;
    for (SyncOp op : opened.batch.ops) {
        if (op.device != author || op.entity == trustEntity)
            continue;
        if (acceptDeviceListOp(op, author, trustChanged))
            ops << std::move(op);
    }
    return ops;
}
