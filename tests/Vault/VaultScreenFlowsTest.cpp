/*
 * Drives the vault's screen models from stored data to displayed text: a test writes assets,
 * relations, quotas and fields through the repository, then reads a model's rows, chips and
 * messages. The first tests share VaultScreensFixture, whose store is in memory; there the models
 * are read right after they are made or after a save, with no waiting. The tests on
 * AssetLibraryInFile use a store in a file, whose rows arrive later from a worker, so they poll
 * with the EVENTUALLY macros. Expected strings are literal Chinese, which holds because both
 * fixtures override the language. Tests that seal a secret or change the master password call
 * setUpVault() first.
 */
#include "AppLanguage.h"
#include "AssetDraft.h"
#include "AssetDetailModel.h"
#include "AssetEditorModel.h"
#include "AssetGraphModel.h"
#include "AssetLibraryModel.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetSettingsModel.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "RecordNumbers.h"
#include "SecretFieldList.h"
#include "SecurityCheckModel.h"
#include "TestEnvironment.h"
#include "VaultScreens.h"
#include "VaultScreensFixture.h"

#include <QDateTime>
#include <QTimeZone>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

// Short ways to write test data. They go through the fixture's `assets`, the same repository that
// makeScreens() hands to the screens, so a model sees what they write.
class VaultScreenFlowsTest : public VaultScreensFixture
{
protected:
    // Makes a new asset, since no existing record is passed, and returns the id that relate(),
    // setQuota() and screens->detail() take. Only plain fields can be given here; a sealed
    // password has to be inserted as a record of its own.
    qint64 add(const QString &title, AssetKind kind, QList<AssetRepository::PlainField> fields = {}, bool favorite = false,
               std::optional<QString> service = std::nullopt)
    {
        return *assets.upsert(nullptr, title, kind, service, {}, favorite, std::nullopt, fields);
    }

    // The direction matters: `from` is the asset that depends on `to`. With relate(app, mail,
    // recoveryEmail), App uses Mail, so Mail gains a dependent and would take App down with it.
    // The function returns void because the ASSERT macros need that.
    void relate(qint64 from, qint64 to, AssetRelationType type)
    {
        ASSERT_EQ(assets.addRelation(from, to, type, {}), AssetRepository::Added::added);
    }

    // Starts from a fresh AssetQuota on each call, so plan, cost and dates stay at their defaults
    // and a unit from an earlier call is not carried over.
    void setQuota(qint64 id, std::optional<double> used, std::optional<double> limit, const QString &unit = {})
    {
        AssetQuota q;
        q.used = used;
        q.limit = limit;
        q.unit = unit;
        ASSERT_TRUE(assets.setQuota(id, q));
    }


    // Reads one role for the rows the model exposes now, so on a paged model it covers only the
    // pages shown. The role is found by its name, as a QML delegate would use it. A misspelt name
    // yields key 0, which is Qt::DisplayRole, and not an error.
    static QStringList column(const QAbstractItemModel &model, const char *role)
    {
        const int r = model.roleNames().key(role);
        QStringList out;
        for (int i = 0; i < model.rowCount(); ++i)
            out << model.data(model.index(i, 0), r).toString();
        return out;
    }
};

} // namespace

