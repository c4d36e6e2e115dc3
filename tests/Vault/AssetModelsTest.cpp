#include "AppLanguage.h"
#include "AssetModels.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "DataStore.h"
#include "EmailLinkDetector.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<AssetFieldRecord> fieldRecord(qint64 id, const char *type, const QString &value, int sort = 0,
                                              const QString &meta = QStringLiteral("{}"))
{
    auto record = std::make_shared<AssetFieldRecord>(id, 1, QStringLiteral("l"), value, QString::fromLatin1(type));
    record->setSort(sort);
    record->setMeta(meta);
    return record;
}

} // namespace

TEST(AssetModelsTest, FieldsNeverCarryASecretValue)
{
    struct Case
    {
        const char *type;
        QString stored;
        AssetFieldType expectType;
        QString expectValue;
        bool hasValue;
    };
    const Case cases[] = {
        {"weird", "shown", AssetFieldType::text, "shown", true},
        {"password", "", AssetFieldType::password, "", false},
        {"password", "plain-by-mistake", AssetFieldType::password, "", true},
        {"note", "pp1:ab:cd", AssetFieldType::note, "", true},
        {"text", "pp1", AssetFieldType::text, "pp1", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        const AssetField field = AssetField::fromRecord(*fieldRecord(1, c.type, c.stored));
        EXPECT_EQ(field.type, c.expectType);
        EXPECT_EQ(field.value, c.expectValue);
        EXPECT_EQ(field.hasValue, c.hasValue);
    }
}

TEST(AssetModelsTest, StoredTextsFallBackToDefaults)
{
    EXPECT_EQ(AssetFieldMeta::fromJSON(QStringLiteral("{}")), AssetFieldMeta{});
    EXPECT_EQ(AssetFieldMeta::fromJSON(QStringLiteral("nope")), AssetFieldMeta{});
    const auto meta = AssetFieldMeta::fromJSON(QStringLiteral(R"({"at":"x","fp":"0011","s":"weak"})"));
    EXPECT_FALSE(meta.changedAt);
    EXPECT_EQ(meta.fingerprint, QStringLiteral("0011"));
    const AssetFieldMeta written{QStringLiteral("strong"), QStringLiteral("ab"), 5};
    EXPECT_EQ(written.toJSON(),
              QStringLiteral(R"({"at":5,"fp":"ab","s":"strong"})"));

    for (const auto &text : {std::optional<QString>(), std::optional<QString>(""), std::optional<QString>("[]"),
                             std::optional<QString>("x")})
        EXPECT_FALSE(AssetQuota::fromJSON(text));
    const auto empty = AssetQuota::fromJSON(QStringLiteral("{}"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->updatedAt, 0);
    EXPECT_EQ(empty->source, QStringLiteral("manual"));
    const auto odd = AssetQuota::fromJSON(QStringLiteral(R"({"used":"3","resetAt":12.9})"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->used);
    EXPECT_EQ(odd->resetAt, 12);
    const auto huge = AssetQuota::fromJSON(QStringLiteral(R"({"limit":1e400})"));
    EXPECT_FALSE(huge && huge->limit);
    AssetQuota planOnly;
    planOnly.plan = QStringLiteral("Pro");
    EXPECT_EQ(planOnly.toJSON(), QStringLiteral(R"({"monthlyCost":"","plan":"Pro","source":"manual","unit":"","updatedAt":0})"));

    EXPECT_TRUE(decodeTags(QString()).isEmpty());
    EXPECT_TRUE(decodeTags(QStringLiteral("{}")).isEmpty());
    EXPECT_EQ(decodeTags(QStringLiteral(R"(["a",1,null,""])")), (QStringList{"a", ""}));
    EXPECT_EQ(encodeTags({}), QStringLiteral("[]"));
}

TEST(AssetModelsTest, QuotaPercentIsExactAndClamped)
{
    const std::tuple<double, double, std::optional<int>> cases[] = {
        {29, 100, 29}, {150, 100, 100}, {-5, 100, 0}, {1, 0, std::nullopt}, {1, 3, 33}};
    for (const auto &[used, limit, percent] : cases) {
        AssetQuota q;
        q.used = used;
        q.limit = limit;
        EXPECT_EQ(q.percent(), percent) << used << "/" << limit;
    }
}

TEST(AssetModelsTest, StableHashRunsOverUnicodeScalars)
{
    EXPECT_EQ(stableHash(QString()), 0);
    EXPECT_EQ(stableHash(QStringLiteral("A")), 65);
    EXPECT_EQ(stableHash(QStringLiteral("abc")), 30818);
    EXPECT_EQ(stableHash(QStringLiteral("邮箱")), 195);
    EXPECT_EQ(stableHash(QStringLiteral("😀")), 0x1F600 & 0xffff);
    Asset asset;
    asset.title = QStringLiteral("我的东西");
    asset.serviceId = QStringLiteral("github");
    EXPECT_EQ(asset.displayName(), QStringLiteral("GitHub"));
    EXPECT_EQ(asset.color(), QColor(0x6E7681));
    EXPECT_EQ(AssetRelationTypes::reverseLabel(AssetRelationType::alias), AssetRelationTypes::label(AssetRelationType::alias));
}

// The library lists its assets in the order they were made, then by number: a time as the store
// reads it (an instant) and one set here in local time are the same instant.
TEST(AssetModelsTest, TheLibraryListsAssetsInTheOrderTheyWereMade)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const auto asset = [](qint64 id, const QDateTime &created, const QString &tags = QStringLiteral("[]")) {
        // Made now unless told otherwise.
        auto record = std::make_shared<AssetRecord>(id, QStringLiteral("账号%1").arg(id));
        if (created.isValid())
            record->setCreatedAt(created);
        record->setTags(tags);
        return record;
    };
    const AssetLibrary library = AssetLibrary::fromRecords(
        {asset(1, at.addSecs(60).toLocalTime()), asset(4, at.toLocalTime(), QStringLiteral(R"(["工作"])")), asset(2, at),
         asset(3, QDateTime())},
        {}, {});
    QList<qint64> ids;
    for (const Asset &a : library.assets)
        ids << a.id;
    EXPECT_EQ(ids, (QList<qint64>{2, 4, 1, 3}));
    EXPECT_EQ(library.assets.at(1).tags, QStringList{QStringLiteral("工作")});
    EXPECT_TRUE(library.assets.at(2).tags.isEmpty());
}

class AssetRepositoryTest : public OndravaTest
{
protected:
    // A new field's default label is the type's label in the interface language.
    LanguageOverride chinese{QStringLiteral("zh")};
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    AssetRepository repo{*store};

    qint64 account(const QString &title, QList<AssetRepository::PlainField> fields = {})
    {
        return *repo.upsert(nullptr, title, AssetKind::other, std::nullopt, {}, std::nullopt, std::nullopt, fields);
    }
};

TEST_F(AssetRepositoryTest, UpsertWritesPlainFieldsOnlyAndMatchesByTypeAndLabel)
{
    const qint64 id = account(QStringLiteral("GitHub"),
                              {{QStringLiteral("登录邮箱"), AssetFieldType::email, QStringLiteral("a@x.com")},
                               {QString(), AssetFieldType::password, QStringLiteral("secret!")},
                               {QString(), AssetFieldType::username, QStringLiteral("octo")}});
    auto fields = repo.fields(id);
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->sort(), 0);
    EXPECT_EQ(fields[1]->sort(), 1);
    EXPECT_EQ(fields[1]->label(), QStringLiteral("用户名"));

    repo.upsert(repo.record(id), QStringLiteral("GitHub"), AssetKind::developer, std::nullopt, {}, std::nullopt,
                std::nullopt,
                {{QString(), AssetFieldType::email, QStringLiteral("b@x.com")},
                 {QStringLiteral("备用"), AssetFieldType::email, QStringLiteral("c@x.com")}});
    fields = repo.fields(id);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0]->value(), QStringLiteral("b@x.com"));
    EXPECT_EQ(fields[0]->label(), QStringLiteral("登录邮箱"));
    EXPECT_EQ(fields[2]->label(), QStringLiteral("备用"));
    EXPECT_EQ(fields[2]->sort(), 2);
    for (const auto &f : fields)
        EXPECT_NE(f->type(), QStringLiteral("password"));
}

