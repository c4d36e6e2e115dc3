#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

#define PROFILE_ENTRY_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(QString, key, setKey, Text, QString(), Unique) \
    F(QString, value, setValue, Text, QString(), None) \
    F(QDateTime, updatedAt, setUpdatedAt, Time, QVariant(), None)

// One key/value of the user's profile; one per key, with the same uid on every device.
class ProfileEntry final : public PersistentRecord
{
    ONDRAVA_RECORD(ProfileEntry, PROFILE_ENTRY_FIELDS)
public:
    static constexpr const char *uidNamespace = "profile";

    ProfileEntry(const QString &key, const QString &value)
    {
        initialiseDefaults();
        initField(f_uid, stableUid(QLatin1String(uidNamespace), key));
        initField(f_key, key);
        initField(f_value, value);
        initField(f_updatedAt, QDateTime::currentDateTimeUtc());
    }
};
