#include "AppLanguage.h"
#include "AssetDraft.h"
#include "AssetDetailModel.h"
#include "AssetEditorModel.h"
#include "AssetLibraryModel.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetService.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "Route.h"
#include "TestEnvironment.h"
#include "VaultScreens.h"
#include "VaultScreensFixture.h"

#include <QSignalSpy>
#include <QQuickItem>
#include <QTest>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace {

class VaultScreenFaultsTest : public VaultScreensFixture
{
protected:
    qint64 add(const QString &title, AssetKind kind, QList<AssetRepository::PlainField> fields = {},
               std::optional<QString> service = std::nullopt, const QString &notes = {})
    {
        return *assets.upsert(nullptr, title, kind, service, notes, std::nullopt, std::nullopt, fields);
    }

    // A view of the vault offscreen, made like the application makes it.
    std::unique_ptr<OffscreenScene> scene(const QByteArray &body, QObject *navigator)
    {
        auto s = std::make_unique<OffscreenScene>(
            "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Vault\nItem {\nid: scene\n"
            "required property var screens\nrequired property var navigator\n" + body + "\n}\n",
            QUrl(QStringLiteral("qrc:/vault-test/Faults.qml")),
            QVariantMap{{QStringLiteral("screens"), QVariant::fromValue<QObject *>(screens.get())},
                        {QStringLiteral("navigator"), QVariant::fromValue(navigator)}},
            QSize(700, 1600));
        EXPECT_TRUE(s->errors.isEmpty()) << s->errors.toStdString();
        s->settle(40);
        return s;
    }

    static void click(OffscreenScene &s, const QString &name)
    {
        QQuickItem *item = s.find(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ASSERT_TRUE(item->isVisible()) << name.toStdString();
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, centre.toPoint());
        s.settle(40);
    }
};

// The main window's navigator, recording where the screens went.
struct RecordingNavigator : Navigator
{
    QStringList went;
    RecordingNavigator() : Navigator(NavigatorDeps{})
    {
        connect(this, &Navigator::goRequested, [this](const Route &route) {
            went << Route::caseName(route.kind) + QLatin1Char(':') + QString::number(route.number);
        });
        connect(this, &Navigator::backRequested, [this] { went << QStringLiteral("back"); });
    }
};

} // namespace

// Notes may hold what a search over the shoulder should not find; the login and tags are searched.
TEST_F(VaultScreenFaultsTest, TheLibrarySearchLeavesNotesAlone)
{
    add(QStringLiteral("Bank"), AssetKind::finance, {}, std::nullopt, QStringLiteral("pin 4711 under the desk"));
    add(QStringLiteral("Hub"), AssetKind::developer, {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("deskfan")}});
    AssetLibraryModel *library = screens->library(nullptr);
    library->setQuery(QStringLiteral("desk"));
    ASSERT_EQ(library->rowCount(), 1);
    EXPECT_EQ(library->index(0).data(AssetLibraryModel::StoredTitleRole), QStringLiteral("Hub"));
    library->setQuery(QStringLiteral("4711"));
    EXPECT_EQ(library->rowCount(), 0);
}

// Mailboxes first for the mail-like relations, then titles in code-point order, never more than 30,
// matched on the title or the login only.
TEST_F(VaultScreenFaultsTest, RelationCandidatesPutMailboxesFirstAndStopAtThirty)
{
    const qint64 source = add(QStringLiteral("Source"), AssetKind::other);
    add(QStringLiteral("Zeta"), AssetKind::email);
    add(QStringLiteral("Alpha"), AssetKind::social);
    add(QStringLiteral("beta"), AssetKind::other, {{QStringLiteral("邮箱"), AssetFieldType::email, QStringLiteral("someone@gmail.com")}});
    assets.upsert(nullptr, QStringLiteral("Tagged"), AssetKind::other, std::nullopt, {}, std::nullopt, QStringList{"gmail"}, {});
    const auto titles = [&](const QString &query, AssetRelationType type) {
        QStringList out;
        for (const Asset &a : AssetDetailModel::candidates(assets.library().assets, source, query, type))
            out << a.title;
        return out;
    };
    EXPECT_EQ(titles({}, AssetRelationType::loginEmail), (QStringList{"Zeta", "Alpha", "Tagged", "beta"}));
    EXPECT_EQ(titles({}, AssetRelationType::payment), (QStringList{"Alpha", "Tagged", "Zeta", "beta"}));
    // The login is searched, the tags are not; any case.
    EXPECT_EQ(titles(QStringLiteral("GMAIL"), AssetRelationType::payment), QStringList{"beta"});
    for (int i = 0; i < 45; ++i)
        add(QStringLiteral("n%1").arg(i, 2, 10, QLatin1Char('0')), AssetKind::other);
    EXPECT_EQ(titles({}, AssetRelationType::payment).size(), 30);
    EXPECT_EQ(screens->detail(source, nullptr)->relationCandidates(QString(), int(AssetRelationType::alias)).size(), 30);
}

