/*
 * Turns store records into library snapshots and carries out the vault's writes, one save per
 * call. The writing methods share one pattern: take a `SaveHold`, fetch the live records, change,
 * insert or remove them in the store's context, then finish with `commit()`, which saves
 * everything pending or rolls it back. Changes to a fetched record are therefore pending writes
 * from the moment a setter runs. A record number of 0 from `nextRecordNumber` means none could be
 * given, and the write is abandoned.
 */
#include "AssetRepository.h"

#include "AssetRecord.h"
#include "DataStore.h"
#include "EmailLinkDetector.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <algorithm>

namespace {

QDateTime now()
{
    return QDateTime::currentDateTimeUtc();
}

// Keeps the autosave (and a save that a fetch may start) away from a write in progress.
struct SaveHold
{
    // Must be a named local declared before the first fetch or change. The destructor then lifts
    // the hold on every return path, and only after the `commit()` in a return statement has
    // finished; an unnamed temporary would lift it at once.
    explicit SaveHold(ModelContext &context) : context(context) { context.holdSaves(); }
    ~SaveHold() { context.releaseSaves(); }
    ModelContext &context;
};

} // namespace

bool AssetRepository::commit()
{
    if (m_store.save())
        return true;
    // The rollback covers the whole context, so the refused changes do not linger there and slip
    // into the next save.
    m_store.context().rollback();
    return false;
}

QSet<QString> AssetRepository::libraryModels()
{
    return DataStore::modelNames<AssetRecord, AssetFieldRecord, AssetRelationRecord>();
}

QSet<QString> AssetRepository::vaultModels()
{
    return DataStore::modelNames<AssetVaultRecord>();
}

AssetLibrary AssetRepository::library() const
{
    return AssetLibrary::fromRecords(m_store.all<AssetRecord>(), m_store.all<AssetFieldRecord>(),
                                     m_store.all<AssetRelationRecord>());
}

AssetRepository::IndexedLibrary AssetRepository::indexedLibrary(DataStore &store)
{
    // The graph is built from the very lists just read, not from a second read, so both parts
    // describe the same state of the store.
    IndexedLibrary indexed{AssetRepository(store).library(), {}};
    indexed.graph = AssetGraph(indexed.library.assets, indexed.library.relations);
    return indexed;
}

// Returns the live record, or null when there is none. Setting anything on it is a pending change
// that needs `commit()`.
std::shared_ptr<AssetRecord> AssetRepository::record(qint64 assetId) const
{
    return m_store.first<AssetRecord>(AssetRecord::q(AssetRecord::f_id) == assetId);
}

// Ordered by `sort`, with the record number settling ties, so the order is repeatable. `upsert`
// relies on this, since it updates the first field that matches.
QList<std::shared_ptr<AssetFieldRecord>> AssetRepository::fields(qint64 assetId) const
{
    return m_store.all<AssetFieldRecord>(AssetFieldRecord::q(AssetFieldRecord::f_assetId) == assetId,
                                         {AssetFieldRecord::q(AssetFieldRecord::f_sort).ascending(),
                                          AssetFieldRecord::q(AssetFieldRecord::f_id).ascending()});
}

// A link counts as present when type and both ends agree. The note plays no part, so adding the
// same link with another note returns `exists` and leaves the old note alone.
AssetRepository::Added AssetRepository::addRelation(qint64 from, qint64 to, AssetRelationType type, const QString &note)
{
    const SaveHold hold(m_store.context());
    const QString key = AssetRelationTypes::key(type);
    for (const auto &relation : m_store.all<AssetRelationRecord>(AssetRelationRecord::q(AssetRelationRecord::f_type) == key)) {
        if (relation->fromId() == from && relation->toId() == to)
            return Added::exists;
        // An alias reads the same both ways: with alias 7→9 stored, adding alias 9→7 returns
        // `exists`, whereas a `loginEmail` 9→7 is still added beside a `loginEmail` 7→9.
        if (type == AssetRelationType::alias && relation->fromId() == to && relation->toId() == from)
            return Added::exists;
    }
    const qint64 id = nextRecordNumber<AssetRelationRecord>();
    if (id == 0)
        return Added::failed;
    auto record = std::make_shared<AssetRelationRecord>(id, from, to, key, note);
    // The clamp matters before the unsigned cast: a clock set before 1970 gives a negative time,
    // which would otherwise wrap to a huge number.
    record->setUid(newUid(quint64(std::max<qint64>(0, QDateTime::currentMSecsSinceEpoch()))));
    m_store.context().insert(record);
    return commit() ? Added::added : Added::failed;
}

