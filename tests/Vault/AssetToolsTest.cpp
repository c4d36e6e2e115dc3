/*
 * Checks the vault at three levels: the relation graph and security report on hand-made assets,
 * the texts built from them, and the tools run against an in-memory store. The first two levels
 * take plain values and compare titles, counts or strings. The tool tests share a fixture that
 * makes its three accounts through the tools themselves, so the ids 1 to 3 they use depend on the
 * order of those calls. A tool's answer or error comes back as one outcome, while its card is left
 * in a shared sink. Many answers are compared word for word, so a new wording in the tools needs a
 * change here too.
 */
#include "AssetGraph.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetTools.h"
#include "DataStore.h"
#include "AppLanguage.h"
#include "SaveCounter.h"
#include "TestEnvironment.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace {

// Leaves all but the id and title at their defaults, so a test sets just the values its result
// depends on.
Asset asset(qint64 id, const char *title)
{
    Asset a;
    a.id = id;
    a.title = QString::fromUtf8(title);
    return a;
}

// The asset named by from depends on the one named by to: rel(1, 3, 1) puts asset 3 into the
// impact of asset 1, not the reverse.
AssetRelation rel(qint64 id, qint64 from, qint64 to, AssetRelationType type = AssetRelationType::recoveryEmail)
{
    return AssetRelation{id, {}, from, to, type, {}};
}

// Keeps the order of the list, so the comparisons check sorting as well as content.
QStringList titlesOf(const QList<Asset> &assets)
{
    QStringList out;
    for (const Asset &a : assets)
        out << a.title;
    return out;
}

} // namespace

TEST(AssetGraphTest, ImpactFollowsDependentsAndAliases)
{
    const QList<Asset> assets = {asset(1, "M1"), asset(2, "M2"), asset(3, "A"), asset(4, "B")};
    // B depends on A, A on M1, and M1 and M2 are aliases. Impact crosses an alias both ways, so M2
    // reaches A and B although no dependency names it.
    const AssetGraph graph(assets, {rel(1, 3, 1), rel(2, 4, 3), rel(3, 1, 2, AssetRelationType::alias)});
    EXPECT_EQ(titlesOf(graph.impact(1)), (QStringList{"M2", "A", "B"}));
    EXPECT_EQ(titlesOf(graph.impact(2)), (QStringList{"M1", "A", "B"}));
    EXPECT_EQ(titlesOf(graph.impact(3)), (QStringList{"B"}));
    EXPECT_TRUE(graph.impact(4).isEmpty());
    // The report's early stop agrees, also where only a relation to a missing asset leads on.
    const AssetGraph partial({asset(1, "M1"), asset(3, "A"), asset(4, "B")},
                             {rel(1, 9, 1), rel(2, 4, 3), rel(3, 4, 9)});
    for (const AssetGraph *g : {&graph, &partial})
        for (qint64 id : {1, 2, 3, 4, 9})
            EXPECT_EQ(g->hasImpact(id), !g->impact(id).isEmpty()) << id;
    // A total is not the size of the impact: asset 1 is an end of relations 1 and 3, asset 2 of
    // relation 3 alone, though the impact of each holds three titles.
    EXPECT_EQ(graph.total.value(1), 2);
    EXPECT_EQ(graph.total.value(2), 1);

    const AssetGraph mutual({asset(1, "A"), asset(2, "M")}, {rel(1, 1, 2), rel(2, 2, 1)});
    EXPECT_EQ(titlesOf(mutual.mutualPartners(1)), QStringList{"M"});
    // Two relations, 1 to 2 and 2 to 1, make one mutual pair, which is reported once and not once
    // from each side.
    const auto report = AssetSecurity::report(mutual.byId.values(), {rel(1, 1, 2), rel(2, 2, 1)}, 0);
    EXPECT_EQ(report.mutual.size(), 1);
}

