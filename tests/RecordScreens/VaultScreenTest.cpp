#include "RecordFixture.h"

#include "Document.h"
#include "Person.h"
#include "StandInAuthenticator.h"
#include "VaultGateModel.h"
#include "VaultScreenModel.h"
#include "VaultSection.h"

#include <gtest/gtest.h>

namespace {

class VaultTest : public RecordTest
{
protected:
    // Hides the base function, which is not virtual, so only calls made from this class's tests
    // carry the authenticator.
    RecordDeps environment()
    {
        RecordDeps env = RecordTest::environment();
        env.owner = authenticator;
        return env;
    }
    // expiresIn counts days from the test clock: 100 is 18 June, -3 is 7 March and already past,
    // and no value means no expiry date.
    void document(qint64 id, const QString &type, std::optional<qint64> person, std::optional<int> expiresIn,
                  const QString &number = QString())
    {
        std::optional<qint64> expiry;
        if (expiresIn)
            expiry = Day::fromLocal(clock).adding(*expiresIn).dayNumber();
        insert(std::make_shared<Document>(id, type, QString(), number, QStringLiteral("张三"), std::nullopt, expiry,
                                          QString(), std::nullopt, clock, clock, person));
    }
    void person(qint64 id, const QString &name, const QString &relation)
    {
        insert(std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                        clock, QString(), QString(), QString(), QString(), false, QString()));
    }
    // Shared with the models and gates, so a test can change the answer after they are made and
    // read how often it was asked.
    std::shared_ptr<StandInAuthenticator> authenticator = std::make_shared<StandInAuthenticator>();
};

TEST_F(VaultTest, SectionsRowsAndNavigation)
{
    person(10, QStringLiteral("李梅"), QStringLiteral("妈妈"));
    person(11, QStringLiteral("王五"), QString());
    document(1, QStringLiteral("passport"), 10, 100, QStringLiteral("E12345678"));
    // No person has the number 404, so this document ends up in the last section, the one for
    // documents without a known owner. Document 3 has no owner number at all and counts as the
    // user's own.
    document(2, QStringLiteral("id_card"), 404, -3);
    document(3, QStringLiteral("id_card"), std::nullopt, std::nullopt);
    ASSERT_TRUE(store->save());
    VaultScreenModel model(environment());
    const QVariantList sections = model.sections();
    // The user, persons 10 and 11, and the unassigned documents. Person 11 has a section even
    // without a document.
    ASSERT_EQ(sections.size(), 4);
    QStringList titles;
    for (const auto &s : sections)
        titles << s.toMap().value("title").toString();
    EXPECT_EQ(titles.first(), QStringLiteral("我"));
    EXPECT_EQ(titles.last(), QStringLiteral("没有归属的证件"));
    EXPECT_TRUE(sections.last().toMap().value("unassigned").toBool());
    EXPECT_TRUE(sections.last().toMap().value("shortName").toString().isEmpty());
    // The mother's group (with a document) comes before 王五's (without).
    EXPECT_EQ(sections.at(1).toMap().value("ownerId").toLongLong(), 10);
    EXPECT_EQ(sections.at(2).toMap().value("ownerId").toLongLong(), 11);
    EXPECT_TRUE(sections.at(2).toMap().value("rows").toList().isEmpty());

    const QVariantMap passport = sections.at(1).toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(passport.value("title").toString(), QStringLiteral("护照"));
    // Shows only the last four characters of the number, 5678 of E12345678, before the name on the
    // document.
    EXPECT_EQ(passport.value("subtitle").toString(), QStringLiteral("尾号 5678 · 张三"));
    EXPECT_EQ(passport.value("trailing").toString(), QStringLiteral("还有 100 天"));
    EXPECT_EQ(passport.value("level").toString(), QStringLiteral("soon"));
    const QVariantMap mine = sections.first().toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(mine.value("trailing").toString(), QStringLiteral("长期"));
    const QVariantMap lost = sections.last().toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(lost.value("level").toString(), QStringLiteral("expired"));

    model.openDocument(1);
    // Zero stands for no owner and opens the plain document route with number 0; a person's number
    // opens the route that carries the owner.
    model.addDocument(0);
    model.addDocument(10);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0), Route::numbered(Route::Case::doc, 1));
    EXPECT_EQ(opened.at(1), Route::numbered(Route::Case::doc, 0));
    EXPECT_EQ(opened.at(2), Route::numbered(Route::Case::docFor, 10));

    // A new document shows at once; the user's own person is shown as the user.
    selfPerson.person = 11;
    document(4, QStringLiteral("passport"), 11, 20);
    ASSERT_TRUE(store->save());
    // Documents 3 and 4 are now both the user's. Person 11 loses the separate section, which
    // leaves the user, person 10 and the unassigned.
    EXPECT_EQ(model.sections().first().toMap().value("rows").toList().size(), 2);
    EXPECT_EQ(model.sections().size(), 3);
}

