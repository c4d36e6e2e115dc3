#include "CircleRekey.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "BatchEnvelope.h"
#include "RelayClient.h"
#include "SealedKeyBox.h"
#include "SyncEngine.h"
#include "SyncState.h"
#include "Uid.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace {

const QString rekeyEntity = QStringLiteral("rekey");
// A sealed key box is 124 characters; anything much longer is not one.
constexpr qsizetype kMaxBoxText = 256;
constexpr int kChainLimit = 16;

bool isCircleId(const QString &text)
{
    if (text.size() != 32)
        return false;
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

std::optional<QString> optionalText(const nlohmann::json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

// ---- Rekey ---------------------------------------------------------------------------

std::optional<Rekey> Rekey::parse(const SyncOp &op)
{
    if (op.entity != rekeyEntity || !op.fields || op.fields->isEmpty())
        return std::nullopt;
    const SyncValue newCircle = op.fields->value(QStringLiteral("newCircle"));
    const SyncValue sealed = op.fields->value(QStringLiteral("sealed"));
    if (newCircle.kind() != SyncValue::Kind::string || sealed.kind() != SyncValue::Kind::object)
        return std::nullopt;
    if (!isCircleId(newCircle.text()))
        return std::nullopt;
    Rekey out;
    out.h = op.hlc;
    out.newCircle = newCircle.text();
    out.author = op.device;
    const SyncFields &entries = sealed.entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        if (it.value().kind() == SyncValue::Kind::string && it.value().text().size() <= kMaxBoxText)
            out.sealed.insert(it.key(), it.value().text());
    const SyncValue removed = op.fields->value(QStringLiteral("removed"));
    if (removed.kind() == SyncValue::Kind::string && !removed.text().isEmpty())
        out.removed = removed.text();
    const SyncValue leaves = op.fields->value(QStringLiteral("circle"));
    if (leaves.kind() == SyncValue::Kind::string && isCircleId(leaves.text()))
        out.leaves = leaves.text();
    // What it says and when, not who passed it on nor under which op id.
    SyncOp content = op;
    content.id.clear();
    content.device.clear();
    if (const auto text = encodeOp(content))
        out.rank = QString::fromLatin1(AssetCrypto::sha256(*text).toHex());
    return out;
}

// ---- OldCircle(s) --------------------------------------------------------------------

std::optional<SyncKeys> OldCircle::keys() const
{
    const auto secret = SealedKeyBox::fromText(k);
    if (!secret)
        return std::nullopt;
    return SyncKeys::fromSecret(*secret);
}

QString OldCircle::circleId() const
{
    const auto derived = keys();
    return derived ? derived->circleId : QString();
}

OldCircle OldCircle::fresh(const QByteArray &secret, qint64 now, std::optional<QString> cursor)
{
    OldCircle entry;
    entry.k = SealedKeyBox::toText(secret);
    entry.at = now;
    entry.cursor = std::move(cursor);
    return entry;
}

OldCircles::OldCircles(std::shared_ptr<FamilyVault> vault, QString key, std::function<qint64()> clock)
    : m_vault(std::move(vault)), m_key(std::move(key)), m_clock(std::move(clock)), m_writer(std::make_unique<QThreadPool>())
{
    m_writer->setMaxThreadCount(1);
    m_writer->setExpiryTimeout(-1);
}

OldCircles::~OldCircles()
{
    m_writer->waitForDone();
}

QByteArray OldCircles::encode(const QList<OldCircle> &list)
{
    nlohmann::json array = nlohmann::json::array();
    for (const auto &e : list) {
        nlohmann::json o = {{"k", e.k.toStdString()}, {"at", e.at}, {"confirmed", e.confirmed}};
        if (e.mine)
            o["mine"] = true;
        if (e.split)
            o["split"] = true;
        if (!e.crossed.isEmpty()) {
            nlohmann::json crossed = nlohmann::json::array();
            for (const auto &c : e.crossed)
                crossed.push_back(c.toStdString());
            o["crossed"] = crossed;
        }
        nlohmann::json blobs = nlohmann::json::array();
        for (const auto &b : e.blobs)
            blobs.push_back(b.toStdString());
        o["blobs"] = blobs;
        const auto put = [&o](const char *key, const std::optional<QString> &value) {
            if (value)
                o[key] = value->toStdString();
        };
        put("cursor", e.cursor);
        put("winH", e.winH);
        put("winC", e.winC);
        put("myH", e.myH);
        put("myRemoved", e.myRemoved);
        put("pending", e.pending);
        put("myC", e.myC);
        put("winRemoved", e.winRemoved);
        put("redo", e.redo);
        put("myId", e.myId);
        put("myBatch", e.myBatch);
        put("winRank", e.winRank);
        put("myEnd", e.myEnd);
        put("winOp", e.winOp);
        array.push_back(std::move(o));
    }
    return QByteArray::fromStdString(array.dump());
}

std::optional<QList<OldCircle>> OldCircles::decode(const QByteArray &bytes)
{
    const auto json = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_array())
        return std::nullopt;
    QList<OldCircle> out;
    for (const auto &o : json) {
        if (!o.is_object())
            return std::nullopt;
        const auto k = o.find("k");
        const auto at = o.find("at");
        const auto blobs = o.find("blobs");
        const auto confirmed = o.find("confirmed");
        if (k == o.end() || !k->is_string() || at == o.end() || !at->is_number_integer() || blobs == o.end()
            || !blobs->is_array() || confirmed == o.end() || !confirmed->is_boolean())
            return std::nullopt;
        OldCircle e;
        e.k = QString::fromStdString(k->get<std::string>());
        e.at = at->get<qint64>();
        e.confirmed = confirmed->get<bool>();
        for (const auto &b : *blobs) {
            if (!b.is_string())
                return std::nullopt;
            e.blobs << QString::fromStdString(b.get<std::string>());
        }
        e.cursor = optionalText(o, "cursor");
        e.winH = optionalText(o, "winH");
        e.winC = optionalText(o, "winC");
        e.myH = optionalText(o, "myH");
        e.myRemoved = optionalText(o, "myRemoved");
        e.pending = optionalText(o, "pending");
        e.myC = optionalText(o, "myC");
        e.winRemoved = optionalText(o, "winRemoved");
        e.redo = optionalText(o, "redo");
        e.myId = optionalText(o, "myId");
        e.myBatch = optionalText(o, "myBatch");
        e.winRank = optionalText(o, "winRank");
        e.myEnd = optionalText(o, "myEnd");
        e.winOp = optionalText(o, "winOp");
        if (const auto crossed = o.find("crossed"); crossed != o.end() && crossed->is_array())
            for (const auto &c : *crossed)
                if (c.is_string())
                    e.crossed << QString::fromStdString(c.get<std::string>());
        const auto flag = [&o](const char *key) {
            const auto it = o.find(key);
            return it != o.end() && it->is_boolean() && it->get<bool>();
        };
        e.mine = flag("mine");
        e.split = flag("split");
        out << e;
    }
    return out;
}

void OldCircles::adopt(const FamilyVault::Item &item)
{
    if (item.status == FamilyVault::Status::unavailable) {
        m_unavailable = true;
        return;
    }
    m_unavailable = false;
    if (item.status == FamilyVault::Status::missing) {
        m_cache = QList<OldCircle>{};
        return;
    }
    // An item that does not read is left as it is until the next save.
    m_cache = decode(item.bytes).value_or(QList<OldCircle>{});
}

bool OldCircles::load()
{
    if (m_cache)
        return true;
    adopt(m_vault ? m_vault->load(m_key) : FamilyVault::Item{});
    return m_cache.has_value();
}

QCoro::Task<void> OldCircles::preload()
{
    if (m_cache || !m_vault)
        co_return;
    QFuture<FamilyVault::Item> reading = QtConcurrent::run(m_writer.get(), [vault = m_vault, key = m_key] {
        return vault->load(key);
    });
    const FamilyVault::Item item = co_await reading;
    // A write that landed meanwhile set the list already.
    if (!m_cache)
        adopt(item);
}

bool OldCircles::unavailable()
{
    load();
    return m_unavailable;
}

QList<OldCircle> OldCircles::all()
{
    if (!load())
        return {};
    const qint64 now = m_clock();
    QList<OldCircle> kept;
    for (const auto &e : std::as_const(*m_cache))
        if (now - e.at < lifetimeMs)
            kept << e;
    if (kept.size() != m_cache->size() && m_vault) {
        // Expired entries are read past from now on; a failed write only leaves them stored
        // until the next one.
        queueWrite(kept);
        m_cache = kept;
    }
    return kept;
}

QFuture<bool> OldCircles::queueWrite(const QList<OldCircle> &list)
{
    std::optional<QByteArray> bytes;
    if (!list.isEmpty())
        bytes = encode(list);
    return QtConcurrent::run(m_writer.get(), [vault = m_vault, key = m_key, bytes] { return vault->save(key, bytes); });
}

QCoro::Task<bool> OldCircles::store(QList<OldCircle> list)
{
    if (!load() || !m_vault)
        co_return false;
    // Later changes build on this list while it is written; a refused write makes the next
    // read ask the vault again.
    m_cache = list;
    QFuture<bool> writing = queueWrite(list);
    const bool saved = co_await writing;
    if (!saved)
        m_cache.reset();
    co_return saved;
}

void OldCircles::clear()
{
    if (!load() || !m_vault)
        return;
    m_cache = QList<OldCircle>{};
    queueWrite({});
}

bool OldCircles::save(const QList<OldCircle> &list)
{
    if (!load() || !m_vault)
        return false;
    m_writer->waitForDone();
    const bool saved = m_vault->save(m_key, list.isEmpty() ? std::nullopt : std::optional<QByteArray>(encode(list)));
    if (saved)
        m_cache = list;
    return saved;
}

std::optional<OldCircle> OldCircles::find(const QString &circleId)
{
    for (const auto &e : all())
        if (e.circleId() == circleId)
            return e;
    return std::nullopt;
}

QList<OldCircle> OldCircles::replacing(const OldCircle &entry)
{
    const QString id = entry.circleId();
    QList<OldCircle> list;
    for (const auto &e : all())
        if (e.circleId() != id)
            list << e;
    list << entry;
    return list;
}

QCoro::Task<bool> OldCircles::update(OldCircle entry)
{
    if (!load())
        co_return false;
    const bool saved = co_await store(replacing(entry));
    co_return saved;
}

bool OldCircles::put(const OldCircle &entry)
{
    if (!load())
        return false;
    return save(replacing(entry));
}

// ---- CircleRekeyer -------------------------------------------------------------------

CircleRekeyer::CircleRekeyer(SyncEngine &engine, std::unique_ptr<OldCircles> oldCircles,
                             std::function<std::optional<QByteArray>()> deviceKey, std::function<qint64()> clock,
                             QByteArray label, CircleRekeyHost &host)
    : m_engine(engine)
    , m_oldCircles(std::move(oldCircles))
    , m_deviceKey(std::move(deviceKey))
    , m_clock(std::move(clock))
    , m_label(std::move(label))
    , m_host(host)
{
}

SyncOp CircleRekeyer::makeRekeyOp(const SyncKeys &newKeys, const QList<QPair<QString, QString>> &recipients,
                                  const std::optional<QString> &removed, const QString &hlc, const QString &device,
                                  const QByteArray &label, const QString &leaving)
{
    SyncFields sealed;
    const QByteArray salt = QByteArray::fromHex(newKeys.circleId.toLatin1());
    for (const auto &[id, pkText] : recipients) {
        const auto pk = SealedKeyBox::fromText(pkText);
        if (!pk || pk->size() != 32 || salt.size() != 16)
            continue;
        try {
            sealed.insert(id, SyncValue::string(SealedKeyBox::toText(SealedKeyBox::seal(newKeys.secret, *pk, salt, label))));
        } catch (const SealedKeyBox::Failure &) {
        }
    }
    SyncOp op;
    op.id = newUid(quint64(QDateTime::currentMSecsSinceEpoch()));
    op.entity = rekeyEntity;
    op.uid = stableUid(rekeyEntity, newKeys.circleId);
    op.hlc = hlc;
    op.device = device;
    op.fields = SyncFields{{QStringLiteral("newCircle"), SyncValue::string(newKeys.circleId)},
                           {QStringLiteral("sealed"), SyncValue::object(sealed)},
                           {QStringLiteral("removed"), SyncValue::string(removed.value_or(QString()))}};
    // Named, so that a device shown it in another circle still knows which one it leaves.
    if (!leaving.isEmpty())
        op.fields->insert(QStringLiteral("circle"), SyncValue::string(leaving));
    return op;
}

std::optional<QString> CircleRekeyer::currentCircle() const
{
    const auto keys = m_engine.keys();
    return keys ? std::optional<QString>(keys->circleId) : std::nullopt;
}

bool CircleRekeyer::isSuperseded(const QString &q)
{
    for (const auto &e : m_oldCircles->all()) {
        if (e.winC && *e.winC != q && (e.circleId() == q || (e.myC && *e.myC == q)))
            return true;
    }
    return false;
}

OldCircle CircleRekeyer::freshEntry(const QByteArray &secret)
{
    std::optional<QString> cursor;
    if (m_engine.keys() && m_engine.keys()->secret == secret)
        cursor = m_engine.state().meta(QStringLiteral("cursor")).value;
    return OldCircle::fresh(secret, m_clock(), cursor);
}

bool CircleRekeyer::leadsHere(const QString &circleId)
{
    const auto current = currentCircle();
    if (!current)
        return false;
    auto entry = m_oldCircles->find(circleId);
    for (int i = 0; i < kChainLimit && entry && entry->winC; ++i) {
        if (*entry->winC == *current)
            return true;
        entry = m_oldCircles->find(*entry->winC);
    }
    return false;
}

bool CircleRekeyer::isSettled()
{
    const auto current = currentCircle();
    if (!current || m_host.isProvisional())
        return false;
    // While the list cannot be read, nothing can be said to be settled.
    if (m_oldCircles->unavailable())
        return false;
    if (isSuperseded(*current))
        return false;
    for (const auto &e : m_oldCircles->all())
        if (e.myH && e.winH && *e.myH == *e.winH && !e.confirmed)
            return false;
    return true;
}

QCoro::Task<QSet<QString>> CircleRekeyer::pull(SyncKeys keys, bool captureFirst, int depth)
{
    co_await m_oldCircles->preload();
    std::shared_ptr<CircleRekeyWatch> watch = m_host.makeWatch();
    QList<SyncOp> collected;
    const auto hook = [&collected, watch](const QList<SyncOp> &ops) {
        QList<SyncOp> keep;
        for (const auto &op : ops) {
            if (op.entity == rekeyEntity) {
                collected << op;
                continue;
            }
            watch->observe(op);
            keep << op;
        }
        return keep;
    };
    const QSet<QString> changed = co_await m_engine.pull(keys, captureFirst, hook);
    co_await watch->finish();
    const std::optional<QString> noted = currentCircle();
    if (!collected.isEmpty())
        co_await applyRekeys(keys, collected, depth);
    co_await watch->settle(noted);
    co_return changed;
}

QCoro::Task<void> CircleRekeyer::applyRekeys(SyncKeys keys, QList<SyncOp> ops, int depth)
{
    const QString p = keys.circleId;
    // A key change of another circle, taken into this one after a split, is judged where it was
    // made, among the others of that circle.
    QHash<QString, QList<SyncOp>> elsewhere;
    QList<SyncOp> here;
    for (const auto &op : std::as_const(ops)) {
        const auto rekey = Rekey::parse(op);
        if (rekey && rekey->leaves && *rekey->leaves != p)
            elsewhere[*rekey->leaves] << op;
        else
            here << op;
    }
    for (auto it = elsewhere.cbegin(); it != elsewhere.cend(); ++it) {
        const auto made = m_oldCircles->find(it.key());
        const auto madeKeys = made ? made->keys() : std::nullopt;
        if (madeKeys) {
            auto judging = applyRekeys(*madeKeys, it.value(), depth);
            co_await judging;
        }
    }
    ops = here;
    const std::optional<OldCircle> before = m_oldCircles->find(p);
    // A circle left for a split's winner is only read for what this device wrote there.
    if (ops.isEmpty() || (before && before->mine))
        co_return;
    // The relay closes a circle behind its first key change, so an honest relay lists no other.
    // One that shows two (each device another first, say) has split the circle: of the key
    // changes a device this one believes wrote, the lowest rank is every device's, whatever
    // the order each was shown, and a device that followed another moves to it.
    DeviceTrust &trust = m_engine.trust();
    const bool listed = trust.established();
    std::optional<Rekey> winner;
    std::optional<SyncOp> winnerOp;
    QList<Rekey> all;
    for (const auto &op : std::as_const(ops)) {
        const auto rekey = Rekey::parse(op);
        if (!rekey || rekey->removed == rekey->author || (listed && !trust.isActive(rekey->author)))
            continue;
        if (std::any_of(all.cbegin(), all.cend(), [&](const Rekey &r) { return r.rank == rekey->rank; }))
            continue;
        all << *rekey;
        if (!winner || rekey->rank < winner->rank) {
            winner = rekey;
            winnerOp = op;
        }
    }
    const int candidates = int(all.size());
    if (!winner)
        co_return;
    if (!m_engine.keys())
        co_return;
    bool moved = false;
    if (before && before->winH) {
        const bool same = before->winRank ? *before->winRank == winner->rank
                                          : winner->h == *before->winH && before->winC == winner->newCircle;
        // A winner recorded but not followed (a chain past the depth limit) is followed by
        // a later read, while this device is still in the circle it replaced.
        const bool unfollowed = same && p == m_engine.keys()->circleId && winner->sealed.contains(m_engine.device());
        // A winner of a version before ranks stays.
        moved = !same && before->winRank && winner->rank < *before->winRank;
        const bool another = std::any_of(all.cbegin(), all.cend(), [&](const Rekey &r) {
            return before->winRank ? r.rank != *before->winRank : r.h != *before->winH;
        });
        if (another && !before->split && !m_oldCircles->unavailable()) {
            OldCircle told = *before;
            told.split = true;
            if (co_await m_oldCircles->update(told))
                m_engine.noteSplit();
        }
        // The winner stays: the devices that went with another are shown it where they are.
        if (another && !moved) {
            for (const auto &loser : std::as_const(all)) {
                auto crossing = crossInto(p, loser);
                co_await crossing;
            }
        }
        if (!unfollowed && !moved)
            co_return;
    } else if (candidates > 1) {
        m_engine.noteSplit();
    }
    // Nothing is decided over a list that cannot be read or written.
    if (m_oldCircles->unavailable())
        co_return;
    OldCircle record = m_oldCircles->find(p).value_or(freshEntry(keys.secret));
    // This device followed the earlier winner (and maybe key changes after it): what it wrote
    // in the circle it is in comes along to the new winner.
    const bool branchMove = moved && p != m_engine.keys()->circleId && leadsHere(p);
    record.winH = winner->h;
    record.winC = winner->newCircle;
    record.winRemoved = winner->removed;
    record.winRank = winner->rank;
    if (winnerOp)
        if (const auto row = encodeOp(*winnerOp))
            record.winOp = QString::fromUtf8(*row);
    if (candidates > 1)
        record.split = true;
    if (!(co_await m_oldCircles->update(record)))
        co_return;
    if (branchMove) {
        auto leaving = leaveForWinner(m_engine.keys()->circleId, record);
        co_await leaving;
    }
    // Of several in one read, the losers' circles are shown the winner too.
    for (const auto &loser : std::as_const(all)) {
        if (loser.rank == winner->rank)
            continue;
        auto crossing = crossInto(p, loser);
        co_await crossing;
    }
    m_host.clearPendingRotate();
    // This device's own change, read back while it places it: `rotate` switches to it.
    if (m_placing && winner->newCircle == *m_placing)
        co_return;

    const auto current = currentCircle();
    if (!current || winner->newCircle == *current)
        co_return;
    if (p != *current && !(before && before->winC && *before->winC == *current) && !branchMove)
        co_return;
    const auto box = winner->sealed.constFind(m_engine.device());
    if (box == winner->sealed.cend()) {
        co_await m_host.wasExcluded(*winner);
        co_return;
    }
    const auto boxBytes = SealedKeyBox::fromText(*box);
    const auto privateKey = m_deviceKey();
    if (!boxBytes || !privateKey)
        co_return;
    std::optional<SyncKeys> newKeys;
    try {
        newKeys = SyncKeys::fromSecret(SealedKeyBox::open(*boxBytes, *privateKey,
                                                          QByteArray::fromHex(winner->newCircle.toLatin1()), m_label));
    } catch (const SealedKeyBox::Failure &) {
        co_return;
    }
    if (!newKeys || newKeys->circleId != winner->newCircle || depth >= maxDepth)
        co_return;

    bool redo = false;
    if (before && before->myRemoved && before->myH != winner->h && winner->removed != before->myRemoved) {
        if (auto again = m_oldCircles->find(p)) {
            again->redo = again->myRemoved;
            again->myRemoved.reset();
            co_await m_oldCircles->update(*again);
            redo = true;
        }
    }
    m_host.clearProvisional();
    co_await follow(*newKeys, depth);
    // A change of this device's that lost while being placed is made again by its caller.
    if (redo && !m_placing && leadsHere(p))
        co_await redoRemoval(p);
}

QCoro::Task<void> CircleRekeyer::leaveForWinner(QString lost, OldCircle decided)
{
    // The circle is read again from its start by the drain, and of it only what this device
    // wrote after it came in is carried into the winner: its records, the others' included, are
    // in the winner already, and its own later edits would be lost under the winner's copies.
    const auto keys = m_engine.keys();
    if (!keys || keys->circleId != lost)
        co_return;
    OldCircle entry = m_oldCircles->find(lost).value_or(OldCircle::fresh(keys->secret, m_clock(), std::nullopt));
    // Its own key change made the circle: what it wrote there up to its end was the records it
    // held, and those the winner has.
    std::optional<QString> end;
    for (const auto &e : m_oldCircles->all())
        if (e.myC == lost && e.myEnd)
            end = e.myEnd;
    entry.cursor.reset();
    entry.winC = decided.winC;
    entry.winH = end.value_or(QString());
    entry.winRank.reset();
    entry.winRemoved.reset();
    entry.mine = true;
    co_await m_oldCircles->update(entry);
}

QCoro::Task<void> CircleRekeyer::crossInto(QString circleId, Rekey loser)
{
    auto entry = m_oldCircles->find(circleId);
    if (!entry || !entry->winOp || !entry->winRank || loser.rank <= *entry->winRank
        || entry->crossed.contains(loser.newCircle) || loser.newCircle == entry->winC)
        co_return;
    const auto winner = decodeOpRow(entry->winOp->toUtf8());
    const auto box = loser.sealed.constFind(m_engine.device());
    const auto privateKey = m_deviceKey();
    if (!winner || box == loser.sealed.cend() || !privateKey)
        co_return;
    std::optional<SyncKeys> lost;
    try {
        const auto boxBytes = SealedKeyBox::fromText(*box);
        if (boxBytes)
            lost = SyncKeys::fromSecret(SealedKeyBox::open(*boxBytes, *privateKey,
                                                           QByteArray::fromHex(loser.newCircle.toLatin1()), m_label));
    } catch (const SealedKeyBox::Failure &) {
    }
    if (!lost || lost->circleId != loser.newCircle)
        co_return;
    // The same key change, word for word (its rank with it), in this device's name; it closes
    // the losing circle as it would have closed the one it leaves.
    try {
        const QList<SyncOp> batch{*winner};
        auto uploading = m_engine.uploadClosing(batch, *lost);
        co_await uploading;
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        // Closed or refused: the devices there go by the silence of the others.
    }
    if (auto again = m_oldCircles->find(circleId)) {
        again->crossed << loser.newCircle;
        co_await m_oldCircles->update(*again);
    }
}

QCoro::Task<void> CircleRekeyer::follow(SyncKeys newKeys, int depth)
{
    const auto keys = m_engine.keys();
    if (!keys)
        co_return;
    if (!m_oldCircles->find(keys->circleId)) {
        const OldCircle fresh = freshEntry(keys->secret);
        co_await m_oldCircles->update(fresh);
    }
    // Pictures this device lacks are fetched while it can still read the circle it leaves
    // (some are only there yet); after the switch it uploads what it holds to the new one.
    try {
        co_await m_engine.downloadMissingImages(*keys);
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
    }
    if (!m_engine.keys() || m_engine.keys()->circleId != keys->circleId)
        co_return;
    switchKeys(newKeys, false);
    co_await pull(newKeys, false, depth + 1);
    if (m_engine.keys() && m_engine.keys()->circleId == newKeys.circleId) {
        co_await m_engine.downloadMissingImages(newKeys);
        co_await m_host.announceSelf(newKeys);
    }
}

void CircleRekeyer::switchKeys(const SyncKeys &keys, bool keepRoster)
{
    SyncState &state = m_engine.state();
    const auto waiting = state.pendingRefs().value_or(QList<SyncPendingRef>{});
    // Ops still queued for the left circle go on in the new one: stamped and merged as they
    // were, so a queued deletion holds against an older copy the new circle brings.
    const auto queued = state.outboxOps(std::numeric_limits<int>::max());
    if (!queued)
        throw SyncFailure(SyncEngine::tr("同步记录读取失败"));
    m_engine.installKeys(keys);
    m_engine.resetBookkeeping(keepRoster);
    for (const auto &ref : waiting)
        state.setPendingRef(ref.entity, ref.uid, ref.field, ref.target);
    if (!queued->isEmpty())
        m_engine.carryOps({SyncBatch{m_engine.device(), std::nullopt, *queued}}, QString(), std::nullopt);
}

QCoro::Task<CircleRekeyer::LeftCircleRead> CircleRekeyer::downloadRekeyOps(SyncKeys keys,
                                                                          std::optional<QString> cursor,
                                                                          std::optional<OldCircle> left)
{
    auto relay = m_engine.relayFor(keys);
    LeftCircleRead read;
    read.cursor = cursor;
    // Where this device's own key change closed the circle: an honest relay takes nothing after it.
    const std::optional<BatchPosition> closing = left && left->myId && left->myBatch
        ? BatchEnvelope::peek(Base64Url::decode(*left->myBatch).value_or(QByteArray()))
        : std::nullopt;
    std::optional<QString> after = relayListCursor(cursor);
    for (;;) {
        const RelayClient::BatchList page = co_await relay->list(after, 100);
        for (const auto &item : page.items) {
            const QByteArray bytes = co_await relay->download(item.id);
            try {
                OpenedBatch opened = BatchEnvelope::open(bytes, keys);
                // Only what a device this one believes wrote under its own name, and while
                // it was not removed, is read from a circle left behind.
                const auto author = m_engine.trust().find(opened.position.device);
                if (author && !author->removed && BatchEnvelope::verify(opened, author->signingKey)) {
                    // Written after the close by a device that had not taken it: the relay kept
                    // the circle open and the key change from that device.
                    if (closing && item.id > *left->myId && opened.position.device != m_engine.device()
                        && opened.batch.version == 2) {
                        const bool took = std::any_of(opened.batch.heads.cbegin(), opened.batch.heads.cend(),
                                                      [&](const ChainHead &head) {
                                                          return head.device == closing->device
                                                              && head.chain == closing->chain
                                                              && head.seq >= closing->seq;
                                                      });
                        if (!took && !read.keptFrom.contains(opened.position.device))
                            read.keptFrom << opened.position.device;
                    }
                    SyncBatch others{opened.position.device, std::nullopt, {}};
                    for (auto &op : opened.batch.ops) {
                        if (op.device != opened.position.device)
                            continue;
                        (op.entity == rekeyEntity ? read.rekeys : others.ops) << std::move(op);
                    }
                    if (!others.ops.isEmpty())
                        read.later << std::move(others);
                }
            } catch (const SyncCryptoFailure &) {
            } catch (const SyncBatchError &) {
            }
            if (!read.cursor || *read.cursor < item.id)
                read.cursor = item.id;
        }
        if (!page.more || page.items.isEmpty())
            break;
        const QString last = page.items.last().id;
        if (after && !(last > *after))
            break;
        after = last;
    }
    co_return read;
}

QCoro::Task<void> CircleRekeyer::drainOldCircles()
{
    co_await m_oldCircles->preload();
    const QList<OldCircle> snapshot = m_oldCircles->all();
    for (const auto &entry : snapshot) {
        if (!m_engine.keys())
            co_return;
        const auto keys = entry.keys();
        if (!keys)
            continue;
        LeftCircleRead read;
        try {
            read = co_await downloadRekeyOps(*keys, entry.cursor, entry);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
            continue;
        }
        if (auto again = m_oldCircles->find(keys->circleId)) {
            again->cursor = read.cursor;
            co_await m_oldCircles->update(*again);
        }
        if (!read.keptFrom.isEmpty()) {
            auto resending = resendClosing(*keys, read.keptFrom);
            co_await resending;
        }
        if (!read.rekeys.isEmpty())
            co_await applyRekeys(*keys, read.rekeys, 0);
        if (auto again = m_oldCircles->find(keys->circleId)) {
            if (!again->confirmed && again->myH && !again->pending && again->winH == again->myH) {
                const bool readBack = std::any_of(read.rekeys.cbegin(), read.rekeys.cend(),
                                                  [&](const SyncOp &op) { return op.hlc == *again->myH; });
                if (readBack) {
                    again->confirmed = true;
                    co_await m_oldCircles->update(*again);
                }
            }
        }
        // Edits and deletions written into the left circle after the winning key change
        // (by devices that had not followed yet) would be lost or undone in the circle that
        // followed: they are merged here by their own stamps and go on from this device.
        // The device the key change removed is not heard.
        if (!m_engine.keys() || read.later.isEmpty())
            continue;
        const auto now = m_oldCircles->find(keys->circleId);
        if (now && now->winH && leadsHere(keys->circleId)) {
            QList<SyncBatch> carried;
            for (const auto &batch : std::as_const(read.later))
                if (!now->mine || batch.device == m_engine.device())
                    carried << batch;
            m_engine.carryOps(carried, *now->winH, now->winRemoved);
            // Their pictures are only in the left circle yet.
            co_await m_engine.carryBlobsOf(*keys, carried);
        }
    }
}

QCoro::Task<void> CircleRekeyer::resendClosing(SyncKeys keys, QStringList keptFrom)
{
    for (const auto &device : std::as_const(keptFrom))
        m_engine.noteKeyChangeKeptFrom(device);
    auto entry = m_oldCircles->find(keys.circleId);
    const auto envelope = entry && entry->myBatch ? Base64Url::decode(*entry->myBatch) : std::nullopt;
    if (!envelope)
        co_return;
    // The same bytes: its place in this device's log and its signature stand, and a device
    // that reads it follows the key change there.
    QString id;
    try {
        auto relay = m_engine.relayFor(keys);
        const CancelToken never;
        auto uploading = relay->upload(*envelope, never, true);
        id = co_await uploading;
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        // Closed again, or refused: the next batch written past it tells again.
        co_return;
    }
    m_engine.state().markBatchSeen(id);
    if (auto again = m_oldCircles->find(keys.circleId)) {
        again->myId = id;
        co_await m_oldCircles->update(*again);
    }
}

QCoro::Task<void> CircleRekeyer::redoRemoval(QString circleId)
{
    const auto entry = m_oldCircles->find(circleId);
    if (!entry || !entry->redo)
        co_return;
    co_await m_host.rotateForRemoval(*entry->redo);
    if (auto again = m_oldCircles->find(circleId)) {
        again->redo.reset();
        co_await m_oldCircles->update(*again);
    }
}

QCoro::Task<void> CircleRekeyer::pullCurrent()
{
    if (const auto keys = m_engine.keys())
        co_await pull(*keys, true, 0);
}

QCoro::Task<bool> CircleRekeyer::rotate(std::optional<QString> removed)
{
    if (!m_engine.keys())
        co_return false;
    co_await m_oldCircles->preload();
    // A key change that could not be remembered would strand every device that follows it.
    if (m_oldCircles->unavailable())
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    const QString cur = m_engine.keys()->circleId;
    if (isSuperseded(cur)) {
        co_await drainOldCircles();
        if (const auto keys = m_engine.keys())
            co_await pull(*keys, true, 0);
    }
    const auto keys = m_engine.keys();
    if (!keys)
        co_return false;
    if (keys->circleId != cur || isSuperseded(cur))
        m_host.throwBusy();
    try {
        co_await m_engine.downloadMissingImages(*keys);
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
    }
    // Every local change reaches the circle being left first: devices that follow read it
    // there over their own copies, where a deletion still counts. In steps: a whole store's
    // snapshot made at once held the window for minutes.
    { auto capturing = m_engine.captureLocalChangesInSteps(); co_await capturing; }
    co_await m_engine.push(*keys);
    if (!m_engine.keys() || m_engine.keys()->circleId != cur)
        m_host.throwBusy();
    auto hashing = m_engine.imageHashes();
    const QStringList hashes = co_await hashing;
    const auto newKeys = SyncKeys::fromSecret(randomBytes(32));
    const auto recipients = m_host.recipients(removed);
    const auto stamp = m_engine.nextStamp();
    if (!stamp)
        throw SyncFailure(SyncEngine::tr("同步记录写入失败"));
    const SyncOp op = makeRekeyOp(*newKeys, recipients, removed, *stamp, m_engine.device(), m_label, cur);
    OldCircle entry = m_oldCircles->find(cur).value_or(freshEntry(keys->secret));
    entry.myH = op.hlc;
    entry.myC = newKeys->circleId;
    entry.myRemoved = removed;
    entry.confirmed = false;
    for (const auto &hash : hashes)
        if (!entry.blobs.contains(hash))
            entry.blobs << hash;
    if (!(co_await m_oldCircles->update(entry)))
        throw SyncFailure(SyncEngine::keyringUnavailableText());

    // The change closes the circle on the relay and is read back in its place in the log: this
    // device follows it only once no other came first, so it never leaves a circle it followed.
    struct Placing
    {
        std::optional<QString> &slot;
        ~Placing() { slot.reset(); }
    } placing{m_placing};
    m_placing = newKeys->circleId;
    SyncEngine::Closing closing;
    try {
        // Named: a braced list inside co_await trips GCC 12.
        const QList<SyncOp> batch{op};
        auto uploading = m_engine.uploadClosing(batch, *keys);
        closing = co_await uploading;
    } catch (const RelayError &error) {
        // Closed already: another change came first, and the read below follows it.
        if (!RelayClient::isClosed(error))
            throw;
    }
    co_await pull(*keys, false, 0);
    const auto decided = m_oldCircles->find(cur);
    if (!decided || decided->winC != newKeys->circleId || decided->winH != op.hlc) {
        // Closed with no change this device can follow: nothing is decided yet.
        if (m_engine.keys() && m_engine.keys()->circleId == cur)
            m_host.throwBusy();
        co_return false;
    }
    OldCircle won = *decided;
    won.confirmed = true;
    if (!closing.id.isEmpty()) {
        won.myId = closing.id;
        won.myBatch = Base64Url::encode(closing.envelope);
    }
    if (!(co_await m_oldCircles->update(won)))
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    m_host.rekeyDidFinish();
    switchKeys(*newKeys, true);
    { auto capturing = m_engine.captureLocalChangesInSteps(); co_await capturing; }
    // Everything this device held is in the new circle by this stamp.
    if (const auto end = m_engine.nextStamp()) {
        if (auto again = m_oldCircles->find(cur)) {
            again->myEnd = *end;
            co_await m_oldCircles->update(*again);
        }
    }
    co_await carryBlobs();
    // The others learn of this device in the new circle from it alone: a removal they make
    // there next seals the key to it too.
    co_await m_engine.push(*newKeys);
    co_await flushPending();
    co_return true;
}

QCoro::Task<void> CircleRekeyer::flushPending()
{
    QList<OldCircle> waiting;
    for (const auto &e : m_oldCircles->all())
        if (e.pending)
            waiting << e;
    if (waiting.isEmpty())
        co_return;
    const auto keys = m_engine.keys();
    if (!keys)
        co_return;
    co_await m_engine.push(*keys);
    for (const auto &entry : std::as_const(waiting)) {
        const auto op = decodeOpRow(entry.pending->toUtf8());
        const auto left = entry.keys();
        if (op && left) {
            // Named: a braced list inside co_await trips GCC 12.
            const QList<SyncOp> batch{*op};
            co_await m_engine.uploadOps(batch, *left);
        }
        if (auto again = m_oldCircles->find(entry.circleId())) {
            again->pending.reset();
            co_await m_oldCircles->update(*again);
        }
    }
}

QCoro::Task<void> CircleRekeyer::carryBlobs()
{
    for (const auto &entry : m_oldCircles->all()) {
        if (entry.blobs.isEmpty())
            continue;
        const auto keys = entry.keys();
        if (!keys)
            continue;
        QStringList kept;
        bool moved = false;
        for (const auto &hash : entry.blobs) {
            if (co_await m_engine.carryBlob(*keys, hash))
                moved = true;
            else
                kept << hash;
        }
        if (moved) {
            if (auto again = m_oldCircles->find(entry.circleId())) {
                again->blobs = kept;
                co_await m_oldCircles->update(*again);
            }
        }
    }
}

QCoro::Task<void> CircleRekeyer::reconcileRemovals(QSet<QString> queued)
{
    const auto current = currentCircle();
    if (!current)
        co_return;
    const QList<OldCircle> entries = m_oldCircles->all();
    for (const auto &entry : entries) {
        if (!entry.redo || queued.contains(*entry.redo))
            continue;
        const bool done = std::any_of(entries.cbegin(), entries.cend(), [&](const OldCircle &e) {
            return e.winC == current && e.winRemoved == entry.redo;
        });
        if (done) {
            if (auto again = m_oldCircles->find(entry.circleId())) {
                again->redo.reset();
                co_await m_oldCircles->update(*again);
            }
        }
    }
    for (const auto &entry : m_oldCircles->all()) {
        if (!m_engine.keys())
            co_return;
        if (entry.redo && leadsHere(entry.circleId()))
            co_await redoRemoval(entry.circleId());
    }
}
