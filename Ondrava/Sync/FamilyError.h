#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The one error of the family engine: every refusal the user can see. `message()` is the
// localised text shown unchanged (screens put their own prefix before it).
class FamilyError : public std::exception
{
public:
    enum class Kind { alreadyJoined, claimedSelf, otherOwnDevice, noSuchPerson, cannotRemoveSelf, notJoined, keyUpdating, leaveFailed };

    static FamilyError alreadyJoined(const QString &family) { return FamilyError(Kind::alreadyJoined, family); }
    static FamilyError claimedSelf(const QString &member) { return FamilyError(Kind::claimedSelf, member); }
    static FamilyError otherOwnDevice(const QString &family) { return FamilyError(Kind::otherOwnDevice, family); }
    static FamilyError noSuchPerson() { return FamilyError(Kind::noSuchPerson, {}); }
    static FamilyError cannotRemoveSelf() { return FamilyError(Kind::cannotRemoveSelf, {}); }
    static FamilyError notJoined() { return FamilyError(Kind::notJoined, {}); }
    static FamilyError keyUpdating() { return FamilyError(Kind::keyUpdating, {}); }
    static FamilyError leaveFailed() { return FamilyError(Kind::leaveFailed, {}); }

    Kind kind() const { return m_kind; }
    // The family or member name of the three cases that carry one; empty for the others.
    QString name() const { return m_name; }
    QString memberName() const { return m_name; }
    QString message() const;
    const char *what() const noexcept override;

    // Same case and, where there is one, the same name.
    friend bool operator==(const FamilyError &a, const FamilyError &b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name;
    }

private:
    FamilyError(Kind kind, QString name);
    Kind m_kind;
    QString m_name;
    QByteArray m_utf8;
};
