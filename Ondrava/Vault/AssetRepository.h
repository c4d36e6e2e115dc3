#pragma once

#include "AssetGraph.h"
#include "AssetModels.h"
#include "AssetVault.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class AssetFieldRecord;
class AssetRecord;
class DataStore;

// The vault's one gateway to the record store. No cache: every call reads the store afresh.
// Writes save at once and report whether the save went through; a refused save is rolled
// back, so nothing is left half-written. Secret values never pass through here in clear.
class AssetRepository
{
public:
    struct PlainField
    {
        QString label;
        AssetFieldType type = AssetFieldType::text;
        QString value;
    };

    enum class Added { added, exists, failed };

    explicit AssetRepository(DataStore &store) : m_store(store) {}
    DataStore &store() const { return m_store; }

    AssetLibrary library() const;
    // The library with its graph, from `store` only: a screen builds it on a worker over a reader.
    struct IndexedLibrary
    {
        AssetLibrary library;
        AssetGraph graph;
    };
    static IndexedLibrary indexedLibrary(DataStore &store);
    // The models of the library (assets, their fields and relations), whose saves change it.
    static QSet<QString> libraryModels();
    // The model of the vault's keys, whose saves change the vault's state.
    static QSet<QString> vaultModels();
    std::shared_ptr<AssetRecord> record(qint64 assetId) const;
    QList<std::shared_ptr<AssetFieldRecord>> fields(qint64 assetId) const;
    Added addRelation(qint64 from, qint64 to, AssetRelationType type, const QString &note);
    bool addNoLinkTo(qint64 assetId, const QStringList &mailboxUids);
    // Oldest first, ties by key.
    QList<AssetVault::VaultRecord> vaultRecords(bool *ok = nullptr) const;
    // All records in one save.
    bool saveVaultRecords(const QList<AssetVault::VaultRecord> &records);
    // The asset's record number, none when the save failed (nothing stays of the write).
    std::optional<qint64> upsert(const std::shared_ptr<AssetRecord> &existing, const QString &title, AssetKind kind,
                                 const std::optional<QString> &serviceId, const QString &notes,
                                 std::optional<bool> favorite, const std::optional<QStringList> &tags,
                                 const QList<PlainField> &fields);
    bool deleteAsset(qint64 assetId);
    bool removeRelation(qint64 relationId);
    bool toggleFavorite(qint64 assetId);
    bool setQuota(qint64 assetId, const std::optional<AssetQuota> &quota);

    // Saves the pending changes, or takes them all back when the store refuses.
    bool commit();

private:
    DataStore &m_store;
};
