/*
 * Carries model-service keys between this device's key store, reached through the callbacks in
 * m_apiKey, and the synced key records held as shadows and tombs in SyncState. mergeLocalKeys puts
 * local keys into a snapshot, exportSecrets notes which of them the synced state now holds, and
 * importSecrets writes synced keys and deletions back to the store. The three meet in one local
 * row per service, "keyFp." plus the id, which holds the synced state this device last adopted: a
 * fingerprint, "tomb", or nothing. A local key is exported over an existing synced state only when
 * that row matches it.
 */
#include "RecordSyncSource.h"

#include "AssetCrypto.h"
#include "ProviderCatalog.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

namespace {

// Shares the rows of fingerprintKey with real fingerprints; those are 16 hex digits, so the two
// cannot be confused.
const QString tombMark = QStringLiteral("tomb");

QString fingerprintKey(const QString &id)
{
    return QStringLiteral("keyFp.") + id;
}

// The catalogue's services without the account's cloud service; keys of services the user
// added by hand never travel.
QStringList keySyncServices()
{
    QStringList ids;
    for (const auto &provider : Provider::pickable())
        ids << provider.id;
    return ids;
}

// The synced key text of a record: none when it holds no key worth the name.
std::optional<QString> syncedKeyText(const SyncFields &fields)
{
    // A field that is absent, not a string or only blanks counts as no key. The text goes back
    // untrimmed, because fingerprints are taken over exactly what the record holds.
    const SyncValue value = fields.value(QStringLiteral("apiKey"));
    if (value.kind() != SyncValue::Kind::string || trimmedText(value.text()).isEmpty())
        return std::nullopt;
    return value.text();
}

} // namespace

QPair<QString, QString> RecordSyncSource::keyRecordAddress(const QString &serviceId)
{
    // This one service shares its record with the id "ark" under secrets; every other id has its
    // own record under providerKeys.
    if (serviceId == u"ark_plan")
        return {SyncEntities::secrets, stableUid(SyncEntities::secrets, QStringLiteral("ark"))};
    return {SyncEntities::providerKeys, stableUid(SyncEntities::providerKeys, serviceId)};
}

QString RecordSyncSource::shortFingerprint(const QString &text)
{
    return AssetCrypto::hexString(AssetCrypto::sha256(text.toUtf8()).left(8));
}

bool RecordSyncSource::keySyncEnabled() const
{
    // True also promises callers that m_apiKey holds a value, so they may use it without asking
    // again. The other callbacks may still be unset and are tested one by one.
    return m_apiKey && m_apiKey->enabled && m_apiKey->enabled();
}

SyncRead<std::optional<QString>> RecordSyncSource::syncedKeyFingerprint(const QString &serviceId)
{
    if (!m_state)
        return {false, std::nullopt};
    const auto [entity, uid] = keyRecordAddress(serviceId);
    const auto shadow = m_state->shadow(entity, uid);
    if (!shadow.ok)
        return {false, std::nullopt};
    // A live record decides before any tomb is looked at. One without a usable key gives a
    // successful "none", which mergeLocalKeys treats like no synced state at all.
    if (shadow.value) {
        const auto text = syncedKeyText(*shadow.value);
        return {true, text ? std::optional<QString>(shortFingerprint(*text)) : std::nullopt};
    }
    const auto tomb = m_state->tomb(entity, uid);
    if (!tomb.ok)
        return {false, std::nullopt};
    return {true, tomb.value ? std::optional<QString>(tombMark) : std::nullopt};
}

// Works on one entity's records at a time: services whose key lives under the other entity are
// passed over. When a key cannot be read or is not yet adopted, what the records already hold for
// it stays as it is, so a failed read never looks like a deletion.
void RecordSyncSource::mergeLocalKeys(const QString &entity, SyncRecords &records)
{
    if (m_keyExportHeld || !keySyncEnabled() || !m_apiKey->read || !m_state)
        return;
    const QSet<QString> pending = m_apiKey->pendingDeletions ? m_apiKey->pendingDeletions() : QSet<QString>{};
    for (const auto &id : keySyncServices()) {
        const auto [keyEntity, uid] = keyRecordAddress(id);
        if (keyEntity != entity)
            continue;
        const auto stored = m_apiKey->read(id);
        if (!stored)
            continue;
        if (stored->isEmpty()) {
            // Only a key the user deleted here becomes a deletion; one merely missing does not.
            if (pending.contains(id))
                records.remove(uid);
            continue;
        }
        // A synced state this device has not adopted wins over its older key.
        const auto synced = syncedKeyFingerprint(id);
        if (!synced.ok)
            continue;
        // With "tomb" synced, a key stored here goes out only if the row says "tomb" too: the
        // deletion was adopted first, so this key is the newer one. With fingerprint A synced and
        // B in the row, the key waits until importSecrets has adopted A.
        if (synced.value) {
            const auto row = m_state->local(fingerprintKey(id));
            if (!row.ok || row.value != synced.value)
                continue;
        }
        // A key adopted trimmed is the circle's key: sending the trimmed text back would be an
        // echo, and a later stamp that could outrun a deletion made elsewhere meanwhile.
        QString text = *stored;
        // If the circle holds "abc " and the store holds "abc", the record keeps "abc " and shows
        // no change.
        if (const auto shadow = m_state->shadow(keyEntity, uid); shadow.ok && shadow.value) {
            if (const auto circle = syncedKeyText(*shadow.value); circle && trimmedText(*circle) == text)
                text = *circle;
        }
        records.insert(uid, SyncFields{{QStringLiteral("apiKey"), SyncValue::string(text)}});
    }
}