TEST(AssetGraphTest, ReportFindsWeakReusedStaleAndUnrated)
{
    // A fixed time, so the age of a password comes out the same on each run.
    const qint64 now = 100'000'000'000;
    auto password = [](std::optional<QString> strength, std::optional<QString> fp, std::optional<qint64> at, bool has = true) {
        return AssetField{0, {}, {}, AssetFieldType::password, {}, has, strength, fp, at};
    };
    Asset a = asset(1, "A"), b = asset(2, "B"), c = asset(3, "C");
    // The first password is exactly staleAfterMs old and not yet stale; the one in B is a
    // millisecond older and is. A password without a date is not counted as stale.
    a.fields = {password("fair", "f1", now - AssetSecurity::staleAfterMs), password("strong", "f9", {})};
    b.fields = {password("strong", "f1", now - AssetSecurity::staleAfterMs - 1)};
    // C holds the fingerprint f9 twice but appears once in that group. Its two rated-less
    // passwords give the unknown count of 2; the third has no value and is left out.
    c.fields = {password({}, "f9", {}), password({}, "f9", {}), password({}, {}, {}, false)};
    const auto report = AssetSecurity::report({a, b, c}, {}, now);
    // The strength "fair" already counts as weak.
    EXPECT_EQ(titlesOf(report.weak), QStringList{"A"});
    ASSERT_EQ(report.reused.size(), 2);
    EXPECT_EQ(titlesOf(report.reused[0]), (QStringList{"A", "B"}));
    EXPECT_EQ(titlesOf(report.reused[1]), (QStringList{"A", "C"}));
    EXPECT_EQ(titlesOf(report.stale), QStringList{"B"});
    EXPECT_EQ(report.unknown, 2);
    EXPECT_EQ(AssetToolTexts::securityReportText({}, {}, now), QStringLiteral("共 0 项资产，发现 0 个问题。"));

    // The library's count, made without copies, agrees with the report, mutual pairs and
    // assets without a second factor included.
    const QList<Asset> all{a, b, c};
    // The same fields as before, now with relations, so whatever the count gains comes from the
    // relations alone.
    const AssetGraph graph(all, {rel(1, 1, 2), rel(2, 2, 1), rel(3, 3, 1)});
    const auto full = AssetSecurity::reportFromGraph(all, graph, now);
    EXPECT_EQ(full.mutual.size(), 1);
    EXPECT_EQ(titlesOf(full.criticalWithout2fa), (QStringList{"A", "B"}));
    EXPECT_EQ(AssetSecurity::issueCount(all, graph, now), full.issueCount());
    // The 3 are one mutual pair plus A and B, which others depend on and which have no second
    // factor. C has no dependents and adds nothing.
    EXPECT_EQ(full.issueCount(), report.issueCount() + 3);
}

TEST(AssetToolTextsTest, LinesAndDetails)
{
    Asset mail = asset(1, "工作邮箱");
    mail.kind = AssetKind::email;
    mail.favorite = true;
    Asset x = asset(2, "X");
    x.quota = AssetQuota{};
    x.quota->used = 7;
    x.quota->limit = 9;
    x.quota->unit = QStringLiteral("条");
    // Three cases for the detail text: a password with a value is named but not shown, a note is
    // shown with its value, and an API key without a value appears nowhere.
    x.fields = {AssetField{5, {}, QStringLiteral("密码"), AssetFieldType::password, {}, true, QStringLiteral("weak"), {}, {}},
                AssetField{6, {}, QStringLiteral("备注"), AssetFieldType::note, QStringLiteral("hi"), true, {}, {}, {}},
                AssetField{7, {}, QStringLiteral("API"), AssetFieldType::apiKey, {}, false, {}, {}, {}}};
    const AssetGraph graph({mail, x}, {rel(9, 2, 1, AssetRelationType::belongsTo)});
    EXPECT_EQ(AssetToolTexts::accountLine(mail, graph.incoming), QStringLiteral("#1 工作邮箱（邮箱） 被 1 个账号依赖 已收藏"));
    // 7 of 9 is 77.8 percent, and the text cuts the fraction off instead of rounding up to 78.
    EXPECT_EQ(AssetToolTexts::accountLine(x, graph.incoming), QStringLiteral("#2 X（其他账号） 订阅： 已用 77%"));
    EXPECT_EQ(AssetToolTexts::accountDetail(x, graph),
              QStringLiteral("#2 X（其他账号） 订阅： 已用 77%\n字段：备注=hi\n"
                             "机密字段（已加密，你看不到内容，用户可在卡片上解锁后查看或复制）：密码\n密码强度：弱\n"
                             "订阅：计划 未填 已用 7.0 上限 9.0 条\n依赖：隶属于 → #1 工作邮箱 [关系#9]"));
    // One relation reads differently from each end: X belongs to the mailbox, and the mailbox
    // contains X.
    EXPECT_TRUE(AssetToolTexts::accountDetail(mail, graph).contains(QStringLiteral("被依赖：#2 X 包含 [关系#9]")));
    const ChatCard card = AssetToolTexts::accountCard(x, graph);
    EXPECT_EQ(card.type, QStringLiteral("account"));
    EXPECT_TRUE(card.hasImage);
    EXPECT_FALSE(card.owner);
}