bool AssetRepository::addNoLinkTo(qint64 assetId, const QStringList &mailboxUids)
{
    const SaveHold hold(m_store.context());
    const auto asset = record(assetId);
    // An asset that is already gone counts as success, as in the other single-record writes here;
    // `false` is kept for a save that failed.
    if (!asset)
        return true;
    asset->setExt(EmailLinkDetector::addingRefusals(mailboxUids, asset->ext()));
    return commit();
}

QList<AssetVault::VaultRecord> AssetRepository::vaultRecords(bool *ok) const
{
    // Lets the caller tell an empty vault from a failed read, as the list alone may look the same
    // in both cases.
    bool fetched = true;
    auto records = m_store.context().fetch<AssetVaultRecord>({}, &fetched);
    if (ok)
        *ok = fetched;
    // A record without a valid time counts as 0 and so sorts ahead of those dated after 1970.
    // Given b and a both at 1000 and c undated, the result is c, a, b.
    std::stable_sort(records.begin(), records.end(), [](const auto &a, const auto &b) {
        const qint64 ta = a->updatedAt().isValid() ? a->updatedAt().toMSecsSinceEpoch() : 0;
        const qint64 tb = b->updatedAt().isValid() ? b->updatedAt().toMSecsSinceEpoch() : 0;
        return ta != tb ? ta < tb : a->key() < b->key();
    });
    QList<AssetVault::VaultRecord> out;
    for (const auto &record : records)
        out.append({record->key(), record->sealed()});
    return out;
}

// Records whose keys are not in the list stay untouched; this updates or inserts but does not
// replace the whole set.
bool AssetRepository::saveVaultRecords(const QList<AssetVault::VaultRecord> &records)
{
    const SaveHold hold(m_store.context());
    for (const auto &[key, sealed] : records) {
        if (auto existing = m_store.first<AssetVaultRecord>(AssetVaultRecord::q(AssetVaultRecord::f_key) == key)) {
            existing->setSealed(sealed);
            // The new time also moves an overwritten record towards the end of the order that
            // `vaultRecords` returns.
            existing->setUpdatedAt(now());
        } else {
            m_store.context().insert(std::make_shared<AssetVaultRecord>(key, sealed));
        }
    }
    return commit();
}

