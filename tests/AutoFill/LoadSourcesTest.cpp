#include "AutoFillController.h"
#include "DataStore.h"
#include "Document.h"
#include "Person.h"
#include "ProfileEntry.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class LoadSourcesTest : public OndravaTest
{
protected:
    void addPerson(qint64 id, const QString &name, const QString &relation, int minutesAgo)
    {
        store->context().insert(std::make_shared<Person>(
            id, name, relation, std::nullopt, std::nullopt, std::nullopt, u"1380000000"_s + QString::number(id), QString(),
            QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QString(), QString(), QString(), QString(), false,
            QString()));
    }
    void addDocument(qint64 id, std::optional<qint64> personId)
    {
        store->context().insert(std::make_shared<Document>(
            id, u"passport"_s, u"护照"_s, u"E%1"_s.arg(id), QString(), std::nullopt, std::nullopt, QString(), std::nullopt,
            QDateTime::currentDateTime(), QDateTime::currentDateTime(), personId));
    }

    std::unique_ptr<DataStore> store = DataStore::inMemory();
};

} // namespace

TEST_F(LoadSourcesTest, TheUsersOwnRecordIsNoPersonAndItsDocumentsAreTheUsers)
{
    addPerson(1, u"李雷"_s, u"本人"_s, 30);
    addPerson(2, u"张丽"_s, u"妈妈"_s, 10);
    addPerson(3, u"小王"_s, u"朋友"_s, 20);
    addDocument(7, 1);
    addDocument(8, 2);
    addDocument(9, std::nullopt);
    store->context().insert(std::make_shared<ProfileEntry>(u"phone"_s, u"13912345678"_s));
    ASSERT_TRUE(store->save());

    const FillSource source = AutoFillController::loadSources(*store, 1);
    // Oldest first, without the user.
    ASSERT_EQ(source.people.size(), 2);
    EXPECT_EQ(source.people[0].id, 3);
    EXPECT_EQ(source.people[1].id, 2);
    QHash<qint64, std::optional<qint64>> owners;
    for (const auto &doc : source.docs)
        owners.insert(doc.id, doc.personId);
    EXPECT_EQ(owners.value(7), std::nullopt);
    EXPECT_EQ(owners.value(8), 2);
    EXPECT_EQ(owners.value(9), std::nullopt);
    EXPECT_EQ(source.profile.value(u"phone"_s), u"13912345678"_s);
    EXPECT_EQ(FillItem::text(u"doc:8:number"_s, source), u"E8"_s);
}
