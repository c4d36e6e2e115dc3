/*
 * Defines the header, member and device records of the family circle. They refer to each other by
 * uid strings, not pointers: a device names its member through memberUid, and a member may name a
 * person through personUid. Each constructor sets the defaults first and then its own fields. The
 * three differ in where the uid comes from: a fixed default, the caller, or the device string.
 */
#pragma once

#include "PersistentRecord.h"
#include "Uid.h"

// The uid default is computed from two constant strings, so changing either would give the header
// another identity.
#define FAMILY_META_FIELDS(F) \
    F(QString, uid, setUid, Text, stableUid(QStringLiteral("family"), QStringLiteral("meta")), Indexed) \
    F(QString, name, setName, Text, QString(), None)

// The family circle's header; every device names it with the same uid.
class FamilyMeta final : public PersistentRecord
{
    ONDRAVA_RECORD(FamilyMeta, FAMILY_META_FIELDS)
public:
    explicit FamilyMeta(const QString &name)
    {
        // The uid comes from this call alone, as the constructor sets nothing but the name.
        initialiseDefaults();
        initField(f_name, name);
    }
};

#define FAMILY_MEMBER_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(std::optional<QString>, personUid, setPersonUid, OptionalText, QVariant(), None) \
    F(QString, name, setName, Text, QString(), None) \
    F(QDateTime, joinedAt, setJoinedAt, Time, QVariant(), None)

// A member of the family circle; its uid is given by its creator.
class FamilyMember final : public PersistentRecord
{
    ONDRAVA_RECORD(FamilyMember, FAMILY_MEMBER_FIELDS)
public:
    FamilyMember(const QString &uid, const std::optional<QString> &personUid, const QString &name,
                 const QDateTime &joinedAt)
    {
        initialiseDefaults();
        initField(f_uid, uid);
        // No person is stored as an invalid QVariant, which keeps it distinct from an empty uid
        // string.
        initField(f_personUid, personUid ? QVariant(*personUid) : QVariant());
        initField(f_name, name);
        initField(f_joinedAt, joinedAt);
    }
};

#define FAMILY_DEVICE_FIELDS(F) \
    F(QString, uid, setUid, Text, QString(), Indexed) \
    F(QString, memberUid, setMemberUid, Text, QString(), None) \
    F(QString, device, setDevice, Text, QString(), None) \
    F(QString, name, setName, Text, QString(), None) \
    F(QString, platform, setPlatform, Text, QString(), None) \
    F(QString, pk, setPk, Text, QString(), None)

// A device of a family member with its key-agreement public key (base64url).
class FamilyDevice final : public PersistentRecord
{
    ONDRAVA_RECORD(FamilyDevice, FAMILY_DEVICE_FIELDS)
public:
    // Also the sync entity of these records.
    static constexpr const char *uidNamespace = "familyDevices";
    // The same device string gives the same uid each time, so a caller can work out a record's uid
    // without having the record.
    static QString uidOf(const QString &device) { return stableUid(QLatin1String(uidNamespace), device); }

    FamilyDevice(const QString &memberUid, const QString &device, const QString &name, const QString &platform,
                 const QString &pk)
    {
        initialiseDefaults();
        initField(f_uid, uidOf(device));
        initField(f_memberUid, memberUid);
        initField(f_device, device);
        initField(f_name, name);
        initField(f_platform, platform);
        initField(f_pk, pk);
    }
};