// The page is planned from the documents' numbers, types and owners alone: page after page it
// shows what grouping every whole record gives, with a person bound as the user, unknown owners
// and types, people without documents and owners holding more than a page.
TEST_F(VaultTest, PagesFollowTheGroupingOfEveryRecord)
{
    const QStringList types{QStringLiteral("passport"), QStringLiteral("id_card"), QStringLiteral("visa"),
                            QStringLiteral("homemade")};
    // 61 is prime, so the 60 names are all different and in another order than the ids: person 1
    // gets 37, person 2 gets 13. Two digits each make the order of the texts that of the numbers.
    for (qint64 p = 1; p <= 60; ++p)
        person(p, QStringLiteral("人%1").arg((p * 37) % 61, 2, 10, QLatin1Char('0')), QString());
    qint64 id = 1;
    for (int i = 0; i < 90; ++i)
        document(id++, types.at(i % 4), std::nullopt, 30);
    // Every third person gets the remainder of the id by 5 as the number of documents: 2 for
    // person 7, none for person 10. Person 4 gets 150, enough to spread over several pages.
    for (qint64 p = 1; p <= 60; p += 3) {
        for (int k = 0; k < (p == 4 ? 150 : int(p % 5)); ++k)
            document(id++, types.at((k + p) % 4), p, 30);
    }
    // Owners 500 to 506 match no person.
    for (int i = 0; i < 7; ++i)
        document(id++, types.at(i % 4), 500 + i, 30);
    document(id++, QStringLiteral("passport"), 7, 30);
    ASSERT_TRUE(store->save());
    // Binds person 7 as the user, whose section then holds 93 documents: the 90 without an owner,
    // the 2 from the loop and the 1 added last.
    selfPerson.person = 7;

    QList<QPair<qint64, QList<qint64>>> expected;
    {
        const auto everyone = store->all<Person>({}, {Person::q(Person::f_name).ascending()});
        QList<std::shared_ptr<Person>> others;
        for (const auto &p : everyone) {
            if (p->id() != 7)
                others << p;
        }
        // The expected result comes from grouping all records at once. Person 7 is left out of the
        // others, since those documents belong in the user's section, but stays in everyone.
        for (const VaultSection &section : VaultSection::build(store->all<Document>(), others, 7, everyone)) {
            QList<qint64> ids;
            for (const auto &document : section.docs)
                ids << document->id();
            expected.append({section.ownerId, ids});
        }
    }
    // Reduces the sections to owner and document ids, so order and membership are compared but not
    // the texts.
    const auto shownBy = [](const VaultScreenModel &model) {
        QList<QPair<qint64, QList<qint64>>> shown;
        for (const QVariant &value : model.sections()) {
            const QVariantMap section = value.toMap();
            QList<qint64> ids;
            for (const QVariant &row : section.value("rows").toList())
                ids << row.toMap().value("id").toLongLong();
            shown.append({section.value("ownerId").toLongLong(), ids});
        }
        return shown;
    };
    // Each page is the start of the whole grouping, also while the user's own section alone
    // fills it (the first pages here).
    const auto startOfExpected = [&](QList<QPair<qint64, QList<qint64>>> shown) {
        // An empty list would make last -1, so it is turned away before anything is indexed.
        if (shown.isEmpty() || shown.size() > expected.size())
            return false;
        const qsizetype last = shown.size() - 1;
        const QList<qint64> &whole = expected.at(last).second;
        // Every section before the last must be complete; only the last may be cut short, and then
        // it must hold the beginning of its documents.
        return shown.mid(0, last) == expected.mid(0, last) && shown.at(last).first == expected.at(last).first
               && whole.mid(0, shown.at(last).second.size()) == shown.at(last).second;
    };
    VaultScreenModel model(environment());
    int pages = 1;
    // The limit of 20 ends the loop even if hasMore() never turns false, in which case the check
    // after it fails.
    for (; model.hasMore() && pages < 20; ++pages) {
        EXPECT_TRUE(startOfExpected(shownBy(model))) << "page " << pages;
        model.showMore();
    }
    EXPECT_FALSE(model.hasMore());
    EXPECT_GT(pages, 3);
    EXPECT_EQ(shownBy(model), expected);

    // A first page stops within a section and says there is more.
    VaultScreenModel first(environment());
    // A section's heading counts as a row too, so a section with two documents takes three.
    int rows = 0;
    for (const QVariant &value : first.sections())
        rows += 1 + int(value.toMap().value("rows").toList().size());
    EXPECT_EQ(rows, VaultScreenModel::firstPageRows);
    EXPECT_TRUE(first.hasMore());
}

