// Every account view offscreen, signed out and signed in, light and dark, without a warning;
// the sign-in flow's view model driven from C++.
#include "AccountFixture.h"

#include "AccountPageModel.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "QmlTestHelpers.h"
#include "SignInFlow.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>

#include <functional>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using json = nlohmann::json;

// The view is bound to win.account because a bare account inside it would name the view's own
// property. Theme.dark is written for light as well as dark, so no scene relies on its starting
// value.
QByteArray scene(const QByteArray &body, bool dark)
{
    return "import QtQuick\nimport QtQuick.Controls\nimport Ondrava.Kit\nimport Ondrava.Account\nApplicationWindow {\n"
           "id: win\nvisible: true\nwidth: 520\nheight: 900\nproperty var account\n"
           "Component.onCompleted: Theme.dark = "
        + QByteArray(dark ? "true" : "false") + "\n" + body + "\n}\n";
}

class AccountViewsTest : public OndravaTest
{
protected:
    FakeLLMServer server;
    QNetworkAccessManager network;
    // Declared after server and network so that it is destroyed before them: the device is handed
    // a pointer to network.
    std::unique_ptr<AccountDevice> device;

    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        device = std::make_unique<AccountDevice>(server.baseURL(QString()), &network);
    }
    // Puts a session straight into the account without a request to the server. No password keys
    // go with it, so an account whose methods include a password is signed in but still has to ask
    // for it.
    void signIn(const QStringList &methods)
    {
        CloudSession s{"T1", CloudUser{"me@example.org", std::nullopt, 1, methods}, std::nullopt};
        device->account->adopt(s, std::nullopt);
    }
};

// The window's QML is created in a component of its own (the views are popups and windows).
struct WindowScene
{
    // Declared before window, so the window's objects are destroyed while their engine still
    // exists.
    QQmlEngine engine;
    std::unique_ptr<QObject> window;
    QString errors;

    // Either window or errors is filled when this returns, so a test checks errors before it uses
    // the window, which is null after a failure.
    WindowScene(const QByteArray &qml, CloudAccount *account)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/AccountViewsTest.qml")));
        if (component.isError()) {
            errors = component.errorString();
            return;
        }
        // Initial properties are set before creation completes, so bindings to win.account do not
        // first run against an undefined account.
        window.reset(component.createWithInitialProperties({{"account", QVariant::fromValue(account)}}));
        if (!window)
            errors = component.errorString();
        settle(60);
    }
    QQuickWindow *quickWindow() const { return qobject_cast<QQuickWindow *>(window.get()); }
    // Searches the QObject tree, where hidden objects count too. A hit therefore says an object
    // was made, not that it can be seen, and tests read its visible property for that.
    QObject *find(const QString &name) const { return window ? window->findChild<QObject *>(name) : nullptr; }
    // An item anywhere in the window, popups' content included.
    QQuickItem *item(const QString &name) const
    {
        QQuickWindow *w = quickWindow();
        // Goes depth first through the visual children and returns the first item with the name.
        // It is a std::function because the lambda calls itself.
        const std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *at) -> QQuickItem * {
            if (!at)
                return nullptr;
            if (at->objectName() == name)
                return at;
            for (QQuickItem *child : at->childItems())
                if (QQuickItem *found = walk(child))
                    return found;
            return nullptr;
        };
        // Starts one level above the content item when it has a parent, so that its siblings are
        // searched as well.
        return w ? walk(w->contentItem()->parentItem() ? w->contentItem()->parentItem() : w->contentItem()) : nullptr;
    }
    void settle(int ms) { QTest::qWait(ms); }
};

} // namespace

