#include "RecordFixture.h"

#include "Document.h"
#include "OwnerAuthenticator.h"
#include "Person.h"
#include "VaultGateModel.h"
#include "VaultScreenModel.h"

#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the owner check as the test says, a turn of the event loop later.
class StandInAuthenticator : public OwnerAuthenticator
{
public:
    bool available = true;
    bool answer = true;
    int asked = 0;

    bool isAvailable() const override { return available; }
    QString errorString() const override { return available ? QString() : QStringLiteral("没有身份验证服务"); }
    void authenticateOwner(const QString &, QObject *context, Done done) override
    {
        ++asked;
        QTimer::singleShot(0, context, [this, done] { done(answer); });
    }
};

class VaultTest : public RecordTest
{
protected:
    void SetUp() override
    {
        VaultGateModel::forgetOwnerVerified();
        OwnerAuthenticator::setShared(authenticator);
    }
    void TearDown() override
    {
        OwnerAuthenticator::setShared(nullptr);
        VaultGateModel::forgetOwnerVerified();
    }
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
    std::shared_ptr<StandInAuthenticator> authenticator = std::make_shared<StandInAuthenticator>();
};

TEST_F(VaultTest, SectionsRowsAndNavigation)
{
    person(10, QStringLiteral("李梅"), QStringLiteral("妈妈"));
    person(11, QStringLiteral("王五"), QString());
    document(1, QStringLiteral("passport"), 10, 100, QStringLiteral("E12345678"));
    document(2, QStringLiteral("id_card"), 404, -3);
    document(3, QStringLiteral("id_card"), std::nullopt, std::nullopt);
    ASSERT_TRUE(store->save());
    VaultScreenModel model(environment());
    const QVariantList sections = model.sections();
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
    EXPECT_EQ(passport.value("subtitle").toString(), QStringLiteral("尾号 5678 · 张三"));
    EXPECT_EQ(passport.value("trailing").toString(), QStringLiteral("还有 100 天"));
    EXPECT_EQ(passport.value("level").toString(), QStringLiteral("soon"));
    const QVariantMap mine = sections.first().toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(mine.value("trailing").toString(), QStringLiteral("长期"));
    const QVariantMap lost = sections.last().toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(lost.value("level").toString(), QStringLiteral("expired"));

    model.openDocument(1);
    model.addDocument(0);
    model.addDocument(10);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened.at(0), Route::numbered(Route::Case::doc, 1));
    EXPECT_EQ(opened.at(1), Route::numbered(Route::Case::doc, 0));
    EXPECT_EQ(opened.at(2), Route::numbered(Route::Case::docFor, 10));

    // A new document shows at once; the user's own person is shown as the user.
    selfPerson = 11;
    document(4, QStringLiteral("passport"), 11, 20);
    ASSERT_TRUE(store->save());
    EXPECT_EQ(model.sections().first().toMap().value("rows").toList().size(), 2);
    EXPECT_EQ(model.sections().size(), 3);
}

TEST_F(VaultTest, GateOpensOnceForTheProcessAndStaysLockedWithoutAnAuthenticator)
{
    VaultGateModel open(settings.get());
    EXPECT_FALSE(open.locked());
    settings->setVaultLock(true);
    EXPECT_TRUE(open.locked());

    authenticator->answer = false;
    open.authenticate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(open.locked());
    EXPECT_FALSE(VaultGateModel::ownerVerified());

    authenticator->answer = true;
    open.authenticate();
    QCoreApplication::processEvents();
    EXPECT_FALSE(open.locked());
    // Gates made later start open.
    VaultGateModel later(settings.get());
    EXPECT_FALSE(later.locked());

    VaultGateModel::forgetOwnerVerified();
    authenticator->available = false;
    VaultGateModel unavailable(settings.get());
    unavailable.authenticate();
    EXPECT_TRUE(unavailable.locked());
    EXPECT_EQ(unavailable.problem(), QStringLiteral("没有身份验证服务"));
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
        EXPECT_TRUE(empty.empty());
    }
    settings->setVaultLock(false);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
