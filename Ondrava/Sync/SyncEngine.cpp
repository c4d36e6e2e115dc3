#include "SyncEngine.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CircleRekey.h"
#include "CryptoLabels.h"
#include "DeviceIdentity.h"
#include "SealedKeyBox.h"
#include "SyncDataSource.h"
#include "SyncDevice.h"
#include "SyncState.h"
#include "TextCut.h"
#include "Uid.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QLocale>
#include <QNetworkInformation>
#include <QPointer>
#include <QSysInfo>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString devicesEntity = QStringLiteral("devices");
const QString removedByKey = QStringLiteral("roster.removedBy");
const QString joinCheckKey = QStringLiteral("roster.joinCheck");
constexpr int kListLimit = 100;
constexpr int kDownloadGroup = 8;
constexpr int kProgressFrom = 20;
constexpr int kUploadGroup = 4;
constexpr int kImageGroup = 6;
constexpr int kImageProgressFrom = 3;
// Reads of the records in slices before one taken at once.
constexpr int kCaptureAttempts = 3;
// A blob the relay refused as too large: never sent again until the bookkeeping is reset.
constexpr char kRejected[] = "2";
// A last update when turning off, joining or enabling is bounded.
constexpr std::chrono::milliseconds kLastUpdateLimit{5000};

void collectHashes(const SyncValue &value, QSet<QString> &out)
{
    if (value.kind() == SyncValue::Kind::string && value.text().startsWith(QLatin1String("sha256:")))
        out.insert(value.text().mid(7));
    else if (value.kind() == SyncValue::Kind::array)
        for (const auto &item : value.items())
            collectHashes(item, out);
}

bool isHash(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

QCoro::Task<void> catchVoid(QCoro::Task<void> task, std::exception_ptr *error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

QString shortestSeconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'g', 17);
}

