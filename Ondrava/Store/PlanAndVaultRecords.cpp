// Initialisers of the plan and vault records.
#include "AssetRecord.h"
#include "PlanRecord.h"
#include "Uid.h"

// A new plan starts as active; remindTime and note have no parameter and keep their defaults.
PlanRecord::PlanRecord(qint64 id, const QString &kind, const QString &title, const QString &params,
                       std::optional<qint64> personId, bool logExpense)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_kind, kind);
    initField(f_title, title);
    initField(f_params, params);
    initField(f_status, QStringLiteral("active"));
    initField(f_logExpense, logExpense);
    initField(f_personId, personId ? QVariant::fromValue(*personId) : QVariant());
    // The clock is read separately for each stamp, so the two times of a new plan may differ
    // slightly; don't test them for equality to tell whether it was edited.
    initField(f_createdAt, QDateTime::currentDateTimeUtc());
    initField(f_updatedAt, QDateTime::currentDateTimeUtc());
}

// Unlike a plan, an entry takes its creation time from the caller, and that is separate from date,
// the day the fact belongs to.
PlanEntryRecord::PlanEntryRecord(qint64 id, qint64 planId, const QString &type, std::optional<int> period,
                                 const Day &date, std::optional<qint64> amount, const QString &data,
                                 const QDateTime &createdAt)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_planId, planId);
    initField(f_type, type);
    // Widened to qint64 before storing, while an absent period stays an invalid QVariant rather
    // than 0.
    initField(f_period, period ? QVariant::fromValue<qint64>(*period) : QVariant());
    initField(f_date, date.dayNumber());
    initField(f_amount, amount ? QVariant::fromValue(*amount) : QVariant());
    initField(f_data, data);
    initField(f_createdAt, createdAt);
}

// Creates only the head of an asset; its details are separate AssetFieldRecord rows that carry its
// id in assetId.
AssetRecord::AssetRecord(qint64 id, const QString &title)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_title, title);
    initField(f_createdAt, QDateTime::currentDateTimeUtc());
    initField(f_updatedAt, QDateTime::currentDateTimeUtc());
}

AssetFieldRecord::AssetFieldRecord(qint64 id, qint64 assetId, const QString &label, const QString &value,
                                   const QString &type)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_assetId, assetId);
    initField(f_label, label);
    initField(f_value, value);
    initField(f_type, type);
}

// The relation has a direction. Both ends are plain qint64 values, so swapped arguments compile
// without complaint and reverse it.
AssetRelationRecord::AssetRelationRecord(qint64 id, qint64 fromId, qint64 toId, const QString &type,
                                         const QString &note)
{
    initialiseDefaults();
    initField(f_uid, newUid());
    initField(f_id, id);
    initField(f_fromId, fromId);
    initField(f_toId, toId);
    initField(f_type, type);
    initField(f_note, note);
}

// Stores sealed exactly as given, so the caller must pass text that is already in its stored form.
AssetVaultRecord::AssetVaultRecord(const QString &key, const QString &sealed)
{
    initialiseDefaults();
    // Derived from the key instead of newly made, so records built for the same key carry the same
    // uid.
    initField(f_uid, stableUid(QLatin1String(uidNamespace), key));
    initField(f_key, key);
    initField(f_sealed, sealed);
    initField(f_updatedAt, QDateTime::currentDateTimeUtc());
}
