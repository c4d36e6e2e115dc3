#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class AppDefaults;
class SyncState;

// This device's small facts about its place in the family, under "family." + a short name:
// kept in the family state database's local table, mirrored in the user defaults. With a
// state database the table is the only source read; the defaults copy is read only by the
// one-time migration, or when no database is attached.
class FamilyLocal
{
public:
    // Migrates the defaults' values into the table once when a state database is given.
    FamilyLocal(AppDefaults &defaults, SyncState *state);

    std::optional<QString> get(const QString &name) const;
    // None removes the key from both stores.
    void set(const QString &name, const std::optional<QString> &value);
    // "pendingRotateAt" as a base-10 Int64 (optional sign, digits only); none otherwise.
    std::optional<qint64> pendingRotateAt() const;
    // Removes the eight family keys; "family.migrated" and the engine's marks stay.
    void reset();

    // The list values ("seenPeople", "mergeAsked", "mergedPrivate"): a JSON array of strings,
    // anything else read as the empty set.
    QSet<QString> stringSet(const QString &name) const;
    void setStringSet(const QString &name, const QSet<QString> &values);
    // Adds the people to "seenPeople".
    void markPeopleSeen(const QStringList &uids);

    AppDefaults &defaults() const { return m_defaults; }
    SyncState *state() const { return m_state; }
    bool hasState() const;

    // The eight short names, in the order the migration and the reset visit them.
    static const QStringList &names();
    // Sorted by Unicode scalar value, compact JSON; "[]" when writing fails.
    static QString encodeStringSet(const QSet<QString> &values);
    static QSet<QString> decodeStringSet(const std::optional<QString> &text);
    static std::optional<qint64> parseInt64(const QString &text);

private:
    void migrate();

    AppDefaults &m_defaults;
    SyncState *m_state;
};