// Chips count every asset and name only the kinds there are; sections and the figures follow
// what the search and the filters leave; badges show a quota's use or the dependents.
TEST_F(VaultScreenFlowsTest, TheLibraryShowsKindsFiguresAndBadges)
{
    const qint64 mail = add(QStringLiteral("Mail"), AssetKind::email);
    const qint64 ai = add(QStringLiteral("Claude"), AssetKind::ai, {}, true);
    const qint64 app = add(QStringLiteral("App"), AssetKind::other);
    // An empty title is stored as it is; only the title shown is replaced by a placeholder, which
    // the storedTitle check below tells apart.
    const qint64 web = add(QString(), AssetKind::other);
    relate(app, mail, AssetRelationType::recoveryEmail);
    relate(web, mail, AssetRelationType::recoveryEmail);
    const qint64 alias = add(QStringLiteral("Mail 2"), AssetKind::email);
    // An alias is a relation but not a dependency: it raises relationCount() to 3, while Mail's
    // badge still counts only App and the untitled asset.
    relate(alias, mail, AssetRelationType::alias);
    setQuota(ai, 42.7, 100);

    AssetLibraryModel *library = screens->library(nullptr);
    QStringList chips;
    for (const QVariant &chip : library->chips())
        chips << chip.toMap().value("text").toString();
    // The favourite is counted again under its kind, so the chips after the first add up to 6 for
    // 5 assets.
    EXPECT_EQ(chips, (QStringList{"全部 5", "收藏 1", "邮箱 2", "AI 服务 1", "其他账号 2"}));
    EXPECT_EQ(library->relationCount(), 3);
    EXPECT_TRUE(library->showsFigures());
    // Each row carries the heading of its section, with the section's full count, so the same text
    // repeats for neighbouring rows.
    EXPECT_EQ(column(*library, "section"), (QStringList{"邮箱 · 2", "邮箱 · 2", "AI 服务 · 1", "其他账号 · 2", "其他账号 · 2"}));
    // The untitled asset comes before App although it was added after it, so rows do not simply
    // follow the order of insertion.
    EXPECT_EQ(column(*library, "title"), (QStringList{"Mail", "Mail 2", "Claude", "未命名", "App"}));
    EXPECT_EQ(column(*library, "storedTitle").at(3), QString());
    // 42.7 of 100 gives 42%, cut and not rounded up to 43. An asset with neither a usable quota
    // nor dependents has an empty badge.
    EXPECT_EQ(column(*library, "badge"), (QStringList{"被 2 个依赖", "", "42%", "", ""}));

    library->setKindFilter(int(AssetKind::email));
    EXPECT_FALSE(library->showsFigures());
    // The kind filter and the favourites filter exclude each other: setting one clears the other,
    // with -1 standing for no kind. Without that, the mail filter would still apply and the list
    // would be empty, as the only favourite is an AI asset.
    library->setFavoritesOnly(true);
    EXPECT_EQ(library->kindFilter(), -1);
    EXPECT_EQ(column(*library, "title"), QStringList{"Claude"});
    library->setKindFilter(int(AssetKind::other));
    EXPECT_FALSE(library->favoritesOnly());
    library->setKindFilter(-1);
    library->setQuery(QStringLiteral("nothing like it"));
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_FALSE(library->showsFigures());
    // A query of blanks counts as no query, so the figures come back.
    library->setQuery(QStringLiteral("   "));
    EXPECT_TRUE(library->showsFigures());

    // Calls the static badge() on an asset built by hand, which needs no store and lets the
    // dependents be any number.
    const auto badge = [](std::optional<double> used, std::optional<double> limit, int dependents) {
        Asset a;
        AssetQuota q;
        q.used = used;
        q.limit = limit;
        a.quota = q;
        return AssetLibraryModel::badge(a, dependents);
    };
    // The percentage is held between 0 and 100: 150 of 100 shows 100%, and -5 of 100 shows 0%.
    EXPECT_EQ(badge(150, 100, 0), QStringLiteral("100%"));
    EXPECT_EQ(badge(-5, 100, 0), QStringLiteral("0%"));
    // A limit of 0 gives no ratio to show, so the badge falls back to the dependents.
    EXPECT_EQ(badge(30, 0, 1), QStringLiteral("被 1 个依赖"));
}