TEST_F(AssetRepositoryTest, RelationsRefuseDuplicatesAndFollowDeletes)
{
    const qint64 a = account(QStringLiteral("A")), b = account(QStringLiteral("B"));
    using R = AssetRepository::Added;
    EXPECT_EQ(repo.addRelation(a, b, AssetRelationType::alias, {}), R::added);
    EXPECT_EQ(repo.addRelation(a, b, AssetRelationType::alias, {}), R::exists);
    EXPECT_EQ(repo.addRelation(b, a, AssetRelationType::alias, {}), R::exists);
    EXPECT_EQ(repo.addRelation(b, a, AssetRelationType::recoveryEmail, {}), R::added);
    EXPECT_EQ(repo.library().relations.size(), 2);
    EXPECT_TRUE(repo.deleteAsset(b));
    EXPECT_TRUE(repo.library().relations.isEmpty());
    EXPECT_TRUE(store->all<AssetRelationRecord>().isEmpty());
}

TEST_F(AssetRepositoryTest, AFailedSaveIsReportedAndLeavesNothing)
{
    const qint64 a = account(QStringLiteral("A"));
    // A record already holds the number the counter gives next, so the save fails.
    store->context().insert(std::make_shared<AssetRecord>(a + 1, QStringLiteral("占位")));
    ASSERT_TRUE(store->save());
    EXPECT_FALSE(repo.upsert(nullptr, QStringLiteral("B"), AssetKind::other, std::nullopt, {}, std::nullopt,
                             std::nullopt, {{QString(), AssetFieldType::url, QStringLiteral("https://b")}}));
    EXPECT_TRUE(store->save());
    EXPECT_EQ(store->all<AssetRecord>().size(), 2);
    EXPECT_TRUE(store->all<AssetFieldRecord>().isEmpty());
}