TEST_F(AccountViewsTest, EveryViewLoadsInEveryStateWithoutWarnings)
{
    const QList<QPair<const char *, QByteArray>> views = {
        {"AccountScreen", "AccountScreen { anchors.fill: parent; account: win.account }"},
        {"AccountBody", "AccountBody { width: 400; account: win.account }"},
        {"CloudProviderScreen", "CloudProviderScreen { anchors.fill: parent; account: win.account; serviceName: \"云\" }"},
        {"CloudLinkPrompt", "CloudLinkPrompt { account: win.account; active: true }"},
        {"LinkRequestAlert", "LinkRequestAlert { visible: true; prompt: LinkPromptModel { account: win.account; active: true } }"},
        {"LinkAllowedAlert", "LinkAllowedAlert { account: win.account; wanted: true }"},
        {"ChangePasswordSheet", "ChangePasswordSheet { page: AccountPageModel { account: win.account } }"},
        {"DeleteAccountSheet", "DeleteAccountSheet { account: win.account; inFamily: true; familyLabel: \"家\"; page: AccountPageModel { account: win.account } }"},
    };
    // The order counts, as each step acts on the device the one before it left: signed out puts
    // back the client that no address took away, the later sign-ins end the expired state, and the
    // conflict comes last so no other state is shown with it.
    const QList<QPair<const char *, std::function<void()>>> states = {
        {"no address", [&] { device->account->setClient(CloudClient()); }},
        {"signed out", [&] { device->account->setClient(CloudClient(CloudClient::baseFromSetting(server.baseURL(QString())), &network)); }},
        {"expired", [&] { device->account->clear(true); }},
        {"password account", [&] { signIn({"password"}); }},
        {"code sign-in", [&] { signIn({"password", "google"}); }},
        {"passwordless", [&] { signIn({"apple"}); device->account->setConflict(true); }},
    };
    for (const auto &[state, enter] : states) {
        // Entered once for the state's sixteen windows (eight views, two appearances) and before
        // the collector exists, so warnings from the change itself are not put down to a view.
        enter();
        for (const auto &[name, body] : views) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(state) + " " + name + (dark ? " dark" : " light"));
                // Outlives the inner block on purpose: the window is destroyed before the check,
                // so warnings from tearing it down count as well.
                WarningCollector warnings;
                {
                    WindowScene s(scene(body, dark), device->account.get());
                    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                }
                EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
            }
        }
    }
}

TEST_F(AccountViewsTest, ThePageShowsEachStateAndIsCapturedInBothAppearances)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("account-screens"));
    QDir().mkpath(folder);
    QImage shots[2][2];
    for (const bool signedIn : {false, true}) {
        // The signed-out pass has to come first, since nothing in the loop signs out again.
        if (signedIn)
            signIn({"password", "google"});
        for (const bool dark : {false, true}) {
            WarningCollector warnings;
            WindowScene s(scene("AccountScreen { anchors.fill: parent; account: win.account }", dark),
                          device->account.get());
            ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
            // Signed out, the address field must exist and be visible; signed in, it passes
            // whether it is hidden or was not made.
            EXPECT_EQ(s.find("account-email") != nullptr && s.find("account-email")->property("visible").toBool(), !signedIn);
            if (signedIn) {
                ASSERT_TRUE(s.find("account-email-shown"));
                EXPECT_EQ(s.find("account-email-shown")->property("text").toString(), "me@example.org");
                // The session came without password keys although the account has a password, so
                // the page has to offer the unlock.
                ASSERT_TRUE(s.find("account-unlock"));
                EXPECT_TRUE(s.find("account-unlock")->property("visible").toBool());
            }
            s.settle(100);
            shots[signedIn][dark] = s.quickWindow()->grabWindow();
            ASSERT_FALSE(shots[signedIn][dark].isNull());
            shots[signedIn][dark].save(QDir(folder).filePath(QStringLiteral("account-%1-%2.png")
                                                                 .arg(signedIn ? "signed-in" : "signed-out",
                                                                      dark ? "dark" : "light")));
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
        EXPECT_NE(shots[signedIn][0], shots[signedIn][1]);
    }
    EXPECT_NE(shots[0][0], shots[1][0]);
}