// The quota section: shown for AI services and any asset with a quota; its figures, bar level and dates.
TEST_F(VaultScreenFlowsTest, TheDetailShowsTheQuotaAsItStands)
{
    const qint64 ai = add(QStringLiteral("Claude"), AssetKind::ai);
    const qint64 other = add(QStringLiteral("Box"), AssetKind::other);
    AssetDetailModel *detail = screens->detail(ai, nullptr);
    EXPECT_TRUE(detail->quota().value("shown").toBool());
    EXPECT_FALSE(detail->quota().value("hasQuota").toBool());
    EXPECT_FALSE(screens->detail(other, nullptr)->quota().value("shown").toBool());

    // Level follows used divided by limit. 90% is still amber and 95% is red, while 70% is still
    // green, so a share of exactly 90 or 70 belongs to the lower level. The usage text is not
    // clamped as the badge is: 150 of 100 stays "150 / 100". The trailing space stands before the
    // unit, which is empty here.
    const std::tuple<double, double, const char *, const char *> cases[] = {
        {95, 100, "red", "95 / 100 "}, {90, 100, "amber", "90 / 100 "}, {70, 100, "green", "70 / 100 "},
        {150, 100, "red", "150 / 100 "}, {2.5, 10, "green", "2.5 / 10 "}};
    for (const auto &[used, limit, level, usage] : cases) {
        // The same detail model is kept through the loop, so this also checks that a save reaches
        // a model already made.
        setQuota(ai, used, limit);
        EXPECT_EQ(detail->quota().value("level").toString(), QLatin1String(level)) << used;
        EXPECT_EQ(detail->quota().value("usage").toString(), QString::fromUtf8(usage)) << used;
    }
    // A negative use gives a bar of zero length, not a negative one.
    setQuota(ai, -3, 100);
    EXPECT_EQ(detail->quota().value("fraction").toDouble(), 0.0);
    setQuota(ai, 3, 10, QStringLiteral("次"));
    EXPECT_EQ(detail->quota().value("usage").toString(), QStringLiteral("3 / 10 次"));
    // With a limit of 0 the usage key is missing altogether, not present with an empty text. The
    // quota still exists, so the plan line shows its placeholder.
    setQuota(ai, 30, 0);
    EXPECT_FALSE(detail->quota().contains("usage"));
    EXPECT_EQ(detail->quota().value("plan").toString(), QStringLiteral("未填写计划"));

    AssetQuota q;
    q.plan = QStringLiteral("Max");
    q.monthlyCost = QStringLiteral("20");
    // Midnight is taken in local time, where it falls on 1 January in whatever zone the test runs.
    // Midnight in UTC would still be 31 December in zones west of Greenwich.
    q.resetAt = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
    ASSERT_TRUE(assets.setQuota(other, q));
    const QVariantMap box = screens->detail(other, nullptr)->quota();
    EXPECT_TRUE(box.value("shown").toBool());
    EXPECT_EQ(box.value("cost").toString(), QStringLiteral("20 / 月"));
    EXPECT_EQ(box.value("reset").toString(), QStringLiteral("额度重置 2025-01-01"));
    // No renewal date was set, so the map has no such key.
    EXPECT_FALSE(box.contains("renew"));
}

// Relations in three groups, what falls with an asset, mutual dependencies, and the hint when none.
TEST_F(VaultScreenFlowsTest, TheDetailShowsRelationsImpactAndMutualDependencies)
{
    const qint64 a = add(QStringLiteral("A"), AssetKind::other);
    const qint64 b = add(QStringLiteral("B"), AssetKind::email, {{QStringLiteral("邮箱"), AssetFieldType::email, QStringLiteral("b@x.com")}});
    const qint64 c = add(QStringLiteral("C"), AssetKind::email);
    const qint64 lone = add(QStringLiteral("Lone"), AssetKind::other);
    // Builds A → B → C, plus C → B, which closes a loop between B and C. The walk over dependents
    // must therefore stop at assets it has already met.
    relate(a, b, AssetRelationType::recoveryEmail);
    relate(b, c, AssetRelationType::loginEmail);
    relate(c, b, AssetRelationType::payment);

    AssetDetailModel *detailC = screens->detail(c, nullptr);
    QStringList impact;
    for (const QVariant &chip : detailC->impact())
        impact << chip.toMap().value("title").toString();
    // B depends on C directly and A only through B, so the nearer one comes first. C is not listed
    // among its own victims, although the loop leads back to it.
    EXPECT_EQ(impact, (QStringList{"B", "A"}));
    EXPECT_EQ(detailC->impactTitle(), QStringLiteral("失守会影响 2 个账号"));
    // A pair is mutual when relations run both ways, even if their types differ: here one is a
    // login mailbox and the other a payment.
    ASSERT_EQ(detailC->mutual().size(), 1);
    EXPECT_EQ(detailC->mutual().first().toMap().value("title").toString(), QStringLiteral("B"));

    AssetDetailModel *detailB = screens->detail(b, nullptr);
    QStringList groups;
    for (const QVariant &g : detailB->relationGroups())
        groups << g.toMap().value("title").toString();
    // B has no relation of the third sort, and a group without rows is left out. Its dependents
    // are A and C.
    EXPECT_EQ(groups, (QStringList{"此账号依赖", "依赖此账号"}));
    const QVariantList dependents = detailB->relationGroups().last().toMap().value("rows").toList();
    EXPECT_EQ(dependents.size(), 2);

    AssetDetailModel *detailA = screens->detail(a, nullptr);
    const QVariantMap row = detailA->relationGroups().first().toMap().value("rows").toList().first().toMap();
    EXPECT_EQ(row.value("title").toString(), QStringLiteral("B"));
    // The subtitle is taken from the other asset's email field, not from the relation.
    EXPECT_EQ(row.value("subtitle").toString(), QStringLiteral("b@x.com"));
    EXPECT_EQ(row.value("otherId").toLongLong(), b);
    // Impact follows incoming relations only: A depends on B, but nothing depends on A.
    EXPECT_TRUE(detailA->impact().isEmpty());

    AssetDetailModel *detailLone = screens->detail(lone, nullptr);
    EXPECT_FALSE(detailLone->hasRelations());
    EXPECT_EQ(detailLone->askQuestion(), QStringLiteral("帮我看看「Lone」这个账号有什么风险，应该怎么做"));
    // An id that belongs to no asset still yields a model, with an empty title.
    EXPECT_EQ(screens->detail(99, nullptr)->title(), QString());
}

