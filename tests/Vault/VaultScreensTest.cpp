/*
 * Drives the password vault through its view models down to the stored records, and loads its QML
 * views offscreen. A capture guard that logs requests goes in before the screens are made, so the
 * tests can read what was asked of it. The vault tests follow one path: an action that needs an
 * open vault parks itself on a prompt, the unlock sheet opens or sets up the vault, and the parked
 * action then runs. The graph tests compare a model's positions with its static layout function.
 * Ids written as literals, such as 1, rely on the order in which that test stores its assets.
 */
#include "AppLanguage.h"
#include "AssetDraft.h"
#include "AssetGraphModel.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "CaptureExclusion.h"
#include "DataStore.h"
#include "Eventually.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "VaultScreens.h"
#include "VaultScreensFixture.h"

#include <QLineF>

#include <gtest/gtest.h>

namespace {

// Records what the screens ask of the capture guard.
class RecordingCaptureGuard : public CaptureExclusion
{
public:
    // The screens still call setExcluded although this says no, as the requests checked after a
    // reveal show.
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override { return {}; }
    // Logs each call instead of keeping the last state, so a test sees the order and any repeated
    // request.
    void setExcluded(bool excluded) override { requests << excluded; }
    QList<bool> requests;
};

class VaultScreensTest : public VaultScreensFixture
{
protected:
    // Shared with the screens: the test keeps its own reference and reads the requests made
    // through theirs.
    std::shared_ptr<RecordingCaptureGuard> guard = std::make_shared<RecordingCaptureGuard>();

    void SetUp() override
    {
        // The guard has to be in place before makeScreens, because the services are moved away
        // there.
        VaultDeps services;
        services.captureExclusion = guard;
        makeScreens(std::move(services));
    }

    // Unlocks (or sets up) through the sheet the prompt raised, as the user would.
    void answerPrompt(VaultPrompt *prompt, const QString &password, bool setup = false)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // statement.
        ASSERT_TRUE(prompt->isPending());
        VaultUnlockModel *sheet = screens->unlockSheet(prompt, nullptr);
        // The sheet decides by itself whether it sets up or unlocks, so the caller states which
        // one it expects.
        EXPECT_EQ(sheet->setupMode(), setup);
        // Both fields get the same text, which satisfies the match check of set-up and lets one
        // helper serve both modes.
        sheet->setProperty("password", password);
        sheet->setProperty("confirm", password);
        sheet->submit();
        // The waiting text is set within submit() itself, so it must be read before the wait below
        // lets the work finish.
        EXPECT_EQ(sheet->buttonText(), QStringLiteral("请稍候…"));
        // Going idle does not mean success: a wrong password ends the work too. The next line
        // tells them apart by the prompt, which stays pending unless the vault was opened, and
        // prints the sheet's error.
        ASSERT_EVENTUALLY(!sheet->busy(), 20000);
        EXPECT_FALSE(prompt->isPending()) << sheet->error().toStdString();
    }
};

} // namespace

