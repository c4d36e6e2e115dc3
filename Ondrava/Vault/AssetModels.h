/*
 * Declares the value types that the rest of the vault code works on in place of live store
 * records, together with the enumerations that classify them. Enumerations go to and from storage
 * as text keys: `key` gives the stored word, and `fromKey` gives back an optional because a stored
 * word may match nothing. Records become snapshots through the `fromRecord` and `fromRecords`
 * functions, and `AssetLibrary` gathers one whole read of assets and relations. Editing a snapshot
 * changes nothing in the store; writes go through `AssetRepository`.
 */
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AssetFieldRecord;
class AssetRecord;
class AssetRelationRecord;
struct AssetService;

// Plain value snapshots of the vault's stored records. A model never carries the value of a
// secret field, only whether one is stored.

inline constexpr char sealedPrefix[] = "pp1:";

enum class AssetKind { email, social, ai, developer, finance, wallet, server, apiKey, other, note };
// `isSecret` splits these into two groups, and `AssetRepository::upsert` refuses to write the
// secret ones as plain values, so a new type needs a decision there too.
enum class AssetFieldType { text, username, email, password, phone, url, totp, apiKey, secret, note };
// Direction counts for these types except `alias`, which `AssetRepository::addRelation` treats as
// the same link from either end.
enum class AssetRelationType { recoveryEmail, loginEmail, signInWith, phone, twoFactor, payment, belongsTo, alias, other };

namespace AssetKinds {
const QList<AssetKind> &all();
QString key(AssetKind kind);
std::optional<AssetKind> fromKey(const QString &key);
QString label(AssetKind kind);
} // namespace AssetKinds

namespace AssetFieldTypes {
const QList<AssetFieldType> &all();
QString key(AssetFieldType type);
std::optional<AssetFieldType> fromKey(const QString &key);
QString label(AssetFieldType type);
bool isSecret(AssetFieldType type);
} // namespace AssetFieldTypes

namespace AssetRelationTypes {
const QList<AssetRelationType> &all();
QString key(AssetRelationType type);
std::optional<AssetRelationType> fromKey(const QString &key);
QString label(AssetRelationType type);
QString reverseLabel(AssetRelationType type);
QColor color(AssetRelationType type);
} // namespace AssetRelationTypes

struct AssetFieldMeta
{
    std::optional<QString> strength;
    std::optional<QString> fingerprint;
    std::optional<qint64> changedAt;

    QString toJSON() const;
    static AssetFieldMeta fromJSON(const QString &text);
    bool operator==(const AssetFieldMeta &) const = default;
};

struct AssetField
{
    qint64 id = 0;
    QString uid;
    QString label;
    AssetFieldType type = AssetFieldType::text;
    QString value;
    // Needed because `value` cannot show that a secret is stored: for a secret type, this flag is
    // what separates a filled field from an empty one.
    bool hasValue = false;
    std::optional<QString> strength;
    std::optional<QString> fingerprint;
    std::optional<qint64> changedAt;

    static AssetField fromRecord(const AssetFieldRecord &record);
    bool operator==(const AssetField &) const = default;
};

struct AssetQuota
{
    QString plan;
    // Unset differs from 0: 0 used of a limit of 50 gives 0 percent, while no figure at all gives
    // no percentage.
    std::optional<double> used;
    std::optional<double> limit;
    QString unit;
    std::optional<qint64> resetAt;
    std::optional<qint64> renewAt;
    QString monthlyCost;
    // Stays 0 in a default-constructed quota; `make()` is the way to get one with a current stamp.
    qint64 updatedAt = 0;
    QString source = QStringLiteral("manual");

    // A new quota stamped now.
    static AssetQuota make();
    QString toJSON() const;
    // Takes an optional because an asset without a quota stores no text at all, which is what
    // `AssetRepository::setQuota` writes to clear one.
    static std::optional<AssetQuota> fromJSON(const std::optional<QString> &text);
    // floor(used × 100 / limit) within 0–100; none without both figures or with a limit of 0.
    std::optional<int> percent() const;
    bool operator==(const AssetQuota &) const = default;
};

struct Asset
{
    qint64 id = 0;
    QString uid;
    AssetKind kind = AssetKind::other;
    QString title;
    std::optional<QString> serviceId;
    QList<AssetField> fields;
    QStringList tags;
    QString notes;
    bool favorite = false;
    std::optional<AssetQuota> quota;
    // `AssetRepository::addNoLinkTo` derives the new text from the old, so replacing it outright
    // would lose what was recorded before.
    QString ext;

    static Asset fromRecord(const AssetRecord &record, QList<std::shared_ptr<AssetFieldRecord>> fields);
    // The first non-empty user name, e-mail or phone.
    QString login() const;
    // The catalogue's name for a known service (in the interface language), else the title.
    QString displayName() const;
    const AssetService *service() const;
    QColor color() const;
    bool operator==(const Asset &) const = default;
};

struct AssetRelation
{
    qint64 id = 0;
    QString uid;
    qint64 fromId = 0;
    qint64 toId = 0;
    AssetRelationType type = AssetRelationType::other;
    QString note;

    bool operator==(const AssetRelation &) const = default;
};

struct AssetLibrary
{
    QList<Asset> assets;
    QList<AssetRelation> relations;

    // Expects flat, unfiltered lists covering the whole store, as `AssetRepository::library`
    // passes them.
    static AssetLibrary fromRecords(const QList<std::shared_ptr<AssetRecord>> &assets,
                                    const QList<std::shared_ptr<AssetFieldRecord>> &fields,
                                    const QList<std::shared_ptr<AssetRelationRecord>> &relations);
    const Asset *asset(qint64 id) const;
};

QString encodeTags(const QStringList &tags);
QStringList decodeTags(const QString &text);

// h = h × 31 + scalar over Unicode scalars, low 16 bits kept.
quint16 stableHash(const QString &text);
const QList<QColor> &assetPalette();

// The order is relied on: `AssetSecrets::strengthClass` uses the numeric value as an index into
// its table of names, so `weak` must stay 0 and `excellent` 3.
enum class StrengthLevel { weak, fair, strong, excellent };
namespace StrengthLevels {
StrengthLevel fromScore(double bits);
QString label(StrengthLevel level);
double fraction(StrengthLevel level);
} // namespace StrengthLevels