// Fields without a value are not listed; a reveal and a copy are reported for the account card.
TEST_F(VaultScreenFlowsTest, FieldsWithoutAValueAreLeftOutAndSecretUseIsReported)
{
    setUpVault();
    const qint64 id = add(QStringLiteral("Site"), AssetKind::other,
                          {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("me")},
                           {QStringLiteral("网址"), AssetFieldType::url, QString()}});
    // The password is inserted as a record because add() takes plain fields only. The value is
    // sealed for the uid "pw", the same one the record carries, so the two have to be kept equal.
    auto password = std::make_shared<AssetFieldRecord>(nextRecordNumber<AssetFieldRecord>(), id, QStringLiteral("密码"), QString(),
                                                       QStringLiteral("password"));
    password->setUid(QStringLiteral("pw"));
    password->setValue(*vault.sealFieldValue(QStringLiteral("pw"), QStringLiteral("s3cret")));
    password->setSort(5);
    store->context().insert(password);
    // The record went straight into the store's context, past the repository, so it has to be
    // committed here before the detail is made.
    ASSERT_TRUE(assets.commit());
    AssetDetailModel *detail = screens->detail(id, nullptr);
    SecretFieldList *fields = detail->fields();
    // Three fields are stored, but the empty address is dropped. That leaves the user name in row
    // 0 and the password in row 1.
    ASSERT_EQ(fields->rowCount(), 2);
    QList<bool> used;
    QObject::connect(fields, &SecretFieldList::secretUsed, [&](bool copied) { used << copied; });
    fields->reveal(1);
    fields->copy(1);
    fields->copy(0);
    // Three calls give two reports: false for the reveal and true for the copy of the password.
    // Copying row 0 reports nothing, because a user name is not a secret.
    EXPECT_EQ(used, (QList<bool>{false, true}));
}

// Five sections in a fixed order, one row per finding, the unrated line, and nothing found.
TEST_F(VaultScreenFlowsTest, TheSecurityCheckListsFindingsBySection)
{
    SecurityCheckModel *empty = screens->security(nullptr);
    EXPECT_EQ(empty->issueCount(), 0);
    EXPECT_TRUE(empty->sections().isEmpty());
    EXPECT_TRUE(empty->unratedText().isEmpty());

    const qint64 a = add(QStringLiteral("A"), AssetKind::other);
    const qint64 b = add(QStringLiteral("B"), AssetKind::other);
    // One loop produces two kinds of finding: each asset has a dependent and no 2FA, and the two
    // depend on each other.
    relate(a, b, AssetRelationType::loginEmail);
    relate(b, a, AssetRelationType::loginEmail);
    // No strength is set on this password, which makes it unrated. The vault is not set up in this
    // test, so the check has to work without opening the value.
    auto unrated = std::make_shared<AssetFieldRecord>(nextRecordNumber<AssetFieldRecord>(), a, QStringLiteral("密码"),
                                                      QStringLiteral("pp1:00000000:AAAA"), QStringLiteral("password"));
    unrated->setUid(QStringLiteral("u1"));
    store->context().insert(unrated);
    ASSERT_TRUE(assets.commit());
    SecurityCheckModel *check = screens->security(nullptr);
    QStringList titles, rows;
    for (const QVariant &s : check->sections()) {
        titles << s.toMap().value("title").toString();
        for (const QVariant &r : s.toMap().value("rows").toList())
            rows << r.toMap().value("title").toString();
    }
    // Only sections with findings are listed, two of the five here.
    EXPECT_EQ(titles, (QStringList{"被依赖、但没有 2FA 的账号", "互相依赖"}));
    // The first section has a row for each asset, but the mutual pair is one row and is not
    // repeated from B's side.
    EXPECT_EQ(rows, (QStringList{"A", "B", "A \u00b7 B"}));
    EXPECT_EQ(check->unratedText(), QStringLiteral("另有 1 个密码还没评估强度，下次保存后会有结果。"));
    EXPECT_EQ(check->askText(), QStringLiteral("帮我做一次账号安全体检，告诉我先处理什么"));
}