TEST_F(VaultScreensTest, UnlockSheetChecksThePasswordsItIsGiven)
{
    VaultPrompt prompt;
    // An empty action is enough to make the prompt pending, which the sheet needs later when it is
    // answered.
    prompt.park([] {});
    VaultUnlockModel *sheet = screens->unlockSheet(&prompt, nullptr);
    EXPECT_TRUE(sheet->setupMode());
    EXPECT_EQ(sheet->title(), QStringLiteral("设置主密码"));
    // Each row is password, confirmation and expected error. The last row breaks both rules, being
    // seven characters in 14 UTF-16 units with an empty confirmation, and expects the length
    // message: length is checked before the match.
    const std::tuple<QString, QString, QString> cases[] = {
        {QStringLiteral("1234567"), QStringLiteral("1234567"), QStringLiteral("主密码至少 8 位")},
        {QStringLiteral("12345678"), QStringLiteral("12345679"), QStringLiteral("两次输入不一致")},
        // Seven user-perceived characters though more UTF-16 units: still too short.
        {QStringLiteral("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), QString(), QStringLiteral("主密码至少 8 位")},
    };
    for (const auto &[password, confirm, error] : cases) {
        sheet->setProperty("password", password);
        sheet->setProperty("confirm", confirm);
        sheet->submit();
        EXPECT_EQ(sheet->error(), error);
        // A refused input starts no background work, so there is nothing to wait for between the
        // rows.
        EXPECT_FALSE(sheet->busy());
    }
    // None of the three refusals may leave a vault record behind.
    EXPECT_TRUE(assets.vaultRecords().isEmpty());
    // Eight characters, exactly the minimum. The prompt is still pending after the refusals, so it
    // can be answered now.
    answerPrompt(&prompt, QStringLiteral("八个汉字的主密码"), true);
    EXPECT_TRUE(vault.isUnlocked());
    EXPECT_EQ(assets.vaultRecords().size(), 1);
}

// Set-up, a sealed save, lock, reveal through the unlock sheet, a password change and an unlock.
TEST_F(VaultScreensTest, AUserSealsRevealsAndChangesTheMasterPassword)
{
    // Id 0 opens the editor on a new asset. Fields are addressed by row: 0 takes the account name,
    // 1 the password.
    AssetEditorModel *editor = screens->editor(0, nullptr);
    editor->setProperty("title", QStringLiteral("GitHub"));
    editor->setFieldValue(0, QStringLiteral("octo"));
    editor->setFieldValue(1, QStringLiteral("Hunter2-Secret!"));
    int closed = 0;
    QObject::connect(editor, &AssetEditorModel::closed, [&] { ++closed; });
    editor->save();
    // No vault yet: the save waits behind the set-up sheet.
    answerPrompt(editor->prompt(), QStringLiteral("correct horse"), true);
    // Exactly one close shows that the parked save ran once, as part of answering the prompt.
    ASSERT_EQ(closed, 1);
    // The template's fields, the empty 2FA row kept under its label.
    const auto stored = assets.fields(1);
    ASSERT_EQ(stored.size(), 3);
    // Looks through the values of all rows, not just the password row, so plain text that landed
    // in the wrong field is caught as well.
    for (const auto &record : stored)
        EXPECT_FALSE(record->value().contains(QStringLiteral("Hunter2"))) << record->value().toStdString();
    // The password row holds its sealed form, which starts with this prefix, and its meta carries
    // a fingerprint.
    EXPECT_TRUE(stored[1]->value().startsWith(QStringLiteral("pp1:")));
    EXPECT_TRUE(AssetFieldMeta::fromJSON(stored[1]->meta()).fingerprint);

    AssetDetailModel *detail = screens->detail(1, nullptr);
    SecretFieldList *fields = detail->fields();
    // The empty 2FA row is not listed.
    ASSERT_EQ(fields->rowCount(), 2);
    EXPECT_TRUE(fields->hasSecret());
    // Set-up left the vault open, so the reveal happens at once, without a prompt.
    fields->reveal(1);
    EXPECT_EQ(fields->data(fields->index(1), SecretFieldList::RevealedRole).toString(), QStringLiteral("Hunter2-Secret!"));
    // One reveal makes one request, to exclude the window.
    EXPECT_EQ(guard->requests, QList<bool>{true});
    // Locking hides what was on screen.
    AssetSettingsModel *settings = screens->settings(nullptr);
    settings->lockNow();
    EXPECT_EQ(fields->revealing(), 0);
    // Locking adds the matching release, so the requests come in pairs: true on reveal, false on
    // hiding.
    EXPECT_EQ(guard->requests, (QList<bool>{true, false}));
    EXPECT_TRUE(toasts.shown.contains(QStringLiteral("已锁定")));

    // The vault is locked now, so the copy parks itself; the text reaches the clipboard list only
    // after the prompt is answered.
    fields->copy(1);
    answerPrompt(detail->prompt(), QStringLiteral("correct horse"));
    EXPECT_EQ(copied, QStringList{QStringLiteral("Hunter2-Secret!")});

    settings->setProperty("newPassword", QStringLiteral("battery staple"));
    settings->setProperty("confirm", QStringLiteral("battery staple"));
    // Answering the copy's prompt opened the vault. Locking it again makes changePassword ask for
    // the current password, while the new one already typed into the model survives the lock.
    vault.lock();
    settings->changePassword();
    answerPrompt(settings->prompt(), QStringLiteral("correct horse"));
    // answerPrompt waits for the sheet alone. The password change it releases runs on afterwards
    // with its own busy flag, so it needs a second wait.
    ASSERT_EVENTUALLY(!settings->busy(), 20000);
    EXPECT_TRUE(toasts.shown.contains(QStringLiteral("主密码已修改")));

    // Locked once more so that the new password is put to use: the secret sealed before the change
    // must still be revealed after it.
    vault.lock();
    fields->reveal(1);
    answerPrompt(detail->prompt(), QStringLiteral("battery staple"));
    EXPECT_EQ(fields->revealing(), 1);
}

TEST_F(VaultScreensTest, ASaveLeftLockedWritesNothingAndKeepsWhatWasTyped)
{
    // Creates the vault first through a throwaway prompt; without it the later save would meet the
    // set-up sheet, not an unlock.
    VaultPrompt setup;
    setup.park([] {});
    answerPrompt(&setup, QStringLiteral("correct horse"), true);
    AssetEditorModel *editor = screens->editor(0, nullptr);
    editor->setProperty("title", QStringLiteral("X"));
    editor->setFieldValue(1, QStringLiteral("typed secret"));
    // The secret is typed while the vault is open and the lock comes before the save, so the save
    // has to park.
    vault.lock();
    editor->save();
    ASSERT_TRUE(editor->prompt()->isPending());
    // Dismissing drops the parked save. No asset may be stored, and the draft must still hold the
    // plain text so the user can try again.
    editor->prompt()->dismiss();
    EXPECT_TRUE(store->all<AssetRecord>().isEmpty());
    EXPECT_EQ(editor->draftFields().at(1).plain, QStringLiteral("typed secret"));
}

// The vault locks again between the unlock and the parked save: sealing fails inside the
// commit, so nothing reaches the store, the editor stays open and keeps the typed password.
TEST_F(VaultScreensTest, ASealFailureInsideTheCommitTouchesNothing)
{
    VaultPrompt setup;
    setup.park([] {});
    answerPrompt(&setup, QStringLiteral("correct horse"), true);
    AssetEditorModel *editor = screens->editor(0, nullptr);
    int closed = 0;
    QObject::connect(editor, &AssetEditorModel::closed, [&] { ++closed; });
    editor->setProperty("title", QStringLiteral("GitHub"));
    editor->setFieldValue(0, QStringLiteral("octo"));
    editor->setFieldValue(1, QStringLiteral("typed secret"));
    vault.lock();
    editor->save();
    ASSERT_TRUE(editor->prompt()->isPending());
    // Runs the parked save directly, without unlocking, so it enters its commit while the vault is
    // closed.
    editor->prompt()->resume();
    // The failure shows the wrong-password message, the same text for a vault that is merely
    // locked.
    EXPECT_EQ(editor->error(), QStringLiteral("主密码错误"));
    EXPECT_EQ(closed, 0);
    // Saving here gives anything the failed commit left in the store its chance to be written, so
    // the empty results below cover leftovers too.
    store->save();
    EXPECT_TRUE(store->all<AssetRecord>().isEmpty());
    // Id 1 is what the first asset would have got; fields stored without their asset would show up
    // here.
    EXPECT_TRUE(assets.fields(1).isEmpty());
    EXPECT_EQ(editor->draftFields().at(1).plain, QStringLiteral("typed secret"));
}

TEST_F(VaultScreensTest, ADraftFromTheChatFillsANewAsset)
{
    const QString text = QStringLiteral("我的github账号me@x.com 密码是xk29dkq1a 记一下");
    const auto hits = SecretScrubber::scan(text);
    ASSERT_EQ(hits.size(), 1);
    // The draft must be set before the editor is made: opening an editor on a new asset takes it,
    // after which no draft is waiting.
    draft.set(AssetDraft::fromMessage(text, hits.first()));
    AssetEditorModel *editor = screens->editor(0, nullptr);
    EXPECT_FALSE(draft.isWaiting());
    // The service is found although Chinese characters touch its name on both sides; title and
    // service id both come from that one match.
    EXPECT_EQ(editor->property("title").toString(), QStringLiteral("GitHub"));
    EXPECT_EQ(editor->serviceId(), QStringLiteral("github"));
    // Chinese characters are word characters: the address runs on from them.
    EXPECT_EQ(editor->draftFields().at(0).plain, QStringLiteral("我的github账号me@x.com"));
    EXPECT_EQ(editor->draftFields().at(1).plain, QStringLiteral("xk29dkq1a"));

    // Letters of the secret never name a service, and a service name needs whole words.
    const QString tricky = QStringLiteral("laws 密码是xawsx123");
    EXPECT_FALSE(AssetDraft::fromMessage(tricky, SecretScrubber::scan(tricky).first()).serviceId);
}

TEST_F(VaultScreensTest, LibraryFiltersAndOrders)
{
    for (const auto &[title, favorite] : {std::pair{"beta", true}, {"Alpha", true}, {"aardvark", false}})
        assets.upsert(nullptr, QString::fromLatin1(title), AssetKind::other, std::nullopt, {}, favorite, std::nullopt, {});
    AssetLibraryModel *library = screens->library(nullptr);
    auto titles = [&] {
        QStringList out;
        for (int row = 0; row < library->rowCount(); ++row)
            out << library->index(row).data(AssetLibraryModel::StoredTitleRole).toString();
        return out;
    };
    // Favourites come first, then names without regard to case. "aardvark" would lead by name but
    // is no favourite, so it ends last.
    EXPECT_EQ(titles(), (QStringList{"Alpha", "beta", "aardvark"}));
    // An ideographic space, a tab and a plain space: a query of nothing but blanks filters nothing
    // out.
    library->setQuery(QStringLiteral("\u3000\t "));
    EXPECT_EQ(titles().size(), 3);
    // The query is trimmed and matched without regard to case, so this finds "Alpha" alone.
    library->setQuery(QStringLiteral("  ALP "));
    EXPECT_EQ(titles(), QStringList{"Alpha"});
    // Cleared first, so that the favourites filter is tested on its own: two of the three assets
    // pass.
    library->setQuery(QString());
    library->setFavoritesOnly(true);
    EXPECT_EQ(titles().size(), 2);
    // The open model follows the repository: the new favourite appears without a reload and passes
    // the active filter.
    assets.upsert(nullptr, QStringLiteral("new"), AssetKind::other, std::nullopt, {}, true, std::nullopt, {});
    EXPECT_EQ(titles().size(), 3);
    EXPECT_TRUE(SecretFieldList::isOpenable(QStringLiteral("https://a.example")));
    // The scheme is compared whole: "httpx" begins with "http" and is still refused.
    EXPECT_FALSE(SecretFieldList::isOpenable(QStringLiteral("httpx://a.example")));
    EXPECT_FALSE(SecretFieldList::isOpenable(QStringLiteral("mailto:a@b.c")));
}

// The screen about to open has its library read begun before it is made; a save in between
// makes the screen read again rather than show the library without it.
TEST_F(VaultScreensTest, ALibraryReadBegunBeforeItsScreenShowsWhatWasSavedSince)
{
    const auto add = [&](const char *title) {
        assets.upsert(nullptr, QString::fromLatin1(title), AssetKind::other, std::nullopt, {}, false, std::nullopt, {});
    };
    add("first");
    screens->prepareLibrary();
    std::unique_ptr<AssetLibraryModel> prepared(screens->library(nullptr));
    // Checked with no event processing since prepareLibrary(), so the screen must have taken over
    // the read already begun.
    EXPECT_TRUE(prepared->loaded());
    EXPECT_EQ(prepared->total(), 1);

    // This read starts before the second save and is out of date by the time the screen is made.
    // The screen must wait for a new one and count 2, not 1.
    screens->prepareLibrary();
    add("second");
    std::unique_ptr<AssetLibraryModel> afterSave(screens->library(nullptr));
    ASSERT_TRUE(QTest::qWaitFor([&] { return afterSave->loaded(); }, 2000));
    EXPECT_EQ(afterSave->total(), 2);
    // The model made earlier is still alive and has to pick up the save as well.
    EXPECT_EQ(prepared->total(), 2);
}

TEST_F(VaultScreensTest, QuotaSheetReadsFiguresStrictlyAndReportsTheSave)
{
    const qint64 id = *assets.upsert(nullptr, QStringLiteral("Claude"), AssetKind::ai, std::nullopt, {}, std::nullopt, std::nullopt, {});
    AssetDetailModel *detail = screens->detail(id, nullptr);
    EXPECT_FALSE(detail->quotaForm().value(QStringLiteral("hasQuota")).toBool());
    // Unusable entries are dropped one by one without failing the save. 1e400 is beyond the range
    // of a double and leaves the limit unset, and February has no 30th, so the reset is unset; the
    // plan and the renewal date are trimmed and kept.
    QVariantMap form{{"plan", " Max "}, {"used", "29"}, {"limit", "1e400"}, {"reset", "2025-02-30"}, {"renew", " 2025-03-01 "}};
    ASSERT_TRUE(detail->saveQuota(form));
    const AssetQuota quota = *assets.library().asset(id)->quota;
    EXPECT_EQ(quota.plan, QStringLiteral("Max"));
    EXPECT_EQ(quota.used, 29);
    EXPECT_FALSE(quota.limit);
    EXPECT_FALSE(quota.resetAt);
    EXPECT_TRUE(quota.renewAt);
    EXPECT_EQ(quota.source, QStringLiteral("manual"));
    // The parser itself does not trim: a blank before or after the digits is refused, as are a
    // decimal comma, non-finite words and empty text.
    for (const char *bad : {"inf", "nan", " 3", "3 ", "1,5", ""})
        EXPECT_FALSE(AssetDetailModel::quotaNumber(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(AssetDetailModel::quotaNumberText(12), QStringLiteral("12"));
    // Negative zero must lose its sign, or the screen would show "-0".
    EXPECT_EQ(AssetDetailModel::quotaNumberText(-0.0), QStringLiteral("0"));
    EXPECT_EQ(AssetDetailModel::quotaNumberText(12.5), QStringLiteral("12.5"));
    // A whole number too, but far beyond 64-bit integers, so it appears in exponent form and not
    // as a run of digits.
    EXPECT_EQ(AssetDetailModel::quotaNumberText(1e300), QStringLiteral("1e+300"));

    const qint64 other = *assets.upsert(nullptr, QStringLiteral("Mail"), AssetKind::email, std::nullopt, {}, std::nullopt, std::nullopt, {});
    EXPECT_TRUE(detail->addRelation(other, 0, QString()));
    // Repeating the relation still returns true. The toast tells the user, and the count of
    // relations stays at 1.
    EXPECT_TRUE(detail->addRelation(other, 0, QString()));
    EXPECT_TRUE(toasts.shown.contains(QStringLiteral("该关系已存在")));
    EXPECT_EQ(assets.library().relations.size(), 1);
    EXPECT_EQ(detail->relationGroups().size(), 1);
}

// A large graph is laid out on a worker: the screen opens at once with every node on the
// starting circle, and the finished layout replaces it, the same as laid out directly.
TEST_F(VaultScreensTest, ALargeGraphIsLaidOutOffTheWindowThread)
{
    QList<qint64> ids;
    // The <= makes one node more than syncLayoutNodes, just enough to send the layout to the
    // worker.
    for (int i = 0; i <= AssetGraphModel::syncLayoutNodes; ++i)
        ids << *assets.upsert(nullptr, QStringLiteral("A%1").arg(i), AssetKind::other, std::nullopt, {}, std::nullopt,
                              std::nullopt, {});
    QList<std::pair<qint64, qint64>> pairs;
    // Node i links to node i / 2, so 1 goes to 0, and 2 and 3 go to 1. This forms one connected
    // tree, and since unrelated assets are not drawn, it also gets every asset into the graph.
    for (int i = 1; i < ids.size(); ++i) {
        ASSERT_EQ(assets.addRelation(ids.at(i), ids.at(i / 2), AssetRelationType::loginEmail, {}),
                  AssetRepository::Added::added);
        pairs.append({ids.at(i), ids.at(i / 2)});
    }
    AssetGraphModel *graph = screens->graph(nullptr);
    EXPECT_EQ(graph->nodes().size(), ids.size());
    // Read before anything processes events, while the starting circle is still in place; after
    // the wait below it would be gone.
    const QPointF first = graph->positions().value(ids.first());
    EXPECT_NEAR(first.x(), 0.85, 1e-9);
    EXPECT_NEAR(first.y(), 0.5, 1e-9);
    // The comparison below is exact, which works because equal ids and pairs in equal order give
    // equal positions on either thread.
    const auto expected = AssetGraphModel::layout(ids, pairs);
    ASSERT_EVENTUALLY(graph->positions() == expected, 20000);
}

TEST(AssetGraphLayout, PlacesNodesWithinTheAreaTheSameWayEachTime)
{
    using Pairs = QList<std::pair<qint64, qint64>>;
    EXPECT_TRUE(AssetGraphModel::layout({}, {}).isEmpty());
    EXPECT_EQ(AssetGraphModel::layout({7}, {}).value(7), QPointF(0.5, 0.45));
    // Ids are sorted as text, not as numbers: "12" comes before "3" and "7". The second argument
    // follows the bar.
    EXPECT_EQ(AssetGraphModel::layoutKey({3, 12, 7}, 4), QStringLiteral("12,3,7|4"));
    EXPECT_EQ(AssetGraphModel::layoutKey({}, 0), QStringLiteral("|0"));

    // A chain 1→2→3 and a loose pair 4, 5: linked nodes end closer than unlinked ones.
    const QList<qint64> ids = {1, 2, 3, 4, 5};
    // The last two pairs are odd on purpose: 9 is not among the ids and 3 links to itself. Neither
    // may add a node, so five positions come back.
    const Pairs pairs = {{1, 2}, {2, 3}, {4, 5}, {9, 1}, {3, 3}};
    const auto placed = AssetGraphModel::layout(ids, pairs);
    ASSERT_EQ(placed.size(), 5);
    EXPECT_EQ(placed, AssetGraphModel::layout(ids, pairs));
    // The bounds are fractions of the drawing area, and not symmetric: y ends at 0.8 while x may
    // reach 0.88.
    for (const QPointF &p : placed) {
        EXPECT_GE(p.x(), 0.12);
        EXPECT_LE(p.x(), 0.88);
        EXPECT_GE(p.y(), 0.08);
        EXPECT_LE(p.y(), 0.8);
    }
    const auto distance = [&](qint64 a, qint64 b) { return QLineF(placed.value(a), placed.value(b)).length(); };
    EXPECT_LT(distance(1, 2), distance(1, 4));
    EXPECT_LT(distance(4, 5), distance(4, 2));
}

TEST_F(VaultScreensTest, GraphFocusesDragsAndKeepsItsLayout)
{
    const auto mail = *assets.upsert(nullptr, QStringLiteral("Mail"), AssetKind::email, std::nullopt, {}, std::nullopt, std::nullopt, {});
    const auto git = *assets.upsert(nullptr, QStringLiteral("Git"), AssetKind::developer, std::nullopt, {}, std::nullopt, std::nullopt, {});
    const auto ci = *assets.upsert(nullptr, QStringLiteral("CI"), AssetKind::developer, std::nullopt, {}, std::nullopt, std::nullopt, {});
    assets.upsert(nullptr, QStringLiteral("Alone"), AssetKind::other, std::nullopt, {}, std::nullopt, std::nullopt, {});
    // A relation runs from the dependent asset to the one it relies on: Git relies on Mail, and CI
    // on Git.
    ASSERT_EQ(assets.addRelation(git, mail, AssetRelationType::recoveryEmail, {}), AssetRepository::Added::added);
    ASSERT_EQ(assets.addRelation(ci, git, AssetRelationType::signInWith, {}), AssetRepository::Added::added);
    AssetGraphModel *graph = screens->graph(nullptr);
    ASSERT_EQ(graph->nodes().size(), 3); // the asset without relations is not drawn
    EXPECT_EQ(graph->edges().size(), 2);

    graph->toggleFocus(git);
    // The impact set holds the focused node itself, the dependency set does not. The card leaves
    // the node out, so a set of two reads as 1 affected.
    EXPECT_EQ(graph->impactSet(), (QSet<qint64>{git, ci}));
    EXPECT_EQ(graph->dependencySet(), QSet<qint64>{mail});
    EXPECT_EQ(graph->focusCard().value("counts").toString(), QStringLiteral("依赖 1 个 · 失守影响 1 个"));
    int bright = 0;
    for (const QVariant &node : graph->nodes())
        bright += node.toMap().value("bright").toBool();
    EXPECT_EQ(bright, 3);
    graph->toggleFocus(ci);
    // Focusing another node moves the focus. CI reaches Mail through Git, yet the card counts 1:
    // only direct dependencies are counted.
    EXPECT_EQ(graph->focusCard().value("counts").toString(), QStringLiteral("依赖 1 个 · 失守影响 0 个"));
    // Toggling the node that already has the focus clears it.
    graph->toggleFocus(ci);
    EXPECT_FALSE(graph->hasFocus());

    // A dragged node stays where it was put, clamped, until the relations change.
    graph->moveNode(mail, 5000, -40, 1000, 480);
    EXPECT_EQ(graph->positions().value(mail), QPointF(0.94, 0.05));
    graph->reload();
    EXPECT_EQ(graph->positions().value(mail), QPointF(0.94, 0.05));
    // No node is added here, only an edge, and that alone must make the next reload compute a
    // fresh layout and give up the dragged position.
    ASSERT_EQ(assets.addRelation(ci, mail, AssetRelationType::loginEmail, {}), AssetRepository::Added::added);
    graph->reload();
    EXPECT_NE(graph->positions().value(mail), QPointF(0.94, 0.05));
}

TEST_F(VaultScreensTest, EveryViewLoadsWithoutWarnings)
{
    // The views below name assets by literal id, so the order matters: this one is 1, the mailbox
    // 2 and the AI account 3. Id 9 is never stored and stands for a missing asset.
    assets.upsert(nullptr, QStringLiteral("GitHub"), AssetKind::developer, QStringLiteral("github"), QStringLiteral("note"),
                  true, QStringList{"dev"}, {{QString(), AssetFieldType::url, QStringLiteral("https://github.com")}});
    const auto mailbox = assets.upsert(nullptr, QStringLiteral("Mail"), AssetKind::email, std::nullopt, {}, std::nullopt, std::nullopt, {});
    assets.addRelation(1, *mailbox, AssetRelationType::recoveryEmail, {});
    // Together with the line before, this makes a cycle, so the detail and graph views meet
    // relations in both directions.
    assets.addRelation(*mailbox, 1, AssetRelationType::payment, {});
    AssetQuota quota;
    quota.plan = QStringLiteral("Pro");
    quota.used = 8;
    quota.limit = 10;
    quota.resetAt = 1735689600000;
    assets.setQuota(*mailbox, quota);
    assets.upsert(nullptr, QStringLiteral("Claude"), AssetKind::ai, QStringLiteral("claude"), {}, std::nullopt, std::nullopt, {});
    VaultPrompt prompt;
    // Each body is pasted into the scene's root item and names its view "view", the name looked up
    // later. The change sheet needs its Timer because the flag that opens it is set only once the
    // screen exists.
    const QList<QPair<QString, QByteArray>> views = {
        {QStringLiteral("library"), "AssetLibraryScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens }"},
        {QStringLiteral("detail"), "AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 1 }"},
        {QStringLiteral("mailbox detail"), "AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 2 }"},
        {QStringLiteral("ai detail"), "AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 3 }"},
        {QStringLiteral("change sheet"), "AssetSettingsScreen { id: view; objectName: \"view\"; anchors.fill: parent; screens: parent.screens }\n"
                                           "Timer { interval: 1; running: true; onTriggered: view.model.changing = true }"},
        {QStringLiteral("missing detail"), "AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 9 }"},
        {QStringLiteral("new editor"), "AssetEditorScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 0 }"},
        {QStringLiteral("editor"), "AssetEditorScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens; assetId: 1 }"},
        {QStringLiteral("settings"), "AssetSettingsScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens }"},
        {QStringLiteral("graph"), "AssetGraphScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens }"},
        {QStringLiteral("security"), "SecurityCheckScreen { objectName: \"view\"; anchors.fill: parent; screens: parent.screens }"},
        {QStringLiteral("unlock"), "VaultUnlockSheet { objectName: \"view\"; width: 460; model: parent.screens.unlockSheet(parent.prompt, parent) }"},
        // Shown, since the prompt holds an action: the sheet carries the unlock sheet.
        {QStringLiteral("prompt"), "VaultPromptSheet { screens: scene.screens; prompt: scene.prompt }"},
        {QStringLiteral("generator"), "PasswordGeneratorSheet { objectName: \"view\"; width: 420; editor: parent.screens.editor(0, parent) }"},
        {QStringLiteral("account card"), "AccountCardSection { objectName: \"view\"; width: 400; screens: scene.screens; cardId: 1 }"},
        {QStringLiteral("relation sheet"), "RelationSheet { objectName: \"view\"; width: 460; model: scene.screens.detail(1, scene) }"},
        {QStringLiteral("quota sheet"), "QuotaSheet { objectName: \"view\"; width: 460; model: scene.screens.detail(1, scene) }"},
        {QStringLiteral("strength"), "StrengthLine { objectName: \"view\"; width: 300; bits: 50; empty: false }"},
        {QStringLiteral("warning"), "WarningBlock { objectName: \"view\"; width: 400; title: \"t\"; assets: [{assetId: 1, title: \"GitHub\"}] }"},
    };
    for (const auto &[name, body] : views) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"))).toStdString());
            // Declared outside the block that holds the scene, so warnings raised while the scene
            // is torn down are collected too.
            WarningCollector warnings;
            if (name == QLatin1String("prompt"))
                prompt.park([] {});
            {
                OffscreenScene s("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Vault\nItem {\nid: scene\n"
                                 "required property var screens\nrequired property var prompt\n"
                                 "Component.onCompleted: Theme.dark = " + QByteArray(dark ? "true" : "false") + "\n" + body + "\n}\n",
                                 QUrl(QStringLiteral("qrc:/vault-test/Scene.qml")),
                                 {{QStringLiteral("screens"), QVariant::fromValue<QObject *>(screens.get())},
                                  {QStringLiteral("prompt"), QVariant::fromValue<QObject *>(&prompt)}},
                                 QSize(700, 1400));
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                // Gives bindings and the change sheet's 1 ms Timer time to run before the view is
                // looked up.
                s.settle(40);
                const QString expected = name == QLatin1String("prompt") ? QStringLiteral("vault-unlock-sheet") : QStringLiteral("view");
                // A view that is not found as an item is looked for as a plain object as well. The
                // prompt case expects the nested unlock sheet, which proves that the prompt sheet
                // really opened.
                ASSERT_TRUE(s.find(expected) || s.findObject(expected)) << name.toStdString();
                // An account without a stored secret offers to enter its password on this computer.
                if (name == QLatin1String("account card")) {
                    // Asset 1 has only a URL field, so its card must offer this entry. The ASSERT
                    // guards the pointer used on the next line.
                    ASSERT_TRUE(s.find(QStringLiteral("account-fill-password")));
                    EXPECT_TRUE(s.find(QStringLiteral("account-fill-password"))->isVisible());
                }
            }
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A tile draws its service's shipped mark (black brands in the ink colour) and otherwise the
// first character of its name as one sees it, emoji sequences whole.
TEST(AssetTileTest, DrawsTheServicesMarkOrTheWholeFirstCharacter)
{
    // Leading blanks are skipped and Latin letters are upper-cased. The family emoji is several
    // code points held together by joiners and the flag is a pair of them; cutting either after
    // the first would draw a different sign. Blank text gives an empty letter.
    struct Case
    {
        QString text, service;
        bool mark;
        QString letter;
    } cases[] = {
        {QStringLiteral("  alice"), QString(), false, QStringLiteral("A")},
        {QStringLiteral("👩‍👩‍👧 家"), QString(), false, QStringLiteral("👩‍👩‍👧")},
        {QStringLiteral("🇨🇳 护照"), QString(), false, QStringLiteral("🇨🇳")},
        {QStringLiteral(" \t "), QString(), false, QString()},
        {QStringLiteral("GitHub"), QStringLiteral("github"), true, QString()},
        {QStringLiteral("Google"), QStringLiteral("google"), true, QString()},
        // No mark shipped for it, and no file for an id outside the catalogue.
        {QStringLiteral("Outlook"), QStringLiteral("outlook"), false, QStringLiteral("O")},
        {QStringLiteral("x"), QStringLiteral("../marks/svc-x"), false, QStringLiteral("X")},
    };
    // One collector spans all the cases and is checked after the loop.
    WarningCollector warnings;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " / " + c.service.toStdString());
        // The root exposes the theme's ink colour as a property, so the expected colour can be
        // read from the scene and need not be repeated here.
        OffscreenScene s("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Vault\nItem {\n"
                         "required property string name\nrequired property string service\n"
                         "readonly property color ink: Theme.ink\n"
                         "AssetTile { objectName: \"tile\"; text: parent.name; service: parent.service; tint: \"#4285F4\"; size: 36 }\n}\n",
                         QUrl(QStringLiteral("qrc:/vault-test/Tile.qml")), {{"name", c.text}, {"service", c.service}},
                         QSize(100, 100));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *mark = s.find(QStringLiteral("asset-tile-mark"));
        QQuickItem *letter = s.find(QStringLiteral("asset-tile-letter"));
        // Both items exist whichever one is shown; only their visibility changes, and exactly one
        // is visible.
        ASSERT_TRUE(mark && letter);
        EXPECT_EQ(mark->isVisible(), c.mark);
        EXPECT_EQ(letter->isVisible(), !c.mark);
        if (c.mark) {
            // The mark takes 0.58 of the tile: 36 × 0.58 = 20.88.
            EXPECT_NEAR(mark->width(), 20.88, 0.01);
            // The GitHub mark ignores the tint passed in and uses the ink colour, while Google's
            // takes the tint.
            const QColor expected = c.service == QLatin1String("github") ? s.root->property("ink").value<QColor>()
                                                                          : QColor(QStringLiteral("#4285F4"));
            EXPECT_EQ(mark->property("color").value<QColor>(), expected);
        } else {
            EXPECT_EQ(letter->property("text").toString(), c.letter);
        }
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(QLatin1Char('\n')).toStdString();
}
