#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DataStore;
class FamilyLocal;
class FamilyMember;
class Person;

// Moves people between the private and the family scope and keeps the self person, the
// Person record that stands for the user in the family ("family.selfPersonUid"). Putting
// people in only changes their scope; taking one out makes fresh private copies of the person
// and the documents (new numbers and uids, the same image files) and deletes the family ones.
class FamilyMoves
{
public:
    // `familyKnows`: the family circle already holds a document with that uid.
    FamilyMoves(DataStore &store, FamilyLocal &local, std::function<bool(const QString &uid)> familyKnows);

    // Takes the person out of the family: the new private person, none for the self person
    // (its documents become the user's own). Throws FamilyError (noSuchPerson, claimedSelf).
    std::shared_ptr<Person> move(qint64 personId);
    void shareExisting(const QList<std::shared_ptr<Person>> &people);
    // The self person, or a new family person from the profile (inserted, not saved).
    std::shared_ptr<Person> findOrCreateSelf();
    std::shared_ptr<Person> ensureSelfPerson();
    void bindSelf(const std::shared_ptr<Person> &person);
    // Gives the user's own documents the family does not know to the self person; not saved.
    bool adoptDocuments(qint64 selfId);
    // Before each export of the personal circle.
    void adoptOwnDocuments();
    std::optional<qint64> selfPersonId();
    // Another member who claimed the person as themselves.
    std::shared_ptr<FamilyMember> claimingMember(const Person &person);
    static void copySelfProfile(Person &person, const QHash<QString, QString> &profile);
    // The value trimmed of white space and line breaks; empty when absent.
    static QString profileText(const QString &key, const QHash<QString, QString> &profile);
    // The longest leading run of digits and "." read as a number above zero.
    static std::optional<double> heightFrom(const QString &text);

private:
    std::shared_ptr<Person> selfPerson();

    DataStore &m_store;
    FamilyLocal &m_local;
    std::function<bool(const QString &)> m_familyKnows;
};