// "修改主密码" opens the change sheet at once while the vault is open, after an unlock otherwise;
// a successful change closes it.
TEST_F(VaultScreenFlowsTest, TheChangeSheetOpensOnlyOnAnOpenVault)
{
    setUpVault();
    AssetSettingsModel *settings = screens->settings(nullptr);
    EXPECT_TRUE(settings->hasVault());
    settings->openChange();
    EXPECT_TRUE(settings->changing());
    // Resets the flag; otherwise it would still be true from the first call, and the check after
    // locking would prove nothing.
    settings->setChanging(false);
    vault.lock();
    settings->openChange();
    EXPECT_FALSE(settings->changing());
    // On a locked vault openChange() leaves a pending unlock prompt instead of the sheet.
    // Dismissing the prompt must not open the sheet either.
    ASSERT_TRUE(settings->prompt()->isPending());
    settings->prompt()->dismiss();
    EXPECT_FALSE(settings->changing());
}

// The mailbox line: chips of the known mailboxes, the linked label once one is chosen, a
// relation on save, and the question about the mailboxes the save found.
TEST_F(VaultScreenFlowsTest, AnEmailFieldIsLinkedToAKnownMailbox)
{
    const qint64 gmail = add(QStringLiteral("Gmail"), AssetKind::email, {{QStringLiteral("邮箱地址"), AssetFieldType::email, QStringLiteral("me@gmail.com")}});
    add(QStringLiteral("Work"), AssetKind::email, {{QStringLiteral("邮箱地址"), AssetFieldType::email, QStringLiteral("me@work.example")}});
    // Id 0 asks for an editor on a new asset.
    AssetEditorModel *editor = screens->editor(0, nullptr);
    editor->setProperty("title", QStringLiteral("Shop"));
    editor->addField();
    // A new draft already has lines of its own, so the added one is found as the last and not as
    // row 0.
    const int row = int(editor->draftFields().size()) - 1;
    editor->setFieldType(row, int(AssetFieldType::email));
    // rowInfo() works on the text passed in, not on the draft's value. Empty text offers every
    // known mailbox; "WORK" narrows them without regard to case.
    EXPECT_EQ(editor->rowInfo(row, QString()).value("mailboxes").toStringList(), (QStringList{"me@gmail.com", "me@work.example"}));
    EXPECT_EQ(editor->rowInfo(row, QStringLiteral("WORK")).value("mailboxes").toStringList(), QStringList{"me@work.example"});
    editor->linkMailbox(row, QStringLiteral("me@gmail.com"));
    EXPECT_EQ(editor->rowInfo(row, QStringLiteral("me@gmail.com")).value("linked").toString(), QStringLiteral("保存后关联「Gmail」"));
    // The link holds only for the exact address chosen. With one letter missing, the label is
    // gone.
    EXPECT_FALSE(editor->rowInfo(row, QStringLiteral("me@gmail.co")).contains("linked"));
    editor->save();
    // The mailbox was already linked by hand, so the save has no question to ask and finishes at
    // once.
    EXPECT_TRUE(editor->isDone());
    const auto relations = assets.library().relations;
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations.first().toId, gmail);

    // The mailbox's own address never gets a line; a known address typed in full is proposed after the save.
    AssetEditorModel *second = screens->editor(0, nullptr);
    second->setProperty("title", QStringLiteral("Forum"));
    second->setFieldValue(0, QStringLiteral(" Me@Work.example "));
    second->save();
    // An open question keeps the editor from being done. Declining it finishes the editor and
    // clears the question.
    EXPECT_FALSE(second->isDone());
    EXPECT_EQ(second->linkQuestion(),
              QStringLiteral("「Forum」里，me@work.example 就是已录入的「Work」。关联后，邮箱失守时会提示这个账号也受影响。"));
    second->declineLinks();
    EXPECT_TRUE(second->isDone());
    EXPECT_TRUE(second->linkQuestion().isEmpty());
}