// Signed out because the sign-in lapsed: the page says so, unless the device was cut off from
// its circle, which the sync notice tells instead.
TEST_F(AccountViewsTest, TheExpiredBannerGivesWayToTheCutOffNotice)
{
    device->account->clear(true);
    ASSERT_TRUE(device->account->expired());
    WarningCollector warnings;
    WindowScene s(scene("AccountScreen { anchors.fill: parent; account: win.account }", false), device->account.get());
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *banner = s.find(QStringLiteral("account-expired"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->property("visible").toBool());

    // The engine takes up the stored value in refreshState(). The banner is then read with no
    // wait, so the open page must follow at once through its bindings.
    device->state->setLocal(QStringLiteral("roster.cutOff"), QStringLiteral("1"));
    device->engine->refreshState();
    ASSERT_TRUE(device->engine->cutOff());
    EXPECT_FALSE(banner->property("visible").toBool());
    // Removing the value brings the banner back, which shows that being cut off only hid it and
    // the expired state was kept.
    device->state->setLocal(QStringLiteral("roster.cutOff"), std::nullopt);
    device->engine->refreshState();
    EXPECT_TRUE(banner->property("visible").toBool());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(AccountViewsTest, SignInFlowFollowsTheLookUpAndKeepsCodesToSixDigits)
{
    SignInFlow flow;
    flow.setAccount(device->account.get());
    flow.setEmail(QStringLiteral("  New@Example.ORG "));
    EXPECT_TRUE(flow.emailLooksValid());
    // Answers are used in the order they are queued: first the look-up, which finds no account and
    // so leads to registering, then the request for a code.
    server.enqueue(FakeLLMServer::json(200, {{"exists", false}, {"password", false}}));
    server.enqueue(FakeLLMServer::json(200, json::object()));
    flow.lookUp();
    // A request is counted before its answer is handled, so the second wait is needed before the
    // step and purpose are read.
    ASSERT_EVENTUALLY(server.requests().size() == 2);
    ASSERT_EVENTUALLY(!flow.sending());
    EXPECT_EQ(flow.step(), "code");
    EXPECT_EQ(flow.purpose(), "register");
    EXPECT_EQ(server.requests()[0].json(), (json{{"email", "new@example.org"}}));
    EXPECT_EQ(server.requests()[1].json(), (json{{"email", "new@example.org"}, {"purpose", "register"}}));
    EXPECT_EQ(flow.codeLine(), "验证码已发送到 new@example.org，10 分钟内有效。");
    EXPECT_GE(flow.secondsLeft(), 59);

    // Letters and spaces drop out, full-width digits stay as typed, and the rest is cut at six: 1,
    // 2, 3, ４, 5 and ６ are kept, 7 and 8 are lost.
    flow.setCode(QStringLiteral("1a2 3４5６78"));
    EXPECT_EQ(flow.code(), QStringLiteral("123４5６"));
    // Seven characters are too few and eight are enough. Characters count and not UTF-8 bytes, of
    // which these seven already take 21.
    flow.setPassword(QStringLiteral("七个字的密码啊"));
    EXPECT_FALSE(flow.canSubmit());
    flow.setPassword(QStringLiteral("八个字的密码啊啊"));
    EXPECT_TRUE(flow.canSubmit());

    // A failed code request leaves the resend button free and says why.
    flow.changeEmail();
    // Going back drops the password but keeps the address, so the next lookUp() runs without
    // another setEmail().
    EXPECT_EQ(flow.step(), "email");
    EXPECT_TRUE(flow.password().isEmpty());
    server.enqueue(FakeLLMServer::json(200, {{"exists", true}, {"password", false}}));
    server.enqueue(FakeLLMServer::json(429, {{"error", "rate_limited"}}));
    flow.lookUp();
    ASSERT_EVENTUALLY(server.requests().size() == 4);
    ASSERT_EVENTUALLY(!flow.sending() && !flow.busy());
    EXPECT_EQ(flow.purpose(), "login");
    EXPECT_EQ(flow.error(), "尝试次数太多，请稍后再试。");
    EXPECT_EQ(device->toasts.last(), QStringLiteral("验证码发送失败：尝试次数太多，请稍后再试。"));

    // The page model's texts.
    EXPECT_EQ(AccountPageModel::usageText(12, 100, 3456, 200000), "今日已用：请求 12 / 100，Token 3456 / 200000");
}

// The sign-in form makes each step's fields when the step comes and drops them when it goes:
// the welcome of a new user opens it on the address step.
TEST_F(AccountViewsTest, TheSignInFormMakesEachStepsFieldsWhenTheStepComes)
{
    device->account->setClient(CloudClient(CloudClient::baseFromSetting(server.baseURL(QString())), &network));
    WarningCollector warnings;
    WindowScene s(scene("AccountSignedOut { width: 400; account: win.account }", false), device->account.get());
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    auto *flow = s.window->findChild<SignInFlow *>();
    ASSERT_TRUE(flow);
    // A field that does not exist and one that is hidden both count as not shown; the separate
    // null checks below tell them apart.
    const auto shown = [&s](const char *name) {
        QObject *found = s.find(QString::fromLatin1(name));
        return found && found->property("visible").toBool();
    };
    struct Case
    {
        const char *step;
        std::function<void()> enter;
        bool password, code, links;
    };
    // One form goes through these in order, each from the step the last one left. Between the two
    // code cases only the purpose differs, and the password field still has to go.
    const QList<Case> cases = {
        {"email", [] {}, false, false, false},
        {"password", [flow] { flow->toPassword(); }, true, false, true},
        {"code to register", [flow] { flow->toCode(u"register"_qs); }, true, true, false},
        {"code to sign in", [flow] { flow->toCode(u"login"_qs); }, false, true, false},
        {"email again", [flow] { flow->changeEmail(); }, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        c.enter();
        // Gives the event loop time to make the new fields and to delete the old ones before they
        // are looked for.
        s.settle(30);
        EXPECT_TRUE(shown("account-email") == (QLatin1String(c.step).startsWith(u"email")));
        EXPECT_EQ(shown("account-password"), c.password);
        EXPECT_EQ(s.find(u"account-password"_qs) != nullptr, c.password) << "made only for its step";
        EXPECT_EQ(shown("account-code"), c.code);
        EXPECT_EQ(s.find(u"account-code"_qs) != nullptr, c.code);
        EXPECT_EQ(shown("account-to-code"), c.links);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Moving from the password to a code login takes the password field away and its place with
// it: the code's lines follow the address at the form's own spacing.
TEST_F(AccountViewsTest, TheCodeLoginLeavesNoGapWhereThePasswordWas)
{
    device->account->setClient(CloudClient(CloudClient::baseFromSetting(server.baseURL(QString())), &network));
    WarningCollector warnings;
    {
        WindowScene s(scene("AccountSignedOut { objectName: \"form\"; width: 400; account: win.account }", false),
                      device->account.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        auto *form = qobject_cast<QQuickItem *>(s.find(QStringLiteral("form")));
        ASSERT_TRUE(form);
        auto *flow = form->findChild<SignInFlow *>();
        ASSERT_TRUE(flow);
        flow->setEmail(QStringLiteral("me@example.org"));
        flow->toPassword();
        s.settle(30);
        // Without a password field that was really there, the missing gap would prove nothing.
        ASSERT_TRUE(s.find(QStringLiteral("account-password")));
        flow->toCode(QStringLiteral("login"));
        s.settle(30);
        auto *address = qobject_cast<QQuickItem *>(s.find(QStringLiteral("account-email-entered")));
        auto *sent = qobject_cast<QQuickItem *>(s.find(QStringLiteral("account-code-sent")));
        ASSERT_TRUE(address && sent);
        const QQuickItem *row = address->parentItem();
        // The items need not share a parent, so both edges are put into the form's coordinates.
        // With a row ending at 40 and a spacing of 12 the code line must start at 52; an empty
        // place left in between would add a second spacing and give 64.
        const qreal rowBottom = row->mapToItem(form, QPointF(0, row->height())).y();
        const qreal codeTop = sent->mapToItem(form, QPointF(0, 0)).y();
        EXPECT_EQ(codeTop - rowBottom, form->property("spacing").toReal());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The sign-out question is the kit's own sheet, in the look of every other, and its answers
// sign out keeping or erasing this device's data.
TEST_F(AccountViewsTest, TheSignOutQuestionIsTheKitsSheet)
{
    signIn({"password"});
    WarningCollector warnings;
    {
        WindowScene s(scene("AccountActions { width: 400; account: win.account;"
                            " page: AccountPageModel { account: win.account } }",
                            false),
                      device->account.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QMetaObject::invokeMethod(s.find(QStringLiteral("account-logout")), "press");
        // Looked up with item() because the sheet's content is reached through the window's visual
        // tree, and awaited because it need not be there when the press returns.
        ASSERT_EVENTUALLY(s.item(QStringLiteral("account-logout-keep")) != nullptr);
        QObject *keep = s.item(QStringLiteral("account-logout-keep"));
        // The class name of a QML type carries a generated suffix, so only its beginning can be
        // compared.
        EXPECT_TRUE(QString::fromLatin1(keep->metaObject()->className()).startsWith(QStringLiteral("PillButton")))
            << keep->metaObject()->className();
        QObject *erase = s.item(QStringLiteral("account-logout-erase"));
        ASSERT_TRUE(erase);
        EXPECT_TRUE(erase->property("danger").toBool());
        QMetaObject::invokeMethod(keep, "press");
        ASSERT_EVENTUALLY(!device->account->signedIn());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