// Members are built in the order they are declared: the repository and the save counter need the
// store, and the tools need the repository. Moving the store below them would hand them an object
// that does not exist yet.
class AssetToolsTest : public OndravaTest
{
protected:
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    AssetRepository repo{*store};
    // The saves of the vault's records.
    SaveCounter changes{*store};
    ToolList tools = vaultTools(repo);
    std::shared_ptr<CardSink> sink = std::make_shared<CardSink>();
    // Secrets stored as they are at rest, sealed or by mistake in clear: no answer may hold them.
    const QStringList secrets{QStringLiteral("Hunter2-Secret!"), QStringLiteral("JBFHX9CSUMMI2IFV")};

    // Holds either the tool's answer or the message of its ToolError; failed tells which, as the
    // text alone does not.
    struct Outcome
    {
        QString text;
        bool failed = false;
    };

    // A misspelt tool name throws, so the test fails with that name instead of going on with a
    // wrong tool.
    const Tool &byName(const char *name)
    {
        for (const Tool &t : tools) {
            if (t.name == QLatin1String(name))
                return t;
        }
        throw std::runtime_error(name);
    }

    // Runs a tool to its end and looks for the secrets in the answer and the card, so each test
    // that calls it also checks for leaks.
    Outcome run(const char *name, JSONObject args)
    {
        // Without this, a card from an earlier call could pass for the result of this one.
        sink->card.reset();
        // waitFor never returns from a task that throws: the error is caught inside.
        const Tool &t = byName(name);
        // The lambda captures nothing and takes its values as parameters, because a coroutine
        // keeps its parameters in its own frame but not the captures of its lambda. The tool is a
        // reference into the fixture's list, which outlives the call.
        auto guarded = [](const Tool &t, JSONObject args, ToolContext context) -> QCoro::Task<Outcome> {
            Outcome out;
            try {
                QCoro::Task<QString> task = t.run(std::move(args), std::move(context));
                out.text = co_await task;
            } catch (const ToolError &error) {
                out.text = error.message();
                out.failed = true;
            }
            co_return out;
        };
        const Outcome out = QCoro::waitFor(guarded(t, std::move(args), ToolContext{1, sink}));
        for (const QString &secret : secrets)
            EXPECT_FALSE(out.text.contains(secret)) << name;
        if (sink->card) {
            for (const QString &secret : secrets)
                EXPECT_FALSE(sink->card->jsonText().contains(secret)) << name;
        }
        return out;
    }

    // Gives each test accounts 1, 2 and 3, with two secrets on the first. The secrets are inserted
    // as records directly, since they have to be in a state the test chooses.
    void SetUp() override
    {
        // No title is given here: the service supplies "GitHub", which later tests expect as the
        // name of account 1.
        ASSERT_FALSE(run("upsert_account", {{"service", "github"}, {"username", "octo"}}).failed);
        ASSERT_FALSE(run("upsert_account", {{"title", "GitHub 工作"}, {"kind", "developer"}}).failed);
        ASSERT_FALSE(run("upsert_account", {{"title", "Outlook 主邮箱"}, {"kind", "email"}, {"email", "me@outlook.com"}}).failed);
        // A password field whose stored value is in clear, to show that the answers go by the
        // field's type too and not just by the look of the value.
        auto field = std::make_shared<AssetFieldRecord>(100, 1, QStringLiteral("密码"), secrets[0], QStringLiteral("password"));
        auto totp = std::make_shared<AssetFieldRecord>(101, 1, QStringLiteral("2FA"), secrets[1], QStringLiteral("note"));
        // The reverse case: the type is note, which is normally shown, but the value carries the
        // prefix of a sealed one. The account's detail must leave this field out.
        totp->setValue(QStringLiteral("pp1:abcd:") + secrets[1]);
        store->context().insert(field);
        store->context().insert(totp);
        ASSERT_TRUE(store->save());
        // The set-up saved too; from here the counter holds just the saves of the test itself.
        changes.reset();
    }
};