// A field left without a label is stored under its type's Chinese name, also in English.
TEST_F(VaultScreenFlowsTest, EmptyLabelsAreStoredInChinese)
{
    // Takes over from the fixture's Chinese until the end of the test. It has to come before the
    // editor so that the whole edit runs in English.
    LanguageOverride english(QStringLiteral("en"));
    AssetEditorModel *editor = screens->editor(0, nullptr);
    editor->setProperty("title", QStringLiteral("Site"));
    editor->addField();
    const int row = int(editor->draftFields().size()) - 1;
    editor->setFieldType(row, int(AssetFieldType::url));
    editor->setFieldValue(row, QStringLiteral("https://site.example"));
    editor->save();
    ASSERT_TRUE(editor->isDone());
    QStringList labels;
    for (const auto &f : assets.fields(editor->savedId()))
        labels << f->label();
    // Looks for the label among all stored ones, because the draft may save other lines too.
    EXPECT_TRUE(labels.contains(QStringLiteral("网址"))) << labels.join(',').toStdString();
}

// The rows come a page at a time; a narrower filter starts again at the first page, and a save
// keeps the pages the user scrolled through.
TEST_F(VaultScreenFlowsTest, TheLibraryShowsItsRowsAPageAtATime)
{
    // Must be at least firstPageRows plus rowsPerPage, or the second page below would come up
    // short.
    const int total = 130;
    // Numbers are padded to three digits, so 7 becomes "007" and the order by text is the order by
    // number. The last title is then 129.
    for (int i = 0; i < total; ++i)
        add(QStringLiteral("账号 %1").arg(i, 3, 10, QLatin1Char('0')), AssetKind::other);
    AssetLibraryModel *library = screens->library(nullptr);
    EXPECT_EQ(library->rowCount(), AssetLibraryModel::firstPageRows);
    EXPECT_EQ(library->total(), total);
    EXPECT_TRUE(library->hasMore());
    // The heading counts all 130 assets, not just those on the first page.
    EXPECT_EQ(column(*library, "section").first(), QStringLiteral("其他账号 · %1").arg(total));

    library->showMore();
    EXPECT_EQ(library->rowCount(), AssetLibraryModel::firstPageRows + AssetLibraryModel::rowsPerPage);
    while (library->hasMore())
        library->showMore();
    EXPECT_EQ(library->rowCount(), total);
    // With nothing left to show, another call changes nothing.
    library->showMore();
    EXPECT_EQ(library->rowCount(), total);
    EXPECT_EQ(column(*library, "title").last(), QStringLiteral("账号 %1").arg(total - 1));

    add(QStringLiteral("账号 999"), AssetKind::other);
    EXPECT_EQ(library->rowCount(), total + 1) << "a save keeps the pages shown";
    // Every title matches this query, yet the list returns to its first page: it is the change of
    // query that resets the paging, not the number of matches.
    library->setQuery(QStringLiteral("账号"));
    EXPECT_EQ(library->rowCount(), AssetLibraryModel::firstPageRows);
    // Matches 120 to 129 only. Number 12 is stored as "012", so the text "账号 12" does not occur in
    // its title. Ten rows fit on the first page, so there is no more to show.
    library->setQuery(QStringLiteral("账号 12"));
    EXPECT_EQ(column(*library, "title"), (QStringList{"账号 120", "账号 121", "账号 122", "账号 123", "账号 124",
                                                      "账号 125", "账号 126", "账号 127", "账号 128", "账号 129"}));
    EXPECT_FALSE(library->hasMore());
}