TEST_F(AssetRepositoryTest, VaultRecordsAndQuotaAndFavourite)
{
    bool ok = false;
    EXPECT_TRUE(repo.vaultRecords(&ok).isEmpty());
    EXPECT_TRUE(ok);
    ASSERT_TRUE(repo.saveVaultRecords({{"k1", "one"}}));
    const QString uid = store->all<AssetVaultRecord>().first()->uid();
    ASSERT_TRUE(repo.saveVaultRecords({{"k1", "two"}}));
    ASSERT_EQ(store->all<AssetVaultRecord>().size(), 1);
    EXPECT_EQ(store->all<AssetVaultRecord>().first()->uid(), uid);
    EXPECT_EQ(repo.vaultRecords(), (QList<AssetVault::VaultRecord>{{"k1", "two"}}));

    const qint64 a = account(QStringLiteral("A"));
    AssetQuota quota;
    quota.plan = QStringLiteral("Pro");
    EXPECT_TRUE(repo.setQuota(a, quota));
    EXPECT_EQ(repo.library().assets[0].quota->plan, QStringLiteral("Pro"));
    EXPECT_TRUE(repo.setQuota(a, std::nullopt));
    EXPECT_FALSE(repo.library().assets[0].quota);
    repo.toggleFavorite(a);
    EXPECT_TRUE(repo.library().assets[0].favorite);
    repo.toggleFavorite(a);
    EXPECT_FALSE(repo.library().assets[0].favorite);
    EXPECT_TRUE(repo.toggleFavorite(999));
}

TEST(EmailLinkDetectorTest, ProposesTheStrongestMailboxOncePerField)
{
    auto mailbox = [](qint64 id, const char *address, std::optional<QString> service) {
        Asset a;
        a.id = id;
        a.uid = QStringLiteral("u%1").arg(id);
        a.kind = AssetKind::email;
        a.serviceId = service;
        a.fields << AssetField{id * 10, {}, {}, AssetFieldType::email, QString::fromLatin1(address), true, {}, {}, {}};
        return a;
    };
    Asset account;
    account.id = 1;
    account.fields << AssetField{1, {}, QStringLiteral("找回邮箱"), AssetFieldType::email, QStringLiteral(" Me@Gmail.com "), true, {}, {}, {}};
    const QList<Asset> all = {account, mailbox(2, "me@gmail.com", std::nullopt), mailbox(3, "me@gmail.com", QStringLiteral("google")),
                              mailbox(4, "me@gmail.com", QStringLiteral("outlook"))};
    auto found = EmailLinkDetector::suggestions(account, all, {});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].target.id, 3);
    EXPECT_EQ(found[0].type, AssetRelationType::recoveryEmail);
    EXPECT_EQ(found[0].address, QStringLiteral("me@gmail.com"));

    account.ext = EmailLinkDetector::addingRefusals({QStringLiteral("u3")}, QStringLiteral(R"({"z":1})"));
    EXPECT_EQ(account.ext, QStringLiteral(R"({"noLinkTo":["u3"],"z":1})"));
    found = EmailLinkDetector::suggestions(account, all, {});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].target.id, 2);
    EXPECT_TRUE(EmailLinkDetector::suggestions(account, all, {AssetRelation{1, {}, 2, 1, AssetRelationType::payment, {}}}).isEmpty());

    EXPECT_EQ(EmailLinkDetector::addingRefusals({QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("[1]")),
              QStringLiteral(R"({"noLinkTo":["a","b"]})"));
    EXPECT_EQ(EmailLinkDetector::matchStrength(mailbox(5, "me@mydomain.cn", QStringLiteral("outlook")), "me@mydomain.cn"), 1);
    EXPECT_FALSE(EmailLinkDetector::matchStrength(mailbox(5, "me@mydomain.cn", QStringLiteral("icloud")), "me@mydomain.cn"));
    EXPECT_FALSE(EmailLinkDetector::matchStrength(mailbox(5, "me@qq.com", QStringLiteral("google")), "me@qq.com"));
}