TEST_F(AssetToolsTest, ListsFindsAndDescribesWithoutSecrets)
{
    const LanguageOverride chinese(QStringLiteral("zh"));
    // A query of spaces filters nothing, so all three accounts are listed.
    EXPECT_EQ(run("list_accounts", {{"query", "  "}}).text.count(QLatin1Char('\n')), 3);
    EXPECT_EQ(run("list_accounts", {{"kind", "sso"}}).text, QStringLiteral("没有匹配的资产"));
    // The word is part of a stored secret. A match would tell that the secret contains it, even if
    // the answer did not print it.
    EXPECT_EQ(run("list_accounts", {{"query", "hunter2"}}).text, QStringLiteral("没有匹配的资产"));
    EXPECT_TRUE(run("list_accounts", {{"query", "github.com/login"}}).text.startsWith(QStringLiteral("#1 GitHub")));

    // No account has id 99, so the lookup falls back to the query.
    const auto detail = run("get_account", {{"id", JSON::number(99)}, {"query", "github"}});
    EXPECT_TRUE(detail.text.startsWith(QStringLiteral("#1 GitHub（开发者 · GitHub） 登录：octo")));
    EXPECT_TRUE(detail.text.contains(QStringLiteral("机密字段（已加密，你看不到内容，用户可在卡片上解锁后查看或复制）：密码")));
    EXPECT_FALSE(detail.text.contains(QStringLiteral("2FA")));
    ASSERT_TRUE(sink->card);
    EXPECT_EQ(sink->card->id, 1);
    // Both account 1 and account 2 have "git" in their titles; the one called GitHub is chosen.
    EXPECT_EQ(run("get_account", {{"query", "git"}}).text.left(9), QStringLiteral("#1 GitHub"));
    EXPECT_EQ(run("get_account", {{"query", "nothing"}}).text, QStringLiteral("没有找到这个账号"));
    EXPECT_EQ(run("account_relations", {{"query", "nothing"}}).text, QStringLiteral("还没有记录任何账号关系"));
    EXPECT_EQ(changes, 0);
}

TEST_F(AssetToolsTest, LinksUnlinksAndNamesWhatADeleteWillRemove)
{
    EXPECT_EQ(run("link_accounts", {{"from", "#1"}, {"to", "Outlook"}, {"type", "recoveryEmail"}}).text,
              QStringLiteral("已记录：GitHub —验证 / 找回邮箱→ Outlook 主邮箱"));
    // "1" and "#1" name the same account, and "#3" is the one found above by part of its title.
    // The second link is thus a duplicate and saves nothing.
    EXPECT_EQ(run("link_accounts", {{"from", "1"}, {"to", "#3"}, {"type", "recoveryEmail"}}).text,
              QStringLiteral("这个关系已经存在"));
    EXPECT_EQ(changes, 1);
    // The accounts are checked before the type: "x" is no valid type, yet here and in the next
    // call the answer is about the accounts.
    EXPECT_EQ(run("link_accounts", {{"from", "#9"}, {"to", "#3"}, {"type", "x"}}).text, QStringLiteral("没有找到账号：#9"));
    EXPECT_EQ(run("link_accounts", {{"from", "#3"}, {"to", "#3"}, {"type", "x"}}).text, QStringLiteral("不能关联到自己"));
    EXPECT_TRUE(run("link_accounts", {{"from", "#2"}, {"to", "#3"}}).failed);
    EXPECT_EQ(run("account_relations", {}).text, QStringLiteral("[关系#1] #1 GitHub —验证 / 找回邮箱→ #3 Outlook 主邮箱"));

    EXPECT_EQ(byName("unlink_accounts").describe({{"relation_id", JSON::number(1)}}),
              QStringLiteral("移除账号关系「[关系#1] #1 GitHub —验证 / 找回邮箱→ #3 Outlook 主邮箱」"));
    // There is no relation 7, and the tool still answers as if it had removed it. Relation 1 stays
    // for the delete below.
    EXPECT_EQ(run("unlink_accounts", {{"relation_id", JSON::number(7)}}).text, QStringLiteral("已移除关系 #7"));

    // The approval names the asset the run deletes, not the words of the query.
    EXPECT_EQ(byName("delete_account").describe({{"id", JSON::number(3)}, {"query", "GitHub"}}),
              QStringLiteral("删除账号「#3 Outlook 主邮箱」"));
    EXPECT_EQ(byName("delete_account").describe({}), QStringLiteral("删除账号「」"));
    EXPECT_EQ(run("delete_account", {{"id", JSON::number(3)}, {"query", "GitHub"}}).text, QStringLiteral("已删除 Outlook 主邮箱"));
    // Deleting account 3 took relation 1 with it, so no relation is left pointing at a missing
    // account.
    EXPECT_TRUE(store->all<AssetRelationRecord>().isEmpty());
}