// A null `existing` creates an asset. An empty `favorite` or `tags` keeps what is stored, but an
// empty `serviceId` is written and clears the service. Stored fields that `fields` does not
// mention are kept, not deleted.
std::optional<qint64> AssetRepository::upsert(const std::shared_ptr<AssetRecord> &existing, const QString &title,
                                              AssetKind kind, const std::optional<QString> &serviceId,
                                              const QString &notes, std::optional<bool> favorite,
                                              const std::optional<QStringList> &tags, const QList<PlainField> &fields)
{
    const SaveHold hold(m_store.context());
    std::shared_ptr<AssetRecord> asset = existing;
    if (!asset) {
        const qint64 id = nextRecordNumber<AssetRecord>();
        // Nothing has been inserted or changed yet, so this exit needs no rollback, unlike the one
        // in the field loop.
        if (id == 0)
            return std::nullopt;
        asset = std::make_shared<AssetRecord>(id, title);
        m_store.context().insert(asset);
    }
    asset->setTitle(title);
    asset->setKind(AssetKinds::key(kind));
    asset->setServiceId(serviceId);
    asset->setNotes(notes);
    asset->setUpdatedAt(now());
    if (favorite)
        asset->setFavorite(*favorite);
    if (tags)
        asset->setTags(encodeTags(*tags));

    // This fetch runs while the asset's changes are still pending; the hold keeps it from saving
    // them half done.
    const auto current = this->fields(asset->id());
    int next = 0;
    // New fields go after the highest position in use, not into gaps: positions 0, 1 and 4 give 5
    // as the next.
    for (const auto &field : current)
        next = std::max(next, field->sort() + 1);
    for (const PlainField &given : fields) {
        // Secret values must not be stored as plain text, so they are passed over without failing
        // the rest of the write.
        if (AssetFieldTypes::isSecret(given.type))
            continue;
        const QString typeKey = AssetFieldTypes::key(given.type);
        std::shared_ptr<AssetFieldRecord> match;
        for (const auto &field : current) {
            const auto type = AssetFieldTypes::fromKey(field->type());
            // A stored type that `fromKey` does not know is left alone. With e-mail fields "Work"
            // and "Home" in that order, an unlabelled e-mail updates "Work", the label "Home"
            // updates "Home", and the label "Other" adds a third field.
            if (type && !AssetFieldTypes::isSecret(*type) && *type == given.type
                && (given.label.isEmpty() || field->label() == given.label)) {
                match = field;
                break;
            }
        }
        if (match) {
            match->setValue(given.value);
            continue;
        }
        const qint64 fieldId = nextRecordNumber<AssetFieldRecord>();
        if (fieldId == 0) {
            // The asset and perhaps earlier fields are already changed in the context, so they
            // must be taken back before leaving.
            m_store.context().rollback();
            return std::nullopt;
        }
        auto record = std::make_shared<AssetFieldRecord>(
            fieldId, asset->id(), given.label.isEmpty() ? AssetFieldTypes::label(given.type) : given.label, given.value,
            typeKey);
        record->setSort(next++);
        m_store.context().insert(record);
    }
    if (!commit())
        return std::nullopt;
    return asset->id();
}

// Relations are removed at whichever end the asset stands, so none is left pointing at a missing
// record. All removals share one save. If the asset itself is gone, its leftover fields and
// relations are still cleared.
bool AssetRepository::deleteAsset(qint64 assetId)
{
    const SaveHold hold(m_store.context());
    for (const auto &relation : m_store.all<AssetRelationRecord>(AssetRelationRecord::q(AssetRelationRecord::f_fromId) == assetId
                                                                 || AssetRelationRecord::q(AssetRelationRecord::f_toId) == assetId))
        m_store.context().remove(relation);
    for (const auto &field : fields(assetId))
        m_store.context().remove(field);
    if (const auto asset = record(assetId))
        m_store.context().remove(asset);
    return commit();
}

bool AssetRepository::removeRelation(qint64 relationId)
{
    const SaveHold hold(m_store.context());
    const auto relation = m_store.first<AssetRelationRecord>(AssetRelationRecord::q(AssetRelationRecord::f_id) == relationId);
    if (!relation)
        return true;
    m_store.context().remove(relation);
    return commit();
}

bool AssetRepository::toggleFavorite(qint64 assetId)
{
    const SaveHold hold(m_store.context());
    const auto asset = record(assetId);
    if (!asset)
        return true;
    // Flips the stored value rather than one supplied by the caller, so a screen showing stale
    // data still toggles from the real state.
    asset->setFavorite(!asset->favorite());
    asset->setUpdatedAt(now());
    return commit();
}

bool AssetRepository::setQuota(qint64 assetId, const std::optional<AssetQuota> &quota)
{
    const SaveHold hold(m_store.context());
    const auto asset = record(assetId);
    if (!asset)
        return true;
    // An empty quota removes the stored text, which is not the same as storing a quota with no
    // figures.
    asset->setQuota(quota ? std::optional<QString>(quota->toJSON()) : std::nullopt);
    asset->setUpdatedAt(now());
    return commit();
}
