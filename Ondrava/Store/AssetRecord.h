#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

#define ASSET_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(QString, kind, setKind, Text, QStringLiteral("other"), None) \
    F(QString, title, setTitle, Text, QString(), None) \
    F(std::optional<QString>, serviceId, setServiceId, OptionalText, QVariant(), None) \
    F(QString, tags, setTags, Text, QStringLiteral("[]"), None) \
    F(QString, notes, setNotes, Text, QString(), None) \
    F(bool, favorite, setFavorite, Boolean, false, None) \
    F(std::optional<QString>, quota, setQuota, OptionalText, QVariant(), None) \
    F(QString, ext, setExt, Text, QStringLiteral("{}"), None) \
    F(QDateTime, createdAt, setCreatedAt, Time, QVariant(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None)

// One vault item (an account, a mailbox, an API key, a wallet, a server, a note).
class AssetRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(AssetRecord, ASSET_RECORD_FIELDS)
public:
    AssetRecord(qint64 id, const QString &title);
};

#define ASSET_FIELD_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(qint64, assetId, setAssetId, Integer, 0, Indexed) \
    F(QString, label, setLabel, Text, QString(), None) \
    F(QString, value, setValue, Text, QString(), None) \
    F(QString, type, setType, Text, QStringLiteral("text"), None) \
    F(int, sort, setSort, Integer, 0, None) \
    F(QString, meta, setMeta, Text, QStringLiteral("{}"), None)

// One labelled field of a vault item; values of the secret types are stored sealed ("pp1:…").
class AssetFieldRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(AssetFieldRecord, ASSET_FIELD_RECORD_FIELDS)
public:
    AssetFieldRecord(qint64 id, qint64 assetId, const QString &label, const QString &value, const QString &type);
};

#define ASSET_RELATION_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(qint64, id, setId, Integer, 0, Unique) \
    F(qint64, fromId, setFromId, Integer, 0, Indexed) \
    F(qint64, toId, setToId, Integer, 0, Indexed) \
    F(QString, type, setType, Text, QStringLiteral("other"), None) \
    F(QString, note, setNote, Text, QString(), None)

// A directed link from the item that depends (fromId) to the item depended on (toId).
class AssetRelationRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(AssetRelationRecord, ASSET_RELATION_RECORD_FIELDS)
public:
    AssetRelationRecord(qint64 id, qint64 fromId, qint64 toId, const QString &type, const QString &note);
};

#define ASSET_VAULT_RECORD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(QString, key, setKey, Text, QString(), Unique) \
    F(QString, sealed, setSealed, Text, QString(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None)

// One vault key wrapped under the master password; one per key, same uid on every device.
class AssetVaultRecord final : public PersistentRecord
{
    ONDRAVA_RECORD(AssetVaultRecord, ASSET_VAULT_RECORD_FIELDS)
public:
    static constexpr const char *uidNamespace = "assetVault";

    AssetVaultRecord(const QString &key, const QString &sealed);
};