TEST_F(AssetToolsTest, UpsertKeepsWhatIsNotGivenAndQuotaReadsFigures)
{
    // Two calls with one value each: the second must not clear the tags the first one set.
    ASSERT_FALSE(run("upsert_account", {{"id", JSON::number(1)}, {"tags", JSON::array({"dev"})}}).failed);
    ASSERT_FALSE(run("upsert_account", {{"id", JSON::number(1)}, {"favorite", JSON::boolean(true)}}).failed);
    Asset github = *repo.library().asset(1);
    EXPECT_EQ(github.title, QStringLiteral("GitHub"));
    EXPECT_EQ(github.serviceId, QStringLiteral("github"));
    EXPECT_EQ(github.tags, QStringList{"dev"});
    EXPECT_TRUE(github.favorite);
    EXPECT_EQ(run("upsert_account", {{"id", JSON::number(42)}}).text, QStringLiteral("没有这个资产"));
    EXPECT_EQ(run("upsert_account", {{"notes", "x"}}).text, QStringLiteral("新建时需要 title"));

    EXPECT_EQ(run("update_account_quota", {{"id", JSON::number(2)}, {"used", "1,200"}, {"limit", JSON::number(5000)}}).text,
              QStringLiteral("已更新 GitHub 工作 的订阅额度"));
    // Neither value is a finite number, as 1e400 is beyond the range of a double. The call
    // succeeds, and the earlier 1200 and 5000 stay.
    ASSERT_FALSE(run("update_account_quota", {{"id", JSON::number(2)}, {"used", "inf"}, {"limit", "1e400"}}).failed);
    auto quota = repo.library().asset(2)->quota;
    EXPECT_EQ(quota->used, 1200);
    EXPECT_EQ(quota->limit, 5000);
    EXPECT_EQ(quota->source, QStringLiteral("manual"));
    // The first has the wrong separators; the second has the right form but names a day that does
    // not exist.
    for (const char *bad : {"2025/01/05", "2025-02-30"}) {
        const auto out = run("update_account_quota", {{"id", JSON::number(2)}, {"reset_date", bad}});
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.text, QStringLiteral("日期格式应为 yyyy-MM-dd：") + QString::fromLatin1(bad));
    }
    EXPECT_TRUE(run("upsert_account", {{"title", QString(5000, QLatin1Char('a'))}}).failed);
}

TEST_F(AssetToolsTest, AFailedSaveIsSaidAndNothingChanges)
{
    // A record already holds the number the counter gives next, so the save fails.
    store->context().insert(std::make_shared<AssetRecord>(4, QStringLiteral("占位")));
    ASSERT_TRUE(store->save());
    changes.reset();
    const auto out = run("upsert_account", {{"title", "New"}});
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.text, QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
    EXPECT_EQ(changes, 0);
    // The three accounts of the set-up plus the placeholder: the refused record does not linger in
    // the store's context.
    EXPECT_EQ(store->all<AssetRecord>().size(), 4);
}
