#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

#define USER_CARD_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(QString, key, setKey, Text, QString(), Unique) \
    F(int, position, setPosition, Integer, 0, None)

// A card on the home screen; one per key, with the same uid on every device.
class UserCard final : public PersistentRecord
{
    ONDRAVA_RECORD(UserCard, USER_CARD_FIELDS)
public:
    static constexpr const char *uidNamespace = "cards";

    UserCard(const QString &key, int position)
    {
        initialiseDefaults();
        initField(f_uid, stableUid(QLatin1String(uidNamespace), key));
        initField(f_key, key);
        initField(f_position, position);
    }
};