std::optional<double> readSeconds(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QCoro::Task<void> catchInto(QCoro::Task<QByteArray> task, QByteArray *out, std::exception_ptr *error)
{
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// Runs `work` as one transaction: an exception inside rolls it back and is thrown again
// after, and a refused commit fails the pass.
void transactionOrThrow(SyncState &state, const std::function<bool()> &work)
{
    std::exception_ptr failure;
    const bool committed = state.transaction([&] {
        try {
            return work();
        } catch (...) {
            failure = std::current_exception();
            return false;
        }
    });
    if (failure)
        std::rethrow_exception(failure);
    if (!committed)
        throw SyncFailure(SyncEngine::tr("同步记录写入失败"));
}


// Marks the engine as writing into the store for as long as it lives, however the writing ends.
struct Applying
{
    bool &flag;
    explicit Applying(bool &f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
};

// Runs `body` as one unit of the store: all of it saved, or none. False when the store would
// not begin or could not save it.
bool applyAsOne(SyncDataSource &source, const std::function<void()> &body)
{
    if (!source.beginApplying())
        return false;
    try {
        body();
    } catch (...) {
        source.finishApplying(false);
        throw;
    }
    return source.finishApplying(true);
}

} // namespace

SyncRemovalError::SyncRemovalError(Kind kind)
    : SyncFailure(kind == Kind::cannotRemoveSelf ? SyncEngine::tr("不能移除本设备")
                  : kind == Kind::notEnabled     ? SyncEngine::tr("这台设备还没有开启同步")
                                                 : SyncEngine::tr("同步密钥正在更新，请稍后再试"))
    , m_kind(kind)
{
}

namespace {

const QString pendingRemovalsKey = QStringLiteral("roster.pendingRemovals");
const QString removeWipeKey = QStringLiteral("roster.removeWipe");
const QString phraseStaleKey = QStringLiteral("roster.phraseStale");
const QString cutOffKey = QStringLiteral("roster.cutOff");

// The personal circle as its re-keyer sees it: recipients from the roster, removals and
// exclusions through the engine.
class PersonalRekeyHost : public CircleRekeyHost
{
public:
    explicit PersonalRekeyHost(SyncEngine &engine) : m_engine(engine) {}

    QList<QPair<QString, QString>> recipients(const std::optional<QString> &removed) override
    {
        m_engine.refreshOwnRosterEntry();
        QList<QPair<QString, QString>> out;
        bool self = false;
        for (const auto &entry : m_engine.state().roster().value_or(QList<SyncDevice>{})) {
            if (entry.removed || entry.pk.isEmpty() || (removed && entry.device == *removed))
                continue;
            out << qMakePair(entry.device, entry.pk);
            self |= entry.device == m_engine.device();
        }
        if (!self && m_engine.deviceKeys())
            if (const auto pk = m_engine.deviceKeys()->publicKey())
                out << qMakePair(m_engine.device(), *pk);
        return out;
    }

    std::unique_ptr<CircleRekeyWatch> makeWatch() override { return std::make_unique<Watch>(&m_engine); }

    QCoro::Task<void> wasExcluded(Rekey) override { co_await m_engine.handleExclusion(); }
    QCoro::Task<void> rotateForRemoval(QString device) override { co_await m_engine.rotateForRemoval(device); }
    void clearPendingRotate() override {}
    void clearProvisional() override {}
    void rekeyDidFinish() override
    {
        m_engine.state().setLocal(phraseStaleKey, QStringLiteral("1"));
        m_engine.refreshState();
    }
    QCoro::Task<void> announceSelf(SyncKeys) override
    {
        m_engine.state().setLocal(phraseStaleKey, QStringLiteral("1"));
        m_engine.refreshState();
        co_return;
    }
    bool isProvisional() const override { return false; }
    [[noreturn]] void throwBusy() override { throw SyncRemovalError(SyncRemovalError::Kind::keyUpdating); }

private:
    class Watch : public CircleRekeyWatch
    {
    public:
        explicit Watch(SyncEngine *engine) : m_engine(engine) {}
        void observe(const SyncOp &) override {}
        QCoro::Task<void> finish() override { co_return; }
        QCoro::Task<void> settle(std::optional<QString> circleId) override
        {
            if (!m_engine || !m_engine->keys() || !circleId || *circleId != m_engine->keys()->circleId)
                co_return;
            if (const auto record = m_engine->removalRecordOfSelf())
                co_await m_engine->applyRemovalOfSelf(*record);
        }

    private:
        QPointer<SyncEngine> m_engine;
    };

    SyncEngine &m_engine;
};

} // namespace

SyncEngine::SyncEngine(Config config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_device(m_config.device)
{
    if (!m_config.clock)
        m_config.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
    if (!m_config.deviceInfo)
        m_config.deviceInfo = &SyncEngine::systemDeviceInfo;
    m_merger = std::make_unique<SyncMerger>(*m_config.state, m_device);
    if (m_config.kind == CircleKind::personal && m_config.vault && m_config.deviceKeys) {
        m_rekeyHost = std::make_unique<PersonalRekeyHost>(*this);
        const auto clock = m_config.clock;
        auto deviceKeys = m_config.deviceKeys;
        m_rekeyer = std::make_unique<CircleRekeyer>(
            *this, std::make_unique<OldCircles>(m_config.vault, QStringLiteral("personal.oldCircles"), clock),
            [deviceKeys] { return deviceKeys->privateKey(); }, clock, QByteArray(CryptoLabels::circleRekey),
            *m_rekeyHost);
    }
    m_debounce.setSingleShot(true);
    connect(&m_debounce, &QTimer::timeout, this, [this] { syncNow(); });

    if (m_config.secrets && m_config.secrets->blocks())
        m_keysPending = true; // read off the GUI thread before the first pass
    else
        loadKeys();
    m_isEnabled = m_keys.has_value();
    if (const auto seconds = readSeconds(m_config.state->meta(QStringLiteral("lastSync")).value))
        m_lastSync = QDateTime::fromMSecsSinceEpoch(qint64(*seconds * 1000), Qt::UTC);
    m_pendingCount = int(m_config.state->outboxCount().value_or(0));
    if (m_keyringUnavailable)
        m_lastError = keyringUnavailableText();
    refreshState();
}

SyncEngine::~SyncEngine() = default;



QString SyncEngine::deviceId(AppDefaults &defaults, SyncState *state)
{
    if (state) {
        const auto stored = state->local(QStringLiteral("sync.device"));
        if (stored.value && stored.value->size() == 8)
            return *stored.value;
    }
    QString id = defaults.string(QStringLiteral("sync.device"));
    if (id.size() != 8)
        id = AssetCrypto::hexString(randomBytes(4));
    if (state)
        state->setLocal(QStringLiteral("sync.device"), id);
    defaults.setValue(QStringLiteral("sync.device"), id);
    return id;
}

SyncDeviceInfo SyncEngine::systemDeviceInfo()
{
    static const SyncDeviceInfo info = [] {
        SyncDeviceInfo out;
        out.model = DeviceIdentity::modelName();
        out.name = DeviceIdentity::computerName();
        out.platform = QStringLiteral("linux");
        out.app = DeviceIdentity::appVersion();
        return out;
    }();
    return info;
}

QString SyncEngine::keyringUnavailableText()
{
    return tr("系统钥匙串不可用，解锁后才能同步。");
}

bool SyncEngine::loadKeys()
{
    if (!m_config.secrets) {
        m_keyringUnavailable = false;
        setKeys(std::nullopt);
        return true;
    }
    return applyLoaded(m_config.secrets->load());
}

namespace {

// A keyring that may hold its caller (an unlock prompt) is asked on a worker; the answer comes
// back on the caller's thread.
QCoro::Task<SyncSecretStore::Loaded> loadSecret(std::shared_ptr<SyncSecretStore> secrets)
{
    if (!secrets->blocks())
        co_return secrets->load();
    QFuture<SyncSecretStore::Loaded> reading = QtConcurrent::run([secrets] { return secrets->load(); });
    const SyncSecretStore::Loaded loaded = co_await reading;
    co_return loaded;
}

QCoro::Task<bool> storeSecret(std::shared_ptr<SyncSecretStore> secrets, std::optional<QByteArray> secret)
{
    if (!secrets->blocks())
        co_return secrets->save(secret);
    QFuture<bool> saving = QtConcurrent::run([secrets, secret] { return secrets->save(secret); });
    const bool saved = co_await saving;
    co_return saved;
}

} // namespace

QCoro::Task<bool> SyncEngine::ensureKeys()
{
    if (!m_keysPending && !m_keyringUnavailable)
        co_return true;
    if (!m_config.secrets || !m_config.secrets->blocks()) {
        const bool loaded = loadKeys();
        co_return loaded;
    }
    QPointer<SyncEngine> self(this);
    // Named, not a temporary: GCC 12 mishandles temporaries inside a co_await expression.
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(m_config.secrets);
    const SyncSecretStore::Loaded loaded = co_await reading;
    if (!self)
        co_return false;
    const bool applied = applyLoaded(loaded);
    co_return applied;
}

QCoro::Task<bool> SyncEngine::saveSecret(std::optional<QByteArray> secret)
{
    if (!m_config.secrets)
        co_return false;
    QCoro::Task<bool> saving = storeSecret(m_config.secrets, std::move(secret));
    const bool saved = co_await saving;
    co_return saved;
}

bool SyncEngine::applyLoaded(const SyncSecretStore::Loaded &loaded)
{
    m_keysPending = false;
    m_keyringUnavailable = loaded.status == SyncSecretStore::Status::unavailable;
    if (m_keyringUnavailable)
        return false;
    setKeys(loaded.status == SyncSecretStore::Status::found ? SyncKeys::fromSecret(loaded.secret) : std::nullopt);
    return true;
}

void SyncEngine::setKeys(std::optional<SyncKeys> keys)
{
    const QString before = m_keys ? m_keys->circleId : QString();
    const QString after = keys ? keys->circleId : QString();
    m_keys = std::move(keys);
    if (before != after && onKeysChanged)
        onKeysChanged();
}

qint64 SyncEngine::now() const
{
    return m_config.clock();
}

SyncDeviceInfo SyncEngine::currentDeviceInfo() const
{
    SyncDeviceInfo info = m_config.deviceInfo();
    if (m_config.defaults) {
        const QString name = m_config.defaults->string(QStringLiteral("sync.deviceName")).trimmed();
        if (!name.isEmpty())
            info.name = name;
    }
    return info;
}

std::unique_ptr<RelayClient> SyncEngine::relayFor(const SyncKeys &keys) const
{
    if (!m_config.relayBase)
        throw SyncFailure(m_config.relayProblem.isEmpty() ? tr("没有设置同步服务器地址，同步不可用")
                                                          : m_config.relayProblem);
    return std::make_unique<RelayClient>(*m_config.relayBase, keys.circleId, keys.authToken, m_config.session,
                                         QList<double>{1.0, 3.0}, m_config.sleep);
}

QByteArray SyncEngine::sealBatch(const SyncKeys &keys, const QList<SyncOp> &ops) const
{
    const auto batch = encodeBatch(m_device, currentDeviceInfo(), ops);
    if (!batch)
        throw SyncFailure(tr("同步操作含有无法保存的数值"));
    return sealEnvelope(compressBatch(*batch), keys.encKey);
}

// Observable fields change, and notify, only when the value differs.
void SyncEngine::setEnabled(bool value)
{
    if (m_isEnabled != value) {
        m_isEnabled = value;
        emit isEnabledChanged();
    }
}

void SyncEngine::setSyncing(bool value)
{
    if (m_isSyncing != value) {
        m_isSyncing = value;
        emit isSyncingChanged();
    }
}

void SyncEngine::setLastSync(const QDateTime &value)
{
    if (m_lastSync != value) {
        m_lastSync = value;
        emit lastSyncChanged();
    }
}

void SyncEngine::setLastError(const QString &value)
{
    if (m_lastError != value) {
        m_lastError = value;
        emit lastErrorChanged();
    }
}

void SyncEngine::setPendingCount(qint64 value)
{
    if (m_pendingCount != int(value)) {
        m_pendingCount = int(value);
        emit pendingCountChanged();
    }
}

void SyncEngine::setProgress(const QString &value)
{
    if (m_progress != value) {
        m_progress = value;
        emit progressChanged();
    }
}

void SyncEngine::recountPending()
{
    if (const auto count = m_config.state->outboxCount())
        setPendingCount(*count);
}

// ---- capture -------------------------------------------------------------------------

bool SyncEngine::prepareCapture()
{
    if (!m_isEnabled)
        return false;
    m_config.source->assignUids();
    adoptShadowFields();
    return true;
}

QList<SyncOp> SyncEngine::captureLocalChanges(bool settleFamilyLeave)
{
    if (!prepareCapture())
        return {};
    return captureFrom(m_config.source->snapshot(), settleFamilyLeave);
}

QCoro::Task<QList<SyncOp>> SyncEngine::captureLocalChangesInSteps(bool settleFamilyLeave)
{
    if (!prepareCapture())
        co_return QList<SyncOp>{};
    SyncDataSource &source = *m_config.source;
    QPointer<SyncEngine> self(this);
    SyncState &state = *m_config.state;
    for (int attempt = 0; attempt < kCaptureAttempts; ++attempt) {
        auto reader = source.snapshotReader();
        // Counted before the first slice: a change applied after the last one (a reader read
        // at once never reports one) would otherwise look like a local revert.
        const quint64 shadowWrites = state.shadowWrites();
        const auto writtenMeanwhile = [&] { return reader->changed() || state.shadowWrites() != shadowWrites; };
        for (bool more = true; more && !writtenMeanwhile();) {
            more = reader->next(captureSlice);
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                throw CancelledError();
        }
        // Slices read across writes may not fit together (an applied change read half
        // before, half after, would come back as a local one): read again.
        if (writtenMeanwhile())
            continue;
        const SyncLocalSnapshot snapshot = reader->take();
        const QStringList entities = source.entities();
        const SyncSnapshot *shadow = state.shadowMap();
        if (!shadow)
            co_return captureFrom(snapshot, settleFamilyLeave); // fails with the reason
        // The comparison over copies on a worker; the stamps and writes here, and only
        // when neither the records nor the shadow were written meanwhile.
        QFuture<SyncCapturePlan> comparing
            = QtConcurrent::run([snapshot, copy = *shadow, entities] { return SyncMerger::compare(snapshot, copy, entities); });
        co_await comparing;
        if (!self)
            throw CancelledError();
        if (writtenMeanwhile())
            continue;
        if (!m_isEnabled)
            co_return QList<SyncOp>{};
        co_return settleCapture(m_merger->write(snapshot, entities, comparing.result()), settleFamilyLeave);
    }
    // Written to all along: read at once, as it stands now.
    co_return captureLocalChanges(settleFamilyLeave);
}

QList<SyncOp> SyncEngine::captureFrom(const SyncLocalSnapshot &snapshot, bool settleFamilyLeave)
{
    return settleCapture(m_merger->capture(snapshot, m_config.source->entities()), settleFamilyLeave);
}

QList<SyncOp> SyncEngine::settleCapture(const std::optional<QList<SyncOp>> &ops, bool settleFamilyLeave)
{
    SyncDataSource &source = *m_config.source;
    if (!ops) {
        const QString why = m_merger->errorString();
        throw SyncFailure(why.isEmpty() ? tr("本机数据暂时无法读取，这次没有同步") : why);
    }
    if (m_config.kind == CircleKind::personal)
        source.exportSecrets();
    if (!m_merger->rosterFixups().isEmpty()) {
        m_applying = true;
        for (const auto &change : m_merger->rosterFixups())
            source.apply(change);
        m_applying = false;
    }
    recountPending();
    if (settleFamilyLeave && m_config.kind == CircleKind::personal && familyCalls.clearPendingLeave)
        familyCalls.clearPendingLeave();
    return *ops;
}

// ---- push ----------------------------------------------------------------------------

QCoro::Task<void> SyncEngine::push(SyncKeys keys)
{
    auto relay = relayFor(keys);
    co_await uploadPendingBlobs(*relay, keys);
    co_await pushOutbox(*relay, keys);
}

// ---- pictures ------------------------------------------------------------------------

QCoro::Task<void> SyncEngine::uploadPendingBlobs(RelayClient &relay, SyncKeys keys)
{
    SyncState &state = *m_config.state;
    const auto rows = state.unuploadedBlobs();
    if (!rows)
        throw SyncFailure(tr("同步记录读取失败"));
    if (rows->isEmpty())
        co_return;
    QSet<QString> referenced;
    if (const auto *shadow = state.shadowMap())
        for (const auto &records : *shadow)
            for (const auto &fields : records)
                for (const auto &value : fields)
                    collectHashes(value, referenced);
    QList<QPair<QString, QString>> kept;
    for (const auto &row : *rows)
        if (referenced.contains(row.first) && isHash(row.first))
            kept << row;
    for (qsizetype start = 0; start < kept.size(); start += kUploadGroup) {
        struct Item
        {
            QString hash, name;
            QByteArray body;
        };
        std::vector<Item> items;
        for (qsizetype i = start; i < qMin(kept.size(), start + kUploadGroup); ++i) {
            const auto bytes = m_config.source->imageData(kept.at(i).second);
            if (!bytes)
                continue;
            items.push_back({kept.at(i).first, kept.at(i).second, sealEnvelope(*bytes, keys.encKey)});
        }
        std::vector<std::exception_ptr> errors(items.size());
        std::vector<QCoro::Task<void>> tasks;
        for (std::size_t i = 0; i < items.size(); ++i)
            tasks.push_back(catchVoid(relay.uploadBlob(items[i].hash, items[i].body), &errors[i]));
        for (auto &task : tasks)
            co_await std::move(task);
        std::vector<bool> tooLarge(items.size(), false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!errors[i])
                continue;
            try {
                std::rethrow_exception(errors[i]);
            } catch (const RelayError &error) {
                if (error.kind() == RelayError::Kind::http && error.status() == 413) {
                    tooLarge[i] = true;
                    continue;
                }
                throw;
            }
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (tooLarge[i])
                state.run(QStringLiteral("UPDATE blob SET uploaded = ? WHERE hash = ?"),
                          {QString::fromLatin1(kRejected), items[i].hash});
            else
                state.setBlob(items[i].hash, items[i].name, true);
        }
    }
}

QStringList SyncEngine::missingImageHashes()
{
    SyncState &state = *m_config.state;
    QSet<QString> wanted = m_config.source->imageNames();
    for (const auto &ref : state.pendingRefs().value_or(QList<SyncPendingRef>{}))
        if (ref.field == QLatin1String("imagePath") && ref.target.startsWith(QLatin1String("sha256:")))
            wanted.insert(ref.target.mid(7));
    return lackedImages(wanted);
}

QStringList SyncEngine::lackedImages(const QSet<QString> &hashes)
{
    QStringList missing;
    for (const auto &hash : hashes) {
        if (!isHash(hash))
            continue; // never a path, never a request
        const auto name = m_config.state->blobName(hash);
        // A row whose file cannot be read (erased, damaged) counts as missing.
        if (name.ok && name.value && m_config.source->hasImage(*name.value))
            continue;
        missing << hash;
    }
    std::sort(missing.begin(), missing.end());
    return missing;
}

QCoro::Task<void> SyncEngine::downloadMissingImages(SyncKeys keys)
{
    const QStringList missing = missingImageHashes();
    const auto resolve = [this] {
        // One unit in the store and the bookkeeping: a save and a commit per resolved
        // reference held the interface for a second with a few hundred pictures. A failed
        // save leaves every reference waiting.
        SyncDataSource &source = *m_config.source;
        Applying applying(m_applying);
        m_config.state->transaction([&] { return applyAsOne(source, [&] { source.resolvePendingRefs(); }); });
    };
    if (missing.isEmpty()) {
        resolve();
        co_return;
    }
    auto relay = relayFor(keys);
    const auto total = missing.size();
    qsizetype done = 0;
    const auto showProgress = [&] {
        if (total >= kImageProgressFrom)
            setProgress(tr("正在下载图片 %1/%2").arg(done).arg(total));
    };
    showProgress();
    QPointer<SyncEngine> self(this);
    for (qsizetype start = 0; start < total; start += kImageGroup) {
        const qsizetype n = qMin<qsizetype>(kImageGroup, total - start);
        std::vector<QByteArray> results(static_cast<std::size_t>(n));
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
        std::vector<QCoro::Task<void>> tasks;
        for (qsizetype i = 0; i < n; ++i)
            tasks.push_back(catchInto(relay->downloadBlob(missing.at(start + i)), &results[std::size_t(i)],
                                      &errors[std::size_t(i)]));
        for (auto &task : tasks)
            co_await std::move(task);
        if (!self)
            co_return;
        done += n;
        for (qsizetype i = 0; i < n; ++i) {
            if (errors[std::size_t(i)])
                continue;
            const QString hash = missing.at(start + i);
            QByteArray plain;
            try {
                plain = openEnvelope(results[std::size_t(i)], keys.encKey);
            } catch (const SyncCryptoFailure &) {
                continue;
            }
            if (sha256Hex(plain) != hash)
                continue;
            const auto name = m_config.source->storeImage(plain);
            if (!name)
                continue; // a full disk or a folder in the way: tried again next time
            m_config.state->setBlob(hash, *name, true);
        }
        if (start + kImageGroup < total)
            showProgress();
    }
    resolve();
}

QCoro::Task<void> SyncEngine::downloadImagesIfIdle(SyncKeys keys)
{
    if (m_downloadingImages)
        co_return;
    m_downloadingImages = true;
    emit downloadingImagesChanged();
    QPointer<SyncEngine> self(this);
    try {
        co_await downloadMissingImages(keys);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_downloadingImages = false;
    emit downloadingImagesChanged();
    setProgress(QString());
}

QString SyncEngine::imageStatusText()
{
    const auto rows = m_config.state->query(QStringLiteral("SELECT COUNT(*) FROM blob WHERE uploaded = ?"),
                                            {QString::fromLatin1(kRejected)});
    const qint64 count = rows && !rows->isEmpty() ? rows->first().value(0).toLongLong() : 0;
    return count > 0 ? tr("%n 张图片太大，没有同步", nullptr, int(std::min<qint64>(count, std::numeric_limits<int>::max()))) : QString();
}

QCoro::Task<void> SyncEngine::pushOutbox(RelayClient &relay, SyncKeys keys, CancelToken cancel)
{
    co_await announce(relay, keys, cancel);
    qint64 after = 0;
    qint64 unreadable = 0;
    for (;;) {
        // Read past rows that do not decode, so a damaged head never stops the queue.
        QList<SyncOp> ops;
        bool end = false;
        while (ops.size() < batchSize) {
            const auto rows = m_config.state->outboxAfter(after, batchSize - int(ops.size()));
            if (!rows)
                throw SyncFailure(m_config.state->errorString().isEmpty() ? tr("同步记录读取失败")
                                                                          : m_config.state->errorString());
            if (rows->isEmpty()) {
                end = true;
                break;
            }
            for (const auto &row : *rows) {
                after = row.seq;
                if (row.op)
                    ops.append(*row.op);
                else
                    ++unreadable;
            }
        }
        m_unreadableOutbox = unreadable;
        if (ops.isEmpty()) {
            m_carried = false;
            break;
        }
        for (auto &op : ops)
            op.device = m_device;
        const QByteArray envelope = sealBatch(keys, ops);
        const QString id = co_await relay.upload(envelope, cancel);
        m_config.state->markBatchSeen(id);
        QStringList ids;
        for (const auto &op : ops)
            ids << op.id;
        if (!m_config.state->removeFromOutbox(ids))
            throw SyncFailure(tr("同步记录写入失败"));
        recountPending();
        if (end) {
            m_carried = false;
            break;
        }
    }
}

QCoro::Task<void> SyncEngine::announce(RelayClient &relay, SyncKeys keys, CancelToken cancel)
{
    const double announcedAt = readSeconds(m_config.state->meta(QStringLiteral("announcedAt")).value).value_or(0);
    const qint64 nowMs = now();
    const SyncDeviceInfo info = currentDeviceInfo();
    const auto announced = m_config.state->meta(QStringLiteral("announcedInfo")).value;
    if (double(nowMs) / 1000.0 - announcedAt < 86400 && announced && *announced == info.fingerprint())
        co_return;
    const QString id = co_await relay.upload(sealBatch(keys, {}), cancel);
    m_config.state->markBatchSeen(id);
    m_config.state->setMeta(QStringLiteral("announcedAt"), shortestSeconds(nowMs));
    m_config.state->setMeta(QStringLiteral("announcedInfo"), info.fingerprint());
}

// ---- pull ----------------------------------------------------------------------------

QCoro::Task<QSet<QString>> SyncEngine::pull(SyncKeys keys, bool captureFirst, OpsHook hook)
{
    if (captureFirst) {
        auto capturing = captureLocalChangesInSteps();
        co_await capturing;
    }
    auto relay = relayFor(keys);
    SyncState &state = *m_config.state;
    QSet<QString> changed;
    int downloaded = 0;
    const auto stored = state.meta(QStringLiteral("cursor"));
    if (!stored.ok)
        throw SyncFailure(tr("同步记录读取失败"));
    std::optional<QString> cursor = stored.value;
    std::optional<QString> after = relayListCursor(cursor);
    for (;;) {
        const RelayClient::BatchList page = co_await relay->list(after, kListLimit);
        QStringList fresh;
        for (const auto &item : page.items) {
            const auto seen = state.hasSeenBatch(item.id);
            if (!seen)
                throw SyncFailure(tr("同步记录读取失败"));
            if (!*seen && !fresh.contains(item.id))
                fresh << item.id;
        }
        // Downloads in groups of eight; one failure ends the pull before anything of the page is applied.
        QHash<QString, QByteArray> bytes;
        for (qsizetype start = 0; start < fresh.size(); start += kDownloadGroup) {
            const qsizetype n = std::min<qsizetype>(kDownloadGroup, fresh.size() - start);
            std::vector<QByteArray> results(static_cast<std::size_t>(n));
            std::vector<std::exception_ptr> errors(static_cast<std::size_t>(n));
            std::vector<QCoro::Task<void>> tasks;
            CancelToken cancel;
            for (qsizetype i = 0; i < n; ++i)
                tasks.push_back(catchInto(relay->download(fresh.at(start + i), cancel), &results[std::size_t(i)],
                                          &errors[std::size_t(i)]));
            for (auto &task : tasks)
                co_await std::move(task);
            for (const auto &error : errors)
                if (error)
                    std::rethrow_exception(error);
            for (qsizetype i = 0; i < n; ++i)
                bytes.insert(fresh.at(start + i), results[std::size_t(i)]);
        }
        for (const auto &id : fresh) {
            ++downloaded;
            if (downloaded >= kProgressFrom)
                setProgress(tr("已下载 %1 条修改").arg(downloaded));
            std::optional<SyncBatch> batch;
            try {
                batch = decodeBatch(decompressBatch(openEnvelope(bytes.value(id), keys.encKey)));
            } catch (const SyncCryptoFailure &) {
            } catch (const SyncBatchError &) {
            }
            // A batch and its bookkeeping are one unit: a failure rolls both back, the
            // batch stays unseen and the pass fails.
            transactionOrThrow(state, [&] {
                if (batch && !(ignoresOwnBatches && batch->device == m_device)) {
                    if (!batch->device.isEmpty()) {
                        state.markDeviceSeen(batch->device, now() / 1000);
                        if (batch->info)
                            state.setDeviceInfo(batch->device, *batch->info);
                    }
                    changed.unite(applyBatchOps(hook ? hook(batch->ops) : batch->ops, batch->device));
                }
                return state.markBatchSeen(id);
            });
            // Let the interface breathe between batches.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        if (!page.items.isEmpty()) {
            const QString last = page.items.last().id;
            if (!cursor || *cursor < last) {
                state.setMeta(QStringLiteral("cursor"), last);
                cursor = last;
            }
            // A page that does not move past where it started would repeat forever.
            if (page.more && after && !(last > *after))
                break;
            after = last;
        }
        if (!page.more || page.items.isEmpty())
            break;
    }
    refreshState();
    if (!changed.isEmpty() && onRemoteChanges)
        onRemoteChanges(changed);
    co_return changed;
}

QSet<QString> SyncEngine::applyBatchOps(const QList<SyncOp> &ops, const QString &batchDevice)
{
    Applying applying(m_applying);
    SyncDataSource &source = *m_config.source;
    source.assignUids();
    QSet<QString> changed;
    const QString ownRecord = stableUid(devicesEntity, batchDevice);
    const auto removed = m_merger->removedAt(batchDevice);
    if (!removed.ok)
        throw SyncFailure(tr("同步记录读取失败"));
    // The store takes the batch in one save, or none of it: the caller's bookkeeping rolls
    // back with it.
    const bool saved = applyAsOne(source, [&] {
        for (const auto &op : ops) {
            if (removed.value && *removed.value < op.hlc && !(op.entity == devicesEntity && op.uid == ownRecord))
                continue;
            const auto result = m_merger->apply(op);
            if (!result.ok)
                throw SyncFailure(tr("同步记录写入失败"));
            if (!result.value)
                continue;
            const SyncChange &change = *result.value;
            source.apply(change);
            changed.insert(change.entity);
            if (change.kind == SyncChange::Kind::upsert) {
                if (const auto stored = source.fields(change.entity, change.uid)) {
                    if (!m_merger->refreshShadow(change.entity, change.uid, change.fields.keys(), *stored))
                        throw SyncFailure(tr("同步记录写入失败"));
                }
            }
        }
        source.resolvePendingRefs();
    });
    if (!saved)
        throw SyncFailure(tr("同步记录写入失败"));
    return changed;
}

void SyncEngine::carryOps(const QList<SyncBatch> &batches, const QString &after, const std::optional<QString> &excluded)
{
    SyncState &state = *m_config.state;
    QSet<QString> changed;
    for (const auto &batch : batches) {
        if (excluded && batch.device == *excluded)
            continue;
        const auto removed = m_merger->removedAt(batch.device);
        if (!removed.ok)
            throw SyncFailure(tr("同步记录读取失败"));
        QList<SyncOp> fresh;
        for (const auto &op : batch.ops) {
            if (op.entity == QLatin1String("rekey") || !(op.hlc > after) || (excluded && op.device == *excluded))
                continue;
            if (removed.value && *removed.value < op.hlc)
                continue;
            const auto seen = state.hasSeenOp(op.id);
            if (!seen)
                throw SyncFailure(tr("同步记录读取失败"));
            if (!*seen)
                fresh << op;
        }
        if (fresh.isEmpty())
            continue;
        // Merged and queued as one unit: an op is never applied here without going on.
        transactionOrThrow(state, [&] {
            changed.unite(applyBatchOps(fresh, batch.device));
            for (const auto &op : std::as_const(fresh))
                if (!state.enqueue(op))
                    return false;
            return true;
        });
        m_carried = true;
    }
    recountPending();
    if (!changed.isEmpty() && onRemoteChanges)
        onRemoteChanges(changed);
}

// ---- the pass ------------------------------------------------------------------------

QCoro::Task<void> SyncEngine::syncNow()
{
    QPointer<SyncEngine> self(this);
    if (m_keyringUnavailable || m_keysPending) {
        // A keyring that was locked may be open now; nothing is enabled while it is not.
        const bool loaded = co_await ensureKeys();
        if (!self)
            co_return;
        if (!loaded) {
            setLastError(keyringUnavailableText());
            co_await runFamilySteps();
            co_return;
        }
        setEnabled(m_keys.has_value());
        if (m_lastError == keyringUnavailableText())
            setLastError(QString());
    }
    if (!m_keys) {
        co_await runFamilySteps();
        co_return;
    }
    if (m_isSyncing) {
        m_rerun = true;
        co_return;
    }
    setSyncing(true);
    co_await m_lock.acquire();
    m_rerun = false;
    for (bool first = true; m_keys && (first || m_rerun); first = false) {
        m_rerun = false;
        try {
            co_await runPass();
        } catch (const CancelledError &) {
            break;
        } catch (...) {
            if (self)
                setLastError(errorMessage(std::current_exception()));
            break;
        }
    }
    // A pass the engine's end cut short (the program quitting) has no engine left to update.
    if (!self)
        co_return;
    m_lock.release();
    setSyncing(false);
    setProgress(QString());
    recountPending();
    refreshState();
    if (m_keys && m_config.kind == CircleKind::personal)
        co_await downloadImagesIfIdle(*m_keys);
    if (!self)
        co_return;
    co_await runFamilySteps();
}

// After the personal run, outside its lock: the family circle follows. Its failures are
// its own and never reach this engine's status.
QCoro::Task<void> SyncEngine::runFamilySteps()
{
    if (m_config.kind != CircleKind::personal)
        co_return;
    QPointer<SyncEngine> self(this);
    const FamilyCalls calls = familyCalls;
    if (m_isEnabled && calls.adoptSecrets) {
        try {
            co_await calls.adoptSecrets();
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    co_await finishFamilyRemovals();
    if (!self || !calls.sync)
        co_return;
    try {
        co_await calls.sync();
    } catch (...) {
    }
}

bool SyncEngine::familyEnabled() const
{
    return familyCalls.isEnabled && familyCalls.isEnabled();
}

QCoro::Task<void> SyncEngine::finishFamilyRemovals()
{
    const FamilyCalls calls = familyCalls;
    if (m_config.kind != CircleKind::personal || !calls.removeOwnDevice)
        co_return;
    const QString familyKey = QStringLiteral("roster.familyRemovals");
    const QStringList pendingList = rosterList(QStringLiteral("roster.pendingRemovals"));
    const QSet<QString> pending(pendingList.begin(), pendingList.end());
    QPointer<SyncEngine> self(this);
    for (const auto &id : rosterList(familyKey)) {
        if (pending.contains(id))
            continue;
        if (familyEnabled()) {
            try {
                co_await calls.removeOwnDevice(id);
            } catch (...) {
                continue; // stays listed for a later run
            }
            if (!self)
                co_return;
        }
        // Read anew: ids added meanwhile stay.
        QStringList now = rosterList(familyKey);
        now.removeAll(id);
        setRosterList(familyKey, now);
    }
}

QCoro::Task<void> SyncEngine::runPass()
{
    if (!m_keys)
        co_return;
    const SyncKeys keys = *m_keys;
    if (m_config.kind == CircleKind::family) {
        auto capturing = captureLocalChangesInSteps();
        co_await capturing;
        co_await push(keys);
        co_await pull(keys, false);
        co_await downloadMissingImages(keys);
        co_return;
    }
    SyncState &state = *m_config.state;
    if (m_rekeyer) {
        co_await m_rekeyer->flushPending();
        co_await m_rekeyer->carryBlobs();
    }
    if (state.local(joinCheckKey).value) {
        try {
            auto relay = relayFor(keys);
            co_await announce(*relay, keys);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
        }
        m_joining = true;
        m_config.source->setKeyExportHeld(true);
        try {
            if (m_rekeyer)
                co_await m_rekeyer->pull(keys, true, 0);
            else
                co_await pull(keys, true);
        } catch (...) {
            m_joining = false;
            m_config.source->setKeyExportHeld(false);
            throw;
        }
        // The circle already holds this id as a removed device: take a fresh one.
        if (m_keys) {
            const auto removed = m_merger->removedAt(m_device);
            if (removed.ok && removed.value)
                co_await renewDeviceId();
        }
        state.setLocal(joinCheckKey, std::nullopt);
        m_joining = false;
        m_config.source->setKeyExportHeld(false);
    }
    if (m_rekeyer) {
        for (const auto &id : rosterList(pendingRemovalsKey)) {
            if (!m_keys)
                continue;
            try {
                co_await rotateForRemoval(id);
                m_removalErrors.remove(id);
            } catch (const CancelledError &) {
                throw;
            } catch (...) {
                m_removalErrors.insert(id, errorMessage(std::current_exception()));
                emit rosterStateChanged();
                throw;
            }
        }
    }
    if (!m_keys)
        co_return;
    const SyncKeys current = *m_keys;
    refreshOwnRosterEntry();
    auto capturing = captureLocalChangesInSteps();
    co_await capturing;
    co_await push(current);
    if (m_rekeyer) {
        co_await m_rekeyer->pull(current, false, 0);
        co_await m_rekeyer->drainOldCircles();
        const QStringList queued = rosterList(pendingRemovalsKey);
        co_await m_rekeyer->reconcileRemovals(QSet<QString>(queued.begin(), queued.end()));
        pruneRemoveWipe();
        // What the drain carried over from left circles goes on to the others now.
        if (m_carried && m_keys)
            co_await push(*m_keys);
    } else {
        co_await pull(current, false);
    }
    if (!m_keys)
        co_return;
    m_applying = true;
    m_config.source->importSecrets();
    m_applying = false;
    const qint64 nowMs = now();
    setLastSync(QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC));
    state.setMeta(QStringLiteral("lastSync"), shortestSeconds(nowMs));
    setLastError(QString());
}

// ---- turning on and off --------------------------------------------------------------

void SyncEngine::resetLocal()
{
    m_debounce.stop();
    setKeys(std::nullopt);
    m_config.state->wipe(false);
    setEnabled(false);
    setLastSync({});
    setLastError(QString());
    setPendingCount(0);
    clearRosterKeys(true);
    refreshState();
}

void SyncEngine::forgetCircle()
{
    if (m_config.secrets)
        m_config.secrets->save(std::nullopt);
    resetLocal();
}

void SyncEngine::clearRosterKeys(bool alsoPhrase)
{
    if (m_config.kind != CircleKind::personal || !m_rekeyer)
        return;
    m_rekeyer->oldCircles().clear();
    SyncState &state = *m_config.state;
    state.deleteLocalPrefix(QStringLiteral("keyFp."));
    for (const auto &key : {cutOffKey, QStringLiteral("roster.familyRemovals"), pendingRemovalsKey, removeWipeKey})
        state.setLocal(key, std::nullopt);
    if (alsoPhrase)
        state.setLocal(phraseStaleKey, std::nullopt);
}

void SyncEngine::adoptCircle(const SyncKeys &keys)
{
    SyncState &state = *m_config.state;
    clearRosterKeys(true);
    if (m_config.kind == CircleKind::personal)
        m_config.source->dropDeletedKeys();
    const QString stamp = m_merger->clock().last().description();
    state.wipe(false);
    state.setMeta(QStringLiteral("hlc"), stamp);
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    state.setLocal(removedByKey, std::nullopt);
    state.setLocal(joinCheckKey, QStringLiteral("1"));
    setKeys(keys);
}

QCoro::Task<bool> SyncEngine::enable(std::optional<SyncKeys> keys, bool leavePrevious)
{
    if (m_config.kind == CircleKind::personal && familyCalls.clearPendingLeave)
        familyCalls.clearPendingLeave();
    // A secret only locked away is never replaced by a new one.
    bool readable = false;
    if (m_config.secrets && m_config.secrets->blocks()) {
        m_keysPending = true;
        readable = co_await ensureKeys();
    } else if (m_config.secrets) {
        readable = loadKeys();
    }
    if (!readable) {
        setLastError(keyringUnavailableText());
        co_return false;
    }
    if (!keys) {
        if (m_keys)
            keys = m_keys;
        else
            keys = SyncKeys::fromSecret(randomBytes(32));
    }
    co_await m_lock.acquire();
    if (leavePrevious) {
        auto lastUpdate = sendLastUpdate(keys->circleId, kLastUpdateLimit);
        co_await lastUpdate;
    }
    bool saved = false;
    if (m_config.secrets->blocks())
        saved = co_await saveSecret(keys->secret);
    else
        saved = m_config.secrets->save(keys->secret);
    if (!saved) {
        m_lock.release();
        m_keyringUnavailable = true;
        setLastError(keyringUnavailableText());
        co_return false;
    }
    m_keyringUnavailable = false;
    adoptCircle(*keys);
    setEnabled(true);
    setLastSync({});
    setLastError(QString());
    recountPending();
    refreshState();
    m_lock.release();
    co_await syncNow();
    co_return true;
}

QCoro::Task<bool> SyncEngine::keyringWorks()
{
    if (!m_config.secrets)
        co_return false;
    QPointer<SyncEngine> self(this);
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(m_config.secrets);
    const SyncSecretStore::Loaded loaded = co_await reading;
    if (!self || loaded.status == SyncSecretStore::Status::unavailable)
        co_return false;
    // Written back as it stands: what the keyring holds does not change.
    const std::optional<QByteArray> same =
        loaded.status == SyncSecretStore::Status::found ? std::optional<QByteArray>(loaded.secret) : std::nullopt;
    QCoro::Task<bool> writing = storeSecret(m_config.secrets, same);
    const bool written = co_await writing;
    co_return written;
}

QCoro::Task<bool> SyncEngine::join(SyncKeys keys, bool merge)
{
    if (!merge) {
        const FamilyCalls calls = familyCalls;
        QPointer<SyncEngine> self(this);
        // The records go only once the new circle's secret can surely be kept: a locked
        // keyring would leave this device erased and outside every circle.
        QCoro::Task<bool> checking = keyringWorks();
        const bool works = co_await checking;
        if (!self)
            co_return false;
        if (!works) {
            setLastError(tr("系统钥匙串不可用，本机数据没有清除，也没有加入同步。解锁钥匙串后再试。"));
            co_return false;
        }
        if (m_config.kind == CircleKind::personal && calls.scheduleClear)
            co_await calls.scheduleClear(false);
        m_debounce.stop();
        co_await m_lock.acquire();
        auto lastUpdate = sendLastUpdate(keys.circleId, kLastUpdateLimit);
        co_await lastUpdate;
        forgetCircle();
        m_lock.release();
        const bool erased = m_config.source->eraseAll();
        if (m_config.kind == CircleKind::personal && calls.applyPendingClear)
            co_await calls.applyPendingClear();
        if (!self)
            co_return false;
        if (!erased) {
            setLastError(tr("本机数据没能全部清除，没有加入同步"));
            co_return false;
        }
    }
    co_return co_await enable(keys, merge);
}

QCoro::Task<void> SyncEngine::turnOff(bool sendLast)
{
    m_debounce.stop();
    co_await m_lock.acquire();
    // A last update is best effort; turning off goes ahead.
    if (sendLast) {
        // Named: GCC 12 mishandles temporaries inside a co_await expression.
        auto lastUpdate = sendLastUpdate(std::nullopt, kLastUpdateLimit);
        co_await lastUpdate;
    }
    if (m_config.secrets && m_config.secrets->blocks())
        co_await saveSecret(std::nullopt);
    else if (m_config.secrets)
        m_config.secrets->save(std::nullopt);
    resetLocal();
    m_lock.release();
}

QCoro::Task<bool> SyncEngine::flushBeforeLeaving(std::chrono::milliseconds within)
{
    if (!m_keys)
        co_return true;
    m_debounce.stop();
    co_await m_lock.acquire();
    auto lastUpdate = sendLastUpdate(std::nullopt, within);
    const bool sent = co_await lastUpdate;
    m_lock.release();
    co_return sent;
}

// With the run lock held: this device's departure and its last edits go to the circle it
// leaves, pictures excepted, within the limit.
QCoro::Task<bool> SyncEngine::sendLastUpdate(std::optional<QString> unlessCircle, std::chrono::milliseconds within)
{
    if (m_config.kind == CircleKind::family || !m_keys)
        co_return true;
    if (unlessCircle && *unlessCircle == m_keys->circleId)
        co_return true;
    recordDeparture();
    try {
        captureLocalChanges(false);
    } catch (...) {
        co_return false;
    }
    const SyncKeys keys = *m_keys;
    QPointer<SyncEngine> self(this);
    std::function<QCoro::Task<void>(CancelToken)> push = [self, keys](CancelToken cancel) -> QCoro::Task<void> {
        if (!self)
            co_return;
        auto relay = self->relayFor(keys);
        auto pushing = self->pushOutbox(*relay, keys, cancel);
        co_await pushing;
    };
    auto limited = withTimeLimit(std::move(push), within);
    const bool sent = co_await limited;
    co_return sent;
}

QCoro::Task<bool> SyncEngine::withTimeLimit(std::function<QCoro::Task<void>(CancelToken)> operation,
                                            std::chrono::milliseconds within)
{
    CancelToken token;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &limit, [token] { token.cancel(); });
    limit.start(within);
    bool finished = true;
    try {
        auto running = operation(token);
        co_await running;
    } catch (...) {
        finished = false;
    }
    limit.stop();
    co_return finished;
}

void SyncEngine::recordDeparture()
{
    SyncState &state = *m_config.state;
    if (!state.rosterEntry(m_device).value)
        refreshOwnRosterEntry();
    auto entry = state.rosterEntry(m_device).value;
    if (!entry)
        return;
    entry->removed = true;
    entry->wipe = false;
    entry->removedBy = m_device; // a departure, not a removal
    state.setRoster(*entry);
}

QCoro::Task<bool> SyncEngine::eraseEverywhere()
{
    const FamilyCalls calls = familyCalls;
    QPointer<SyncEngine> self(this);
    if (m_config.kind == CircleKind::personal && calls.scheduleClear)
        co_await calls.scheduleClear(m_isEnabled);
    if (!self)
        co_return false;
    const bool erased = m_config.source->eraseAll();
    if (m_config.kind == CircleKind::personal && calls.applyPendingClear)
        co_await calls.applyPendingClear();
    if (!self)
        co_return erased;
    // Sync stays on: the next pass sends the deletions to every device.
    scheduleSync(0);
    co_return erased;
}

bool SyncEngine::hasPendingCircleDeletion() const
{
    return m_config.pendingDeletion
        && m_config.pendingDeletion->load().status != SyncSecretStore::Status::missing;
}

QCoro::Task<bool> SyncEngine::deleteCircle()
{
    const std::shared_ptr<SyncSecretStore> pending = m_config.pendingDeletion;
    if (!m_keys) {
        QCoro::Task<void> stopping = turnOff(false);
        co_await stopping;
        if (!pending)
            co_return true;
        QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(pending);
        const SyncSecretStore::Loaded loaded = co_await reading;
        co_return loaded.status == SyncSecretStore::Status::missing;
    }
    const SyncKeys keys = *m_keys;
    QPointer<SyncEngine> self(this);
    // Kept before asking, so a failure (or a quit meanwhile) is retried at a later start.
    bool kept = false;
    if (pending) {
        QCoro::Task<bool> keeping = storeSecret(pending, keys.secret);
        kept = co_await keeping;
        if (!self)
            co_return false;
    }
    bool gone = false;
    try {
        auto relay = relayFor(keys);
        auto deleting = relay->deleteCircle();
        co_await deleting;
        gone = true;
    } catch (...) {
    }
    if (!self)
        co_return gone;
    QCoro::Task<void> stopping = turnOff(false);
    co_await stopping;
    if (gone && kept) {
        QCoro::Task<bool> clearing = storeSecret(pending, std::nullopt);
        co_await clearing;
    }
    co_return gone;
}

QCoro::Task<void> SyncEngine::retryPendingDeletion()
{
    if (!m_config.pendingDeletion)
        co_return;
    // Asked at every start: never on the GUI thread, where an unlock prompt would hold the window.
    const std::shared_ptr<SyncSecretStore> pending = m_config.pendingDeletion;
    QPointer<SyncEngine> self(this);
    QCoro::Task<SyncSecretStore::Loaded> reading = loadSecret(pending);
    const SyncSecretStore::Loaded loaded = co_await reading;
    if (!self || loaded.status != SyncSecretStore::Status::found)
        co_return;
    const auto keys = SyncKeys::fromSecret(loaded.secret);
    if (!keys)
        co_return;
    bool gone = false;
    try {
        auto relay = relayFor(*keys);
        QCoro::Task<void> deleting = relay->deleteCircle();
        co_await deleting;
        gone = true;
    } catch (...) {
    }
    if (gone) {
        QCoro::Task<bool> clearing = storeSecret(pending, std::nullopt);
        co_await clearing;
    }
}

// ---- joining by link ----------------------------------------------------------------

QCoro::Task<LinkSendResult> SyncEngine::admitDevice(LinkRequest request)
{
    if (!m_keys)
        co_return LinkSendResult::failure(tr("这台设备还没有开启同步"));
    if (!isSettled())
        co_return LinkSendResult::failure(tr("同步密钥正在更新，请稍后再试"));
    if (!m_config.relayBase)
        co_return LinkSendResult::failure(m_config.relayProblem);
    const QByteArray secret = m_keys->secret;
    if (LinkPairing::isExpired(request.issuedAt, QDateTime::fromMSecsSinceEpoch(now(), Qt::UTC)))
        co_return LinkSendResult{LinkSendResult::expired, {}};
    QByteArray answer;
    try {
        answer = LinkPairing::sealAnswer(secret, request);
    } catch (const SealedKeyBox::Failure &) {
        co_return LinkSendResult::failure(tr("二维码里的公钥无效"));
    }
    try {
        co_await LinkPairing::send(LinkPairing::channelName(request.channel), answer, *m_config.relayBase,
                                   m_config.session);
    } catch (const RelayError &error) {
        if (error.kind() == RelayError::Kind::http && error.status() == 409)
            co_return LinkSendResult{LinkSendResult::used, {}};
        co_return LinkSendResult::failure(errorMessage(std::current_exception()));
    } catch (...) {
        co_return LinkSendResult::failure(errorMessage(std::current_exception()));
    }
    watchForNewDevice(60000, 3000);
    co_return LinkSendResult{LinkSendResult::sent, {}};
}

QCoro::Task<void> SyncEngine::watchForNewDevice(int withinMs, int everyMs)
{
    QSet<QString> known;
    for (const auto &peer : std::as_const(m_peers))
        known.insert(peer.id);
    m_watch.cancel();
    m_watch = CancelToken();
    const CancelToken token = m_watch;
    QPointer<SyncEngine> self(this);
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + withinMs;
    while (!token.isCancelled() && QDateTime::currentMSecsSinceEpoch() < deadline) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(everyMs));
        if (!self || token.isCancelled())
            co_return;
        co_await syncNow();
        if (!self)
            co_return;
        for (const auto &peer : std::as_const(m_peers))
            if (!known.contains(peer.id))
                co_return;
    }
}

void SyncEngine::installKeys(std::optional<SyncKeys> keys)
{
    if (m_config.secrets && !m_config.secrets->save(keys ? std::optional<QByteArray>(keys->secret) : std::nullopt))
        m_keyringUnavailable = m_config.secrets->load().status == SyncSecretStore::Status::unavailable;
    const bool enabled = keys.has_value();
    setKeys(std::move(keys));
    setEnabled(enabled);
    if (!enabled)
        m_debounce.stop();
}

QCoro::Task<void> SyncEngine::pullWithKeys(std::optional<SyncKeys> keys)
{
    const auto use = keys ? keys : m_keys;
    if (!use)
        co_return;
    co_await pull(*use, false);
}

// ---- scheduling ----------------------------------------------------------------------

bool SyncEngine::wantsSync() const
{
    // With personal sync off the family circle still follows every pass (its steps only).
    return m_isEnabled || m_keysPending || familyEnabled();
}

void SyncEngine::onLocalChange()
{
    if (m_applying || (m_partner && m_partner->isApplying()))
        return;
    if (!wantsSync())
        return;
    scheduleSync(debounceMs);
}

void SyncEngine::scheduleSync(int delayMs)
{
    if (!wantsSync())
        return;
    m_debounce.start(qMax(0, delayMs));
}

void SyncEngine::startPathMonitor()
{
    if (m_pathMonitor)
        return;
    // Only a sync that is on needs the network's state, and watching it loads GIO with its
    // threads: a device that never paired does not pay for it.
    if (!m_isEnabled) {
        if (!m_pathMonitorWaits) {
            m_pathMonitorWaits = true;
            // Kept, not single-shot: a change that leaves sync off must not end the wait.
            connect(this, &SyncEngine::isEnabledChanged, this, &SyncEngine::startPathMonitor);
        }
        return;
    }
    m_pathMonitor = true;
    // Finding and loading the backend plugins reads and maps libraries: a worker does that,
    // the GUI thread only makes the backend afterwards.
    [](QPointer<SyncEngine> self) -> QCoro::Task<void> {
        auto found = QtConcurrent::run([] { return QNetworkInformation::availableBackends(); });
        co_await found;
        if (!self || !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
            co_return;
        QNetworkInformation *info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, self.data(),
                [engine = self.data()](QNetworkInformation::Reachability r) {
                    engine->pathChanged(r == QNetworkInformation::Reachability::Online);
                });
    }(this);
}

void SyncEngine::pathChanged(bool online)
{
    if (online)
        scheduleSync(1000);
}

// ---- roster state --------------------------------------------------------------------

void SyncEngine::refreshState()
{
    m_selfInfo = currentDeviceInfo();
    SyncState &state = *m_config.state;
    QList<SyncPeer> peers;
    if (m_config.kind == CircleKind::family) {
        for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
            if (peer.id != m_device)
                peers << peer;
    } else {
        // A device whose removal is still running stays listed, marked as being removed.
        const QSet<QString> removing = removalsInProgress();
        QList<SyncDevice> roster = state.roster().value_or(QList<SyncDevice>{});
        for (auto &entry : roster)
            if (removing.contains(entry.device))
                entry.removed = false;
        peers = deviceList(roster, state.peers().value_or(QList<SyncPeer>{}), m_device);
        const QString removedBy = state.local(removedByKey).value.value_or(QString());
        const bool cutOff = state.local(cutOffKey).value.has_value();
        if (removedBy != m_removedBy || removing != m_pendingRemovals || cutOff != m_cutOff) {
            m_removedBy = removedBy;
            m_pendingRemovals = removing;
            m_cutOff = cutOff;
            emit rosterStateChanged();
        }
    }
    if (peers != m_peers) {
        m_peers = peers;
        emit peersChanged();
    }
}

void SyncEngine::refreshOwnRosterEntry()
{
    if (m_config.kind == CircleKind::family)
        return;
    SyncState &state = *m_config.state;
    const auto existing = state.rosterEntry(m_device);
    if (!existing.ok)
        return;
    if (existing.value && existing.value->removed)
        return;
    const SyncDeviceInfo info = currentDeviceInfo();
    SyncDevice entry;
    entry.device = m_device;
    entry.name = info.name;
    entry.model = info.model;
    entry.platform = info.platform;
    entry.app = info.app;
    entry.pk = existing.value ? existing.value->pk : QString();
    // A key that could not be read or stored is not published; the stored one stays.
    if (m_config.deviceKeys)
        if (const auto pk = m_config.deviceKeys->publicKey())
            entry.pk = *pk;
    entry.addedAt = existing.value && existing.value->addedAt > 0 ? existing.value->addedAt : now();
    entry.removedBy = existing.value ? existing.value->removedBy : QString();
    if (!existing.value || *existing.value != entry)
        state.setRoster(entry);
}

void SyncEngine::renameDevice(const QString &name)
{
    const QString trimmed = leadingCharacters(name.trimmed(), 40);
    if (m_config.defaults)
        m_config.defaults->setValue(QStringLiteral("sync.deviceName"), trimmed);
    refreshState();
    emit peersChanged();
    if (m_config.kind == CircleKind::personal && familyCalls.refreshOwnDevice)
        // Not awaited: the family row follows when the family circle is free.
        [](std::function<QCoro::Task<void>()> refresh) -> QCoro::Task<void> {
            try {
                co_await refresh();
            } catch (...) {
            }
        }(familyCalls.refreshOwnDevice);
    scheduleSync(500);
}

namespace {

QVariantMap infoRow(const SyncDeviceInfo &info)
{
    return {{QStringLiteral("name"), info.name},
            {QStringLiteral("model"), info.model},
            {QStringLiteral("platform"), info.platform},
            {QStringLiteral("app"), info.app}};
}

} // namespace

QString displayName(const SyncPeer &peer)
{
    if (!peer.info.name.isEmpty())
        return peer.info.name;
    return SyncEngine::tr("设备 %1").arg(peer.id.left(4).toUpper());
}

QVariantMap SyncEngine::selfDevice() const
{
    QVariantMap row = infoRow(m_selfInfo);
    row.insert(QStringLiteral("id"), m_device);
    return row;
}

QVariantList SyncEngine::peerDevices() const
{
    QSet<QString> outdated;
    for (const auto &peer : unregisteredPeers())
        outdated.insert(peer.id);
    QVariantList rows;
    for (const auto &peer : m_peers) {
        QVariantMap row = infoRow(peer.info);
        row.insert(QStringLiteral("id"), peer.id);
        row.insert(QStringLiteral("seen"), peer.seen);
        row.insert(QStringLiteral("registered"), peer.registered);
        row.insert(QStringLiteral("displayName"), displayName(peer));
        row.insert(QStringLiteral("outdated"), outdated.contains(peer.id));
        rows << row;
    }
    return rows;
}

bool SyncEngine::isSettled() const
{
    if (!m_keys)
        return false;
    return !m_rekeyer || m_rekeyer->isSettled();
}

bool SyncEngine::cutOff() const
{
    return m_cutOff;
}

QStringList SyncEngine::pendingRemovals() const
{
    QStringList ids(m_pendingRemovals.begin(), m_pendingRemovals.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

QSet<QString> SyncEngine::ownUnconfirmedRemovals()
{
    QSet<QString> out;
    // Not before the list is read off the GUI thread: the keyring may wait on an unlock prompt.
    if (!m_rekeyer || !m_rekeyer->oldCircles().isLoaded())
        return out;
    for (const auto &entry : m_rekeyer->oldCircles().all())
        if (entry.myH && entry.winH && *entry.myH == *entry.winH && !entry.confirmed && entry.myRemoved)
            out.insert(*entry.myRemoved);
    return out;
}

QSet<QString> SyncEngine::removalsInProgress()
{
    QSet<QString> out;
    if (m_config.kind != CircleKind::personal || !m_rekeyer)
        return out;
    for (const auto &id : rosterList(pendingRemovalsKey))
        out.insert(id);
    out.unite(ownUnconfirmedRemovals());
    if (!m_rekeyer->oldCircles().isLoaded())
        return out;
    for (const auto &entry : m_rekeyer->oldCircles().all())
        if (entry.redo)
            out.insert(*entry.redo);
    return out;
}

void SyncEngine::pruneRemoveWipe()
{
    if (m_config.kind != CircleKind::personal || !m_rekeyer)
        return;
    QSet<QString> keep;
    for (const auto &id : rosterList(pendingRemovalsKey))
        keep.insert(id);
    for (const auto &entry : m_rekeyer->oldCircles().all()) {
        if (entry.myRemoved)
            keep.insert(*entry.myRemoved);
        if (entry.redo)
            keep.insert(*entry.redo);
    }
    QStringList kept;
    for (const auto &id : rosterList(removeWipeKey))
        if (keep.contains(id))
            kept << id;
    setRosterList(removeWipeKey, kept);
}

QVariantMap SyncEngine::removalErrorsMap() const
{
    QVariantMap out;
    for (auto it = m_removalErrors.cbegin(); it != m_removalErrors.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

QList<SyncPeer> SyncEngine::unregisteredPeers() const
{
    QSet<QString> keyless;
    for (const auto &entry : m_config.state->roster().value_or(QList<SyncDevice>{}))
        if (!entry.removed && entry.pk.isEmpty())
            keyless.insert(entry.device);
    QList<SyncPeer> out;
    for (const auto &peer : m_peers)
        if (!peer.registered || keyless.contains(peer.id))
            out << peer;
    return out;
}

void SyncEngine::acknowledgeRemoval()
{
    m_config.state->setLocal(removedByKey, std::nullopt);
    refreshState();
}

// ---- status texts and diagnostics ----------------------------------------------------

QString SyncEngine::errorMessage(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        // No way out of this machine: no name resolution, no usable network interface.
        static const QSet<QNetworkReply::NetworkError> offline = {
            QNetworkReply::HostNotFoundError, QNetworkReply::TemporaryNetworkFailureError,
            QNetworkReply::NetworkSessionFailedError, QNetworkReply::UnknownNetworkError};
        if (relay.kind() == RelayError::Kind::network && offline.contains(relay.networkError()))
            return tr("没有网络，联网后会自动同步");
        if (relay.kind() == RelayError::Kind::network)
            return tr("网络错误：%1").arg(relay.message());
        return relay.message();
    } catch (const SyncFailure &failure) {
        return failure.message();
    } catch (const SyncCryptoFailure &) {
        return tr("同步数据无法加密或解开");
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return tr("同步失败");
}

bool SyncEngine::isTransientFailure(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const RelayError &relay) {
        if (relay.kind() == RelayError::Kind::network)
            return true;
        return relay.kind() == RelayError::Kind::http && relay.status() >= 500;
    } catch (...) {
    }
    return false;
}

QString SyncEngine::entityDisplayName(const QString &entity)
{
    static const QHash<QString, const char *> names = {
        {QStringLiteral("assets"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetFields"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetRelations"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("assetVault"), QT_TRANSLATE_NOOP("SyncEngine", "数字资产")},
        {QStringLiteral("conversations"), QT_TRANSLATE_NOOP("SyncEngine", "对话")},
        {QStringLiteral("messages"), QT_TRANSLATE_NOOP("SyncEngine", "对话")},
        {QStringLiteral("documents"), QT_TRANSLATE_NOOP("SyncEngine", "证件")},
        {QStringLiteral("expenses"), QT_TRANSLATE_NOOP("SyncEngine", "记账")},
        {QStringLiteral("family"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("familyDevices"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("members"), QT_TRANSLATE_NOOP("SyncEngine", "家庭")},
        {QStringLiteral("goals"), QT_TRANSLATE_NOOP("SyncEngine", "目标")},
        {QStringLiteral("goalSteps"), QT_TRANSLATE_NOOP("SyncEngine", "目标")},
        {QStringLiteral("health"), QT_TRANSLATE_NOOP("SyncEngine", "健康记录")},
        {QStringLiteral("meals"), QT_TRANSLATE_NOOP("SyncEngine", "饮食")},
        {QStringLiteral("memories"), QT_TRANSLATE_NOOP("SyncEngine", "记忆")},
        {QStringLiteral("moods"), QT_TRANSLATE_NOOP("SyncEngine", "心情")},
        {QStringLiteral("notes"), QT_TRANSLATE_NOOP("SyncEngine", "笔记")},
        {QStringLiteral("people"), QT_TRANSLATE_NOOP("SyncEngine", "亲友")},
        {QStringLiteral("plans"), QT_TRANSLATE_NOOP("SyncEngine", "还款计划")},
        {QStringLiteral("planEntries"), QT_TRANSLATE_NOOP("SyncEngine", "还款计划")},
        {QStringLiteral("profile"), QT_TRANSLATE_NOOP("SyncEngine", "个人信息")},
        {QStringLiteral("reminders"), QT_TRANSLATE_NOOP("SyncEngine", "提醒")},
        {QStringLiteral("cards"), QT_TRANSLATE_NOOP("SyncEngine", "首页卡片")},
        {QStringLiteral("devices"), QT_TRANSLATE_NOOP("SyncEngine", "设备清单")},
    };
    return tr(names.value(entity, QT_TRANSLATE_NOOP("SyncEngine", "设置与其他")));
}

SyncEngine::Diagnostics SyncEngine::diagnostics()
{
    return diagnosticsJob()();
}

std::function<SyncEngine::Diagnostics()> SyncEngine::diagnosticsJob()
{
    SyncState &state = *m_config.state;
    std::function<Diagnostics()> own;
    if (state.path().isEmpty()) {
        const Diagnostics now = diagnosticsOf(state);
        own = [now] { return now; };
    } else {
        own = [path = state.path(), keyring = state.keyring()] {
            const auto reader = SyncState::openReadOnly(path, keyring);
            return reader->isOpen() ? diagnosticsOf(*reader) : Diagnostics{};
        };
    }
    // The personal circle's sheet counts the family circle's records too, while it is on.
    if (m_config.kind != CircleKind::personal || !m_partner || !m_partner->isEnabled())
        return own;
    return [own, family = m_partner->diagnosticsJob()] {
        Diagnostics out = own();
        QHash<QString, qint64> records;
        QStringList order;
        for (const auto &list : {out.records, family().records})
            for (const auto &[name, count] : list) {
                if (!records.contains(name))
                    order << name;
                records[name] += count;
            }
        out.records.clear();
        for (const auto &name : std::as_const(order))
            out.records.append({name, records.value(name)});
        std::stable_sort(out.records.begin(), out.records.end(),
                         [](const auto &a, const auto &b) {
                             return a.second != b.second ? a.second > b.second : a.first < b.first;
                         });
        return out;
    };
}

SyncEngine::Diagnostics SyncEngine::diagnosticsOf(SyncState &state)
{
    Diagnostics out;
    const auto sorted = [](const QHash<QString, qint64> &counts) {
        QList<QPair<QString, qint64>> list;
        for (auto it = counts.begin(); it != counts.end(); ++it)
            list.append({it.key(), it.value()});
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) {
            return a.second != b.second ? a.second > b.second : a.first < b.first;
        });
        return list;
    };
    QHash<QString, qint64> outbox;
    qint64 unreadable = 0;
    if (const auto queued = state.outboxCounts()) {
        for (auto it = queued->byEntity.cbegin(); it != queued->byEntity.cend(); ++it)
            outbox[entityDisplayName(it.key())] += it.value();
        unreadable = queued->unreadable;
    }
    QHash<QString, qint64> records;
    const auto counts = state.recordCounts().value_or(QHash<QString, qint64>{});
    for (auto it = counts.begin(); it != counts.end(); ++it)
        records[entityDisplayName(it.key())] += it.value();
    out.outbox = sorted(outbox);
    out.records = sorted(records);
    out.batches = state.batchCount().value_or(0);
    out.waitingRefs = state.waitingRefCount().value_or(0);
    QSet<QString> missing;
    for (const auto &ref : state.pendingRefs().value_or(QList<SyncPendingRef>{}))
        if (ref.field == QLatin1String("imagePath") && ref.target.startsWith(QLatin1String("sha256:")))
            missing.insert(ref.target);
    out.missingImages = missing.size();
    out.unreadableOutbox = unreadable;
    const auto large = state.query(QStringLiteral("SELECT COUNT(*) FROM blob WHERE uploaded = ?"),
                                   {QString::fromLatin1(kRejected)});
    out.tooLargeImages = large && !large->isEmpty() ? large->first().value(0).toLongLong() : 0;
    return out;
}

// ---- circle key changes --------------------------------------------------------------

QCoro::Task<void> SyncEngine::uploadOps(QList<SyncOp> ops, SyncKeys keys)
{
    auto relay = relayFor(keys);
    const QString id = co_await relay->upload(sealBatch(keys, ops));
    m_config.state->markBatchSeen(id);
}

void SyncEngine::resetBookkeeping(bool keepRoster)
{
    SyncState &state = *m_config.state;
    const QString stamp = m_merger->clock().last().description();
    state.wipe(keepRoster);
    state.setMeta(QStringLiteral("hlc"), stamp);
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    setLastSync({});
    setLastError(QString());
    setPendingCount(0);
    refreshState();
}

void SyncEngine::changeDeviceId(const QString &id)
{
    if (id == m_device)
        return;
    SyncState &state = *m_config.state;
    state.setMeta(QStringLiteral("hlc"), m_merger->clock().last().description());
    m_device = id;
    m_merger = std::make_unique<SyncMerger>(state, m_device);
    // Rows that do not decode stay as they are.
    if (const auto rows = state.outboxRows())
        state.rewriteOutboxOp(*rows, id);
}

QSet<QString> SyncEngine::formerDeviceIds() const
{
    const auto stored = m_config.state->local(QStringLiteral("sync.formerDevices"));
    if (!stored.value)
        return {};
    const QStringList ids = stored.value->split(u',', Qt::SkipEmptyParts);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

QCoro::Task<void> SyncEngine::renewDeviceId()
{
    SyncState &state = *m_config.state;
    QSet<QString> used{m_device};
    for (const auto &entry : state.roster().value_or(QList<SyncDevice>{}))
        used.insert(entry.device);
    for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
        used.insert(peer.id);
    QString id;
    do
        id = AssetCrypto::hexString(randomBytes(4));
    while (used.contains(id));
    QStringList former = formerDeviceIds().values();
    former << m_device;
    former.sort();
    state.setLocal(QStringLiteral("sync.formerDevices"), former.join(u','));
    changeDeviceId(id);
    const FamilyCalls calls = familyCalls;
    QPointer<SyncEngine> self(this);
    if (m_config.kind == CircleKind::personal && calls.changeDevice) {
        try {
            co_await calls.changeDevice(id);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    state.setMeta(QStringLiteral("announcedAt"), std::nullopt);
    state.setLocal(QStringLiteral("sync.device"), id);
    if (m_config.defaults)
        m_config.defaults->setValue(QStringLiteral("sync.device"), id);
    refreshState();
}

void SyncEngine::adoptShadowFields()
{
    static const std::pair<const char *, const char *> fields[] = {
        {"people", "lunarBirthday"}, {"people", "realName"},   {"documents", "extraImages"},
        {"messages", "extraImages"}, {"people", "city"},       {"people", "occupation"},
        {"people", "heightCm"},      {"people", "medications"}, {"people", "conditions"},
        {"people", "eyesight"}};
    SyncState &state = *m_config.state;
    SyncDataSource &source = *m_config.source;
    for (const auto &[entityName, fieldName] : fields) {
        const QString entity = QString::fromLatin1(entityName);
        const QString field = QString::fromLatin1(fieldName);
        const QString key = QStringLiteral("adopted.%1.%2").arg(entity, field);
        const auto done = state.meta(key);
        if (!done.ok || done.value)
            continue;
        const auto *shadow = state.shadowMap();
        if (shadow && shadow->contains(entity)) {
            Applying applying(m_applying);
            const auto records = shadow->value(entity);
            for (auto it = records.cbegin(); it != records.cend(); ++it) {
                if (it.value().isEmpty() || !it.value().contains(field))
                    continue;
                const auto local = source.fields(entity, it.key());
                if (!local)
                    continue;
                const SyncValue current = local->value(field);
                if (local->contains(field) && current.kind() == SyncValue::Kind::array && !current.items().isEmpty())
                    continue;
                SyncChange change;
                change.kind = SyncChange::Kind::upsert;
                change.entity = entity;
                change.uid = it.key();
                change.fields.insert(field, it.value().value(field));
                change.created = false;
                source.apply(change);
            }
        }
        state.setMeta(key, QStringLiteral("1"));
    }
}

QStringList SyncEngine::imageHashes()
{
    QSet<QString> hashes;
    for (const auto &name : m_config.source->imageNames())
        if (isHash(name))
            hashes.insert(name);
    for (const auto &ref : m_config.state->pendingRefs().value_or(QList<SyncPendingRef>{}))
        if (ref.field == QLatin1String("imagePath") && ref.target.startsWith(QLatin1String("sha256:"))
            && isHash(ref.target.mid(7)))
            hashes.insert(ref.target.mid(7));
    QStringList out(hashes.begin(), hashes.end());
    std::sort(out.begin(), out.end());
    return out;
}

QCoro::Task<bool> SyncEngine::carryBlob(SyncKeys left, QString hash)
{
    if (!isHash(hash))
        co_return false;
    SyncState &state = *m_config.state;
    const auto name = state.blobName(hash);
    if (name.ok && name.value && m_config.source->hasImage(*name.value)) {
        state.setBlob(hash, *name.value, false);
        co_return true;
    }
    try {
        auto relay = relayFor(left);
        const QByteArray sealed = co_await relay->downloadBlob(hash);
        const QByteArray plain = openEnvelope(sealed, left.encKey);
        if (sha256Hex(plain) != hash)
            co_return false;
        const auto stored = m_config.source->storeImage(plain);
        if (!stored)
            co_return false;
        state.setBlob(hash, *stored, false);
        co_return true;
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<void> SyncEngine::carryBlobsOf(SyncKeys left, QList<SyncBatch> batches)
{
    QSet<QString> named;
    for (const auto &batch : std::as_const(batches))
        for (const auto &op : batch.ops)
            if (op.fields)
                for (const auto &value : *op.fields)
                    collectHashes(value, named);
    const QStringList wanted = lackedImages(named);
    for (const auto &hash : wanted)
        co_await carryBlob(left, hash);
}

std::optional<QString> SyncEngine::nextStamp()
{
    return m_merger->stamp();
}

QStringList SyncEngine::rosterList(const QString &key) const
{
    const auto stored = m_config.state->local(key).value;
    if (!stored)
        return {};
    return stored->split(u',', Qt::SkipEmptyParts);
}

void SyncEngine::setRosterList(const QString &key, QStringList ids)
{
    ids.removeDuplicates();
    m_config.state->setLocal(key, ids.isEmpty() ? std::nullopt : std::optional<QString>(ids.join(u',')));
}

void SyncEngine::markRemovalPending(const QString &device, bool wipe)
{
    setRosterList(pendingRemovalsKey, rosterList(pendingRemovalsKey) << device);
    if (wipe)
        setRosterList(removeWipeKey, rosterList(removeWipeKey) << device);
    if (familyEnabled())
        setRosterList(QStringLiteral("roster.familyRemovals"),
                      rosterList(QStringLiteral("roster.familyRemovals")) << device);
    refreshState();
    emit rosterStateChanged();
}

QCoro::Task<void> SyncEngine::removeDevice(QString device, bool wipe)
{
    if (device == m_device)
        throw SyncRemovalError(SyncRemovalError::Kind::cannotRemoveSelf);
    if (!m_keys || !m_rekeyer) {
        refreshState();
        throw SyncRemovalError(SyncRemovalError::Kind::notEnabled);
    }
    if (!rosterList(pendingRemovalsKey).contains(device))
        markRemovalPending(device, wipe);
    QPointer<SyncEngine> self(this);
    co_await m_lock.acquire();
    if (!self)
        co_return;
    std::exception_ptr failure;
    if (!m_keys) {
        failure = std::make_exception_ptr(SyncRemovalError(SyncRemovalError::Kind::notEnabled));
    } else if (rosterList(pendingRemovalsKey).contains(device)) {
        try {
            co_await rotateForRemoval(device);
            m_removalErrors.remove(device);
            co_await m_rekeyer->drainOldCircles();
            pruneRemoveWipe();
        } catch (...) {
            failure = std::current_exception();
            m_removalErrors.insert(device, errorMessage(failure));
        }
    }
    m_lock.release();
    if (!failure) {
        co_await finishFamilyRemovals();
        if (!self)
            co_return;
    }
    refreshState();
    emit rosterStateChanged();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> SyncEngine::rotateForRemoval(QString device)
{
    if (!rosterList(pendingRemovalsKey).contains(device))
        setRosterList(pendingRemovalsKey, rosterList(pendingRemovalsKey) << device);
    co_await performRemoval(device);
    QStringList left = rosterList(pendingRemovalsKey);
    left.removeAll(device);
    setRosterList(pendingRemovalsKey, left);
}

bool SyncEngine::removalSettledByWinner(const QString &device)
{
    if (!m_keys || !m_rekeyer)
        return false;
    for (const auto &e : m_rekeyer->oldCircles().all())
        if (e.winC == m_keys->circleId && e.winRemoved == device)
            return true;
    return false;
}

SyncDevice SyncEngine::placeholderDevice(const QString &device)
{
    SyncDevice entry;
    entry.device = device;
    for (const auto &peer : m_config.state->peers().value_or(QList<SyncPeer>{})) {
        if (peer.id == device) {
            entry.name = peer.info.name;
            entry.model = peer.info.model;
            entry.platform = peer.info.platform;
            entry.app = peer.info.app;
            break;
        }
    }
    entry.addedAt = now();
    return entry;
}

QCoro::Task<void> SyncEngine::performRemoval(QString device)
{
    const bool wipe = rosterList(removeWipeKey).contains(device);
    if (m_keys)
        for (const auto &e : m_rekeyer->oldCircles().all())
            if (e.myRemoved == device && e.myC == m_keys->circleId)
                co_return;
    if (removalSettledByWinner(device) || !m_keys)
        co_return;
    SyncKeys start = *m_keys;
    for (int attempts = 0;;) {
        refreshOwnRosterEntry();
        const auto stored = m_config.state->rosterEntry(device);
        SyncDevice entry = stored.value ? *stored.value : placeholderDevice(device);
        entry.removed = true;
        entry.wipe = entry.wipe || wipe;
        entry.removedBy = m_device;
        m_config.state->setRoster(entry);
        captureLocalChanges();
        co_await push(start);
        co_await m_rekeyer->pull(start, true, 0);
        if (!m_keys)
            co_return;
        if (m_keys->circleId == start.circleId) {
            co_await m_rekeyer->rotate(device);
            co_return;
        }
        if (removalSettledByWinner(device) || ++attempts >= 3)
            co_return;
        start = *m_keys;
    }
}

std::optional<SyncDevice> SyncEngine::removalRecordOfSelf()
{
    if (m_joining)
        return std::nullopt;
    const auto entry = m_config.state->rosterEntry(m_device);
    if (!entry.value || !entry.value->removed || entry.value->removedBy == m_device)
        return std::nullopt;
    return entry.value;
}

QCoro::Task<void> SyncEngine::applyRemovalOfSelf(SyncDevice record)
{
    SyncState &state = *m_config.state;
    QString name;
    if (const auto remover = state.rosterEntry(record.removedBy); remover.value)
        name = remover.value->name.trimmed();
    if (name.isEmpty())
        for (const auto &peer : state.peers().value_or(QList<SyncPeer>{}))
            if (peer.id == record.removedBy) {
                name = peer.info.name.trimmed();
                break;
            }
    if (name.isEmpty())
        name = tr("另一台设备");
    installKeys(std::nullopt);
    const FamilyCalls calls = familyCalls;
    QPointer<SyncEngine> self(this);
    if (record.wipe) {
        if (calls.scheduleClear)
            co_await calls.scheduleClear(false);
        if (!self)
            co_return;
        m_applying = true;
        m_config.source->eraseAll();
        m_config.source->clearApiKeys();
        m_applying = false;
        resetBookkeeping(false);
        if (calls.applyPendingClear)
            co_await calls.applyPendingClear();
    } else {
        if (calls.followLeave && familyEnabled())
            co_await calls.followLeave(true);
        if (!self)
            co_return;
        resetBookkeeping(false);
    }
    if (!self)
        co_return;
    // The circle is gone for this device: nothing it left or meant to remove is owed any more.
    clearRosterKeys(true);
    state.setLocal(joinCheckKey, std::nullopt);
    state.setLocal(removedByKey, name);
    refreshState();
    co_return;
}

void SyncEngine::applyCutOff()
{
    installKeys(std::nullopt);
    resetBookkeeping(false);
    clearRosterKeys(false);
    m_config.state->setLocal(joinCheckKey, std::nullopt);
    m_config.state->setLocal(cutOffKey, QStringLiteral("1"));
    refreshState();
    emit rosterStateChanged();
}

QCoro::Task<void> SyncEngine::handleExclusion()
{
    if (const auto record = removalRecordOfSelf())
        co_await applyRemovalOfSelf(*record);
    else
        applyCutOff();
}