void RecordSyncSource::exportSecrets()
{
    // While the export is held, pending deletions stay unacknowledged too, so mergeLocalKeys can
    // still turn them into deletions later.
    if (m_keyExportHeld || !m_apiKey || !m_state)
        return;
    const bool on = keySyncEnabled();
    const QSet<QString> pending = m_apiKey->pendingDeletions ? m_apiKey->pendingDeletions() : QSet<QString>{};
    for (const auto &id : pending) {
        // The "tomb" row marks the user's deletion as already adopted, so importSecrets has
        // nothing to do when the tomb itself turns up. With key sync off the row is cleared
        // instead, and the device counts as having adopted nothing.
        if (Provider::builtIn(id) && id != kCloudProviderId)
            m_state->setLocal(fingerprintKey(id), on ? std::optional<QString>(tombMark) : std::nullopt);
        if (m_apiKey->ackDeletion)
            m_apiKey->ackDeletion(id);
    }
    if (!on || !m_apiKey->read)
        return;
    for (const auto &id : keySyncServices()) {
        const auto stored = m_apiKey->read(id);
        if (!stored || stored->isEmpty())
            continue;
        const auto [entity, uid] = keyRecordAddress(id);
        const auto record = m_state->shadow(entity, uid);
        if (!record.ok)
            return;
        if (!record.value)
            continue;
        // Only an exact match with the shadow counts as adopted. A key whose upload has not
        // reached the shadow yet keeps its old row.
        const SyncValue value = record.value->value(QStringLiteral("apiKey"));
        if (value.kind() == SyncValue::Kind::string && value.text() == *stored)
            m_state->setLocal(fingerprintKey(id), shortFingerprint(*stored));
    }
}

// Brings each service's row up to the synced state, changing the key store only where the two
// differ. The row is written last, after the store was read back, so a refused write leaves the
// service to be tried again.
void RecordSyncSource::importSecrets()
{
    if (!keySyncEnabled() || !m_apiKey->read || !m_apiKey->set || !m_state)
        return;
    for (const auto &id : keySyncServices()) {
        const auto [entity, uid] = keyRecordAddress(id);
        const QString rowKey = fingerprintKey(id);
        const auto row = m_state->local(rowKey);
        if (!row.ok)
            continue;
        // Read one record at a time: storing a key may save records, which may write the shadow.
        const auto shadowed = m_state->shadow(entity, uid);
        if (!shadowed.ok)
            return;
        if (shadowed.value) {
            const SyncFields *record = &*shadowed.value;
            const auto synced = syncedKeyText(*record);
            if (!synced)
                continue;
            const QString print = shortFingerprint(*synced);
            // Already adopted: a key the user has changed here since then is left alone, and
            // mergeLocalKeys may send it.
            if (row.value == print)
                continue;
            const QString trimmed = trimmedText(*synced);
            const auto current = m_apiKey->read(id);
            if (!current)
                continue;
            if (*current != trimmed) {
                m_apiKey->set(id, trimmed);
                // Adopted only once the store holds it; otherwise the next import tries again.
                const auto again = m_apiKey->read(id);
                if (!again || *again != trimmed)
                    continue;
            }
            m_state->setLocal(rowKey, print);
            continue;
        }
        const auto tomb = m_state->tomb(entity, uid);
        if (!tomb.ok || !tomb.value || row.value == tombMark)
            continue;
        // Without a row the key was typed in here and never synced, so it survives the deletion.
        // Writing "tomb" below then lets mergeLocalKeys export it as a new key.
        if (row.value) {
            // The key here came from sync: the deletion reaches it too.
            const auto current = m_apiKey->read(id);
            if (!current)
                continue;
            if (!current->isEmpty()) {
                m_apiKey->set(id, QString());
                const auto again = m_apiKey->read(id);
                if (!again || !again->isEmpty())
                    continue;
            }
        }
        m_state->setLocal(rowKey, tombMark);
    }
}

// Settles pending deletions without passing them on: the row is cleared rather than set to "tomb",
// unlike in exportSecrets with key sync on.
void RecordSyncSource::dropDeletedKeys()
{
    if (!m_apiKey || !m_apiKey->pendingDeletions)
        return;
    for (const auto &id : m_apiKey->pendingDeletions()) {
        if (m_state)
            m_state->setLocal(fingerprintKey(id), std::nullopt);
        if (m_apiKey->ackDeletion)
            m_apiKey->ackDeletion(id);
    }
}

void RecordSyncSource::clearApiKeys()
{
    // Keys are left in place when key sync is off, since they then belong to this device alone.
    if (keySyncEnabled() && m_apiKey->clearAll)
        m_apiKey->clearAll();
}