TEST_F(VaultTest, GateOpensOnceForTheProcessAndStaysLockedWithoutAnAuthenticator)
{
    // Remembers a successful check for every gate that is given the same object.
    const auto verification = std::make_shared<OwnerVerification>();
    VaultGateModel open(settings, authenticator, verification);
    // With the setting off a gate is open without asking, and turning it on locks the gate that
    // already exists.
    EXPECT_FALSE(open.locked());
    settings->setVaultLock(true);
    EXPECT_TRUE(open.locked());

    authenticator->answer = false;
    open.authenticate();
    // The answer arrives through the event loop, so the gate is looked at only after events have
    // run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(open.locked());
    EXPECT_TRUE(VaultGateModel(settings, authenticator, verification).locked()) << "a refusal opens no later gate";

    authenticator->answer = true;
    open.authenticate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(open.locked());
    // Gates made later start open.
    VaultGateModel later(settings, authenticator, verification);
    EXPECT_FALSE(later.locked());

    authenticator->available = false;
    // Needs a fresh OwnerVerification, as the earlier success in the shared one would open this
    // gate without asking. No service and no authenticator at all both leave it locked with a
    // problem to show.
    VaultGateModel unavailable(settings, authenticator, std::make_shared<OwnerVerification>());
    unavailable.authenticate();
    EXPECT_TRUE(unavailable.locked());
    EXPECT_EQ(unavailable.problem(), QStringLiteral("没有身份验证服务"));
    VaultGateModel nobody(settings, nullptr, std::make_shared<OwnerVerification>());
    nobody.authenticate();
    EXPECT_TRUE(nobody.locked());
    EXPECT_FALSE(nobody.problem().isEmpty());
    settings->setVaultLock(false);
}

TEST_F(VaultTest, ScreenLoadsLockedAndAsksByItself)
{
    person(10, QStringLiteral("李梅"), QStringLiteral("妈妈"));
    document(1, QStringLiteral("passport"), 10, 100, QStringLiteral("E12345678"));
    ASSERT_TRUE(store->save());
    settings->setVaultLock(true);
    WarningCollector warnings;
    {
        VaultScreenModel model(environment());
        auto scene = load(QStringLiteral("VaultScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // The test never calls authenticate(): loading the page has asked once, and the answer
        // takes effect in settle().
        EXPECT_EQ(authenticator->asked, 1);
        scene->settle();
        EXPECT_FALSE(model.gate()->locked());
        QQuickItem *row = scene->find(QStringLiteral("doc-row-1"));
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->isVisible());
    }
    {
        store->deleteAll<Document>();
        ASSERT_TRUE(store->save());
        VaultScreenModel empty(environment());
        auto scene = load(QStringLiteral("VaultScreen"), &empty);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // Person 10 is still stored, so being empty depends on the documents and not on the
        // people.
        EXPECT_TRUE(empty.empty());
    }
    settings->setVaultLock(false);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