// Choosing a service takes away only the address a catalogue entry put there; the user's own
// address stays, and the service's is added only where no address row is left.
TEST_F(VaultScreenFaultsTest, ChoosingAServiceKeepsTheAddressTheUserTyped)
{
    const auto urls = [](AssetEditorModel *editor) {
        QStringList out;
        for (const auto &f : editor->draftFields())
            if (f.type == AssetFieldType::url)
                out << f.plain;
        return out;
    };
    {
        SCOPED_TRACE("an address of the user's");
        AssetEditorModel *editor = screens->editor(0, nullptr);
        editor->pickService(QStringLiteral("github"));
        editor->setFieldValue(1, QStringLiteral("secret typed"));
        const int url = int(editor->draftFields().size()) - 1;
        editor->setFieldValue(url, QStringLiteral("https://git.example.org/login"));
        editor->pickService(QStringLiteral("outlook"));
        EXPECT_EQ(urls(editor), QStringList{"https://git.example.org/login"});
        EXPECT_EQ(editor->draftFields().at(1).plain, QStringLiteral("secret typed"));
    }
    {
        SCOPED_TRACE("the catalogue's address");
        AssetEditorModel *editor = screens->editor(0, nullptr);
        editor->setProperty("title", QStringLiteral("My code"));
        editor->pickService(QStringLiteral("github"));
        editor->setFieldValue(1, QStringLiteral("secret typed"));
        editor->pickService(QStringLiteral("outlook"));
        EXPECT_EQ(urls(editor), QStringList{"https://login.live.com/"});
        EXPECT_EQ(editor->draftFields().last().plain, QStringLiteral("https://login.live.com/"));
        EXPECT_EQ(editor->property("title").toString(), QStringLiteral("My code"));
        // No address for the service: the catalogue's goes, none comes.
        editor->pickService(QStringLiteral("wechat"));
        EXPECT_TRUE(urls(editor).isEmpty());
        // "自定义" on touched rows: only catalogue addresses would go.
        editor->pickService(QStringLiteral("github"));
        editor->chooseService(QString());
        EXPECT_TRUE(urls(editor).isEmpty());
        EXPECT_EQ(editor->serviceId(), QString());
    }
}

// A field added by hand can become a password and is then sealed; a stored secret the editor
// never opened offers only the secret types, all ten again once a new value is typed.
TEST_F(VaultScreenFaultsTest, AnAddedFieldCanBeAPasswordAndIsSealed)
{
    setUpVault();
    AssetEditorModel *editor = screens->editor(0, nullptr);
    editor->setProperty("title", QStringLiteral("Forum"));
    editor->addField();
    const int row = int(editor->draftFields().size()) - 1;
    EXPECT_EQ(editor->draftFields().at(row).type, AssetFieldType::text);
    editor->setFieldLabel(row, QStringLiteral("论坛密码"));
    editor->setFieldType(row, int(AssetFieldType::password));
    editor->setFieldValue(row, QStringLiteral("Hidden-Value-42!"));
    editor->save();
    ASSERT_TRUE(editor->isDone());
    const qint64 id = editor->savedId();
    const auto stored = assets.fields(id);
    const auto field = std::find_if(stored.begin(), stored.end(), [](const auto &f) { return f->label() == QStringLiteral("论坛密码"); });
    ASSERT_NE(field, stored.end());
    EXPECT_EQ((*field)->type(), QStringLiteral("password"));
    EXPECT_TRUE((*field)->value().startsWith(QStringLiteral("pp1:")));

    AssetEditorModel *again = screens->editor(id, nullptr);
    const auto sealedRow = std::find_if(again->draftFields().begin(), again->draftFields().end(),
                                        [](const auto &f) { return f.label == QStringLiteral("论坛密码"); });
    const int at = int(sealedRow - again->draftFields().begin());
    const QVariantMap info = again->rowInfo(at, QString());
    EXPECT_EQ(info.value("typeOptions").toList().size(), 4);
    EXPECT_EQ(again->fieldList().at(at).toMap().value("placeholder").toString(), QStringLiteral("已加密，输入新值可替换"));
    again->setFieldType(at, int(AssetFieldType::text));
    EXPECT_EQ(again->draftFields().at(at).type, AssetFieldType::password);
    EXPECT_EQ(again->rowInfo(at, QStringLiteral("x")).value("typeOptions").toList().size(), 10);
}

// The account card's "填写密码" opens the editor of an account the assistant made without a
// secret: it offers a password row, which is not stored when left empty.
TEST_F(VaultScreenFaultsTest, AnAccountWithoutASecretIsEditedWithAPasswordRow)
{
    const qint64 id = add(QStringLiteral("Notion"), AssetKind::other, {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("me")}});
    AssetEditorModel *editor = screens->editor(id, nullptr);
    ASSERT_EQ(editor->draftFields().size(), 2);
    EXPECT_EQ(editor->draftFields().at(1).type, AssetFieldType::password);
    editor->save();
    EXPECT_TRUE(editor->isDone());
    EXPECT_EQ(assets.fields(id).size(), 1);
}