// A library in a file, read on a worker: two assets, one related to the other.
class AssetLibraryInFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The check on hasFile() matters: with a store in memory there would be no late arrival
        // for these tests to wait on.
        store = DataStore::open(env.path(QStringLiteral("Ondrava.store")), nullptr);
        ASSERT_TRUE(store && store->hasFile());
        assets = std::make_unique<AssetRepository>(*store);
        const qint64 mail = *assets->upsert(nullptr, QStringLiteral("Mail"), AssetKind::email, std::nullopt, {}, false,
                                            std::nullopt, {});
        const qint64 app = *assets->upsert(nullptr, QStringLiteral("App"), AssetKind::other, std::nullopt, {}, true,
                                           std::nullopt, {});
        ASSERT_EQ(assets->addRelation(app, mail, AssetRelationType::recoveryEmail, {}), AssetRepository::Added::added);
        // VaultDeps gets plain pointers here, while the fixture keeps ownership. Models made from
        // it must not outlive the fixture's members.
        services.assets = assets.get();
        services.store = store.get();
    }

    // Members are destroyed in reverse order, so the repository goes before the store it refers
    // to, and the store before the environment that gave its path.
    TestEnvironment env;
    LanguageOverride chinese{QStringLiteral("zh")};
    std::unique_ptr<DataStore> store;
    std::unique_ptr<AssetRepository> assets;
    VaultDeps services;
};

// It arrives as the store had it, the graph and the figures with it, and a save reads it again.
TEST_F(AssetLibraryInFile, IsReadOffTheGuiThreadAndFollowsSaves)
{
    AssetLibraryModel library(services);
    // The rows are not there when the constructor returns. The relation count and badge are read
    // only after this wait, and need none of their own because they arrive with the rows.
    ASSERT_EVENTUALLY_EQ(library.rowCount(), 2);
    EXPECT_EQ(library.relationCount(), 1);
    EXPECT_EQ(library.index(0).data(AssetLibraryModel::BadgeRole), QStringLiteral("被 1 个依赖"));

    assets->upsert(nullptr, QStringLiteral("Bank"), AssetKind::other, std::nullopt, {}, false, std::nullopt, {});
    // The save triggers a new read on the worker, so the total may still be 2 for a moment.
    ASSERT_EVENTUALLY_EQ(library.total(), 3);

    // The graph page is read the same way: the two related assets are its nodes.
    AssetGraphModel graph(services);
    // Bank has no relations, so it is in the library but not among the nodes.
    ASSERT_EVENTUALLY_EQ(graph.nodes().size(), 2);
    EXPECT_EQ(graph.edges().size(), 1);
}

// Until it comes, the library and the graph do not say there is nothing in it.
TEST_F(AssetLibraryInFile, ScreensShowNoEmptyStateBeforeItIsRead)
{
    VaultScreens screens(services);
    // The first pair names its type so that the list's element type can be deduced; the second can
    // then be plain braces.
    for (const auto &[view, empty] : {std::pair{"AssetLibraryScreen", "asset-empty"}, {"AssetGraphScreen", "asset-graph-empty"}}) {
        SCOPED_TRACE(view);
        // Made before the scene, so that warnings raised while the QML loads are caught too.
        WarningCollector warnings;
        OffscreenScene s("import QtQuick\nimport Ondrava.Vault\nItem {\nrequired property var screens\n"
                             + QByteArray(view) + " { objectName: \"view\"; anchors.fill: parent; screens: parent.screens }\n}\n",
                         QUrl(QStringLiteral("qrc:/vault-test/Scene.qml")),
                         {{QStringLiteral("screens"), QVariant::fromValue<QObject *>(&screens)}}, QSize(700, 1000));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        const QObject *model = s.find(QStringLiteral("view"))->property("model").value<QObject *>();
        ASSERT_TRUE(model);
        ASSERT_EVENTUALLY(model->property("loaded").toBool());
        // Lets the scene catch up with the loaded model before visibility is read.
        s.settle();
        const QQuickItem *state = s.find(QLatin1String(empty));
        ASSERT_TRUE(state);
        // This alone only shows that the empty state is hidden now. Whether it flashed up earlier
        // is settled by the loader check that follows.
        EXPECT_FALSE(state->isVisible());
        // An empty state makes its text the first time it shows, and keeps it.
        const QList<QQuickItem *> parts = state->childItems();
        // The loader is recognised by class name, because QQuickLoader is not part of Qt's public
        // C++ interface.
        const auto body = std::find_if(parts.cbegin(), parts.cend(), [](const QQuickItem *part) { return part->inherits("QQuickLoader"); });
        ASSERT_NE(body, parts.cend());
        // A null item means the loader has not created its content, so the empty state was not
        // shown at any time before the rows came.
        EXPECT_EQ((*body)->property("item").value<QObject *>(), nullptr) << "shown before the library came";
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(QLatin1Char('\n')).toStdString();
    }
}
