/*
 * Checks the functions that treat one person record as the user: leaving it out of a list of
 * people and deciding whose a document is. Records are built in memory without a store, with just
 * the fields these rules read filled in. The ownership table puts each document through three
 * functions with the same inputs, so that their answers fit together.
 */
#include "Document.h"
#include "Person.h"
#include "SelfPerson.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<Person> person(qint64 id)
{
    return std::make_shared<Person>(id, QStringLiteral("p%1").arg(id), QString(), std::nullopt, std::nullopt,
                                    std::nullopt, QString(), QString(), QDateTime(), QString(), QString(), QString(),
                                    QString(), false, QString());
}

Document document(std::optional<qint64> personId)
{
    return Document(1, QStringLiteral("身份证"), QString(), QString(), QString(), std::nullopt, std::nullopt, QString(),
                    std::nullopt, QDateTime(), QDateTime(), personId);
}

QList<qint64> ids(const QList<std::shared_ptr<Person>> &people)
{
    QList<qint64> out;
    for (const auto &p : people)
        out << p->id();
    return out;
}

} // namespace

TEST(SelfPerson, PeopleExcludingSelfKeepsOrderAndDropsOnlyTheSelfPerson)
{
    // Deliberately unsorted, so a function that sorted its result would be caught. Without a self
    // id, or with the unknown id 9, all three people stay.
    const QList<std::shared_ptr<Person>> people{person(3), person(1), person(2)};
    EXPECT_EQ(ids(peopleExcludingSelf(people, std::nullopt)), (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(ids(peopleExcludingSelf(people, 1)), (QList<qint64>{3, 2}));
    EXPECT_EQ(ids(peopleExcludingSelf(people, 9)), (QList<qint64>{3, 1, 2}));
}

TEST(SelfPerson, DocumentOwnershipTreatsTheSelfPersonAsTheUser)
{
    // Ids 2 and 5 have a record here; 7 stands for a person the list does not hold.
    const QHash<qint64, std::shared_ptr<Person>> listed{{2, person(2)}, {5, person(5)}};
    const struct {
        std::optional<qint64> personId;
        std::optional<qint64> self;
        std::optional<qint64> owner; // none: no owner
        bool unlisted;
        // In each row exactly one of three things holds: there is a listed owner, the person is
        // unlisted, or the document is the user's own.
        bool own;
    } cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, false, true}, // no person, no self person
        {std::nullopt, 5, std::nullopt, false, true},
        {5, 5, std::nullopt, false, true},    // the self person's document is the user's
        {5, std::nullopt, 5, false, false},   // without a self binding 5 is just a person
        {2, 5, 2, false, false},
        {7, 5, std::nullopt, true, false},    // a person outside the list
        {7, 7, std::nullopt, false, true},    // a self person need not be listed
    };
    for (const auto &c : cases) {
        // The -1 marks an absent id in the failure message only; the functions get the optional
        // itself.
        SCOPED_TRACE(testing::Message() << "person " << c.personId.value_or(-1) << " self " << c.self.value_or(-1));
        const Document doc = document(c.personId);
        const auto owner = documentOwner(doc, listed, c.self);
        EXPECT_EQ(owner ? std::optional<qint64>(owner->id()) : std::nullopt, c.owner);
        EXPECT_EQ(belongsToUnlistedPerson(doc, listed, c.self), c.unlisted);
        EXPECT_EQ(isDocumentForPerson(doc, c.self), c.own);
    }
}