// A new asset is stored once: the editor is done after its save, and a second press stores
// nothing more; the screen goes on to the new asset's page.
TEST_F(VaultScreenFaultsTest, SavingANewAssetTwiceStoresItOnceAndOpensIt)
{
    RecordingNavigator navigator;
    auto s = scene("AssetEditorScreen { objectName: \"view\"; anchors.fill: parent; screens: scene.screens; navigator: scene.navigator; assetId: 0 }",
                   &navigator);
    auto *editor = qobject_cast<AssetEditorModel *>(s->find(QStringLiteral("view"))->property("model").value<QObject *>());
    ASSERT_NE(editor, nullptr);
    editor->setProperty("title", QStringLiteral("Forum"));
    editor->setFieldValue(0, QStringLiteral("me"));
    s->settle(20);
    click(*s, QStringLiteral("asset-save"));
    EXPECT_EQ(store->all<AssetRecord>().size(), 1);
    EXPECT_EQ(navigator.went, (QStringList{"back", QStringLiteral("assetDetail:%1").arg(editor->savedId())}));
    EXPECT_FALSE(s->find(QStringLiteral("asset-save"))->isEnabled());
    editor->save();
    EXPECT_EQ(store->all<AssetRecord>().size(), 1);
}

// Deleting asks first; only the dialog's "删除" removes the asset.
TEST_F(VaultScreenFaultsTest, DeletingAnAssetAsksFirst)
{
    const qint64 id = add(QStringLiteral("Forum"), AssetKind::other);
    RecordingNavigator navigator;
    auto s = scene(QByteArray("AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: scene.screens; navigator: scene.navigator; assetId: ")
                       + QByteArray::number(id) + " }",
                   &navigator);
    click(*s, QStringLiteral("asset-delete"));
    EXPECT_EQ(assets.library().assets.size(), 1);
    QObject *dialog = s->root->findChild<QObject *>(QStringLiteral("asset-delete-dialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->property("visible").toBool());
    EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("删除「Forum」？"));
    click(*s, QStringLiteral("asset-delete-confirm"));
    EXPECT_TRUE(assets.library().assets.isEmpty());
    EXPECT_EQ(navigator.went, QStringList{"back"});
}

// A tap on a relation opens the other asset; only the row's own remove control deletes it.
TEST_F(VaultScreenFaultsTest, ATapOnARelationOpensTheOtherAsset)
{
    const qint64 app = add(QStringLiteral("App"), AssetKind::other);
    const qint64 mail = add(QStringLiteral("Mail"), AssetKind::email);
    ASSERT_EQ(assets.addRelation(app, mail, AssetRelationType::recoveryEmail, {}), AssetRepository::Added::added);
    const qint64 relation = assets.library().relations.first().id;
    RecordingNavigator navigator;
    auto s = scene(QByteArray("AssetDetailScreen { objectName: \"view\"; anchors.fill: parent; screens: scene.screens; navigator: scene.navigator; assetId: ")
                       + QByteArray::number(app) + " }",
                   &navigator);
    click(*s, QStringLiteral("asset-relation-%1").arg(relation));
    EXPECT_EQ(navigator.went, QStringList{QStringLiteral("assetDetail:%1").arg(mail)});
    EXPECT_EQ(assets.library().relations.size(), 1);
    click(*s, QStringLiteral("asset-relation-remove-%1").arg(relation));
    EXPECT_TRUE(assets.library().relations.isEmpty());
}

// The account card tells the chat what the user did with it, so that the chat can note it:
// a reveal, a copy of a secret, and opening the account.
TEST_F(VaultScreenFaultsTest, TheAccountCardReportsRevealsCopiesAndOpening)
{
    setUpVault();
    const qint64 id = add(QStringLiteral("Site"), AssetKind::other, {{QStringLiteral("用户名"), AssetFieldType::username, QStringLiteral("me")}});
    AssetEditorModel *editor = screens->editor(id, nullptr);
    editor->setFieldValue(1, QStringLiteral("Card-Secret-1!"));
    editor->save();
    ASSERT_TRUE(editor->isDone());
    RecordingNavigator navigator;
    auto s = scene(QByteArray("AccountCardSection { objectName: \"view\"; width: 400; screens: scene.screens; cardId: ")
                       + QByteArray::number(id) + " }",
                   &navigator);
    QQuickItem *card = s->find(QStringLiteral("view"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(s->find(QStringLiteral("account-fill-password"))->isVisible());
    QSignalSpy recorded(card, SIGNAL(record(QString)));
    click(*s, QStringLiteral("asset-reveal-密码"));
    click(*s, QStringLiteral("asset-copy-密码"));
    click(*s, QStringLiteral("asset-copy-用户名"));
    click(*s, QStringLiteral("account-open"));
    QStringList actions;
    for (const QList<QVariant> &call : recorded)
        actions << call.first().toString();
    EXPECT_EQ(actions, (QStringList{"revealSecret", "copySecret", "open"})) << toasts.shown.join(',').toStdString();
}
