#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "HotkeyFeature.h"
#include "AppDelegate.h"
#include "AppCommands.h"
#include "DataStore.h"
#include "EntranceMotion.h"
#include "Eventually.h"
#include "ServiceSettings.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "RecordNumbers.h"
#include "Document.h"
#include "FindItem.h"
#include "GlobalSearchModel.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "LocalOnlyNetworkFactory.h"
#include "UpdateAlert.h"

#include <QJSValue>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QThread>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <optional>

namespace {
class MainWindowTest : public InMemoryAppTest
{
};
} // namespace

TEST_F(MainWindowTest, OpensTheMainWindowWithoutWarningsAndCarriesTheUpdateOffer)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        qint64 records = 0;
        for (const ModelSchema *schema : DataStore::schemaModels())
            records += app.container().store().context().countRecords(*schema, std::nullopt);
        EXPECT_EQ(records, 4); // the default home cards
        EXPECT_FALSE(app.container().settings().activeProvider().isEmpty());
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("main"));
        EXPECT_EQ(window->width(), 1280);
        EXPECT_EQ(window->height(), 820);
        EXPECT_EQ(window->minimumWidth(), 760);
        EXPECT_EQ(window->minimumHeight(), 620);

        // Nothing visible after launch: the window comes up by itself, its first frame without
        // content, and its content is made once that frame is on screen.
        EXPECT_FALSE(app.hasVisibleMainWindow());
        EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("root-view")), nullptr);
        std::optional<bool> contentInFirstFrame;
        const auto firstFrame = QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            contentInFirstFrame = window->findChild<QObject *>(QStringLiteral("root-view")) != nullptr;
        }, Qt::SingleShotConnection);
        EXPECT_TRUE(QTest::qWaitFor([&] { return app.hasVisibleMainWindow(); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return contentInFirstFrame.has_value(); }, 2000));
        QObject::disconnect(firstFrame);
        EXPECT_FALSE(contentInFirstFrame.value_or(true));
        EXPECT_FALSE(window->property("firstFrameDrawn").toBool()) << "the start's later work waits for the content";
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("contentReady").toBool(); }, 2000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("firstFrameDrawn").toBool(); }, 2000));
        // Closing the last window leaves the program running.
        EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

        // The window shows the root view over the shell; the chat column waits for the toggle.
        Navigator &nav = *app.screens().navigator();
        ASSERT_NE(window->findChild<QObject *>(QStringLiteral("root-view")), nullptr);
        // A first launch shows the welcome sheet, whose account step holds the account's sign-in form.
        ASSERT_FALSE(app.container().preferences().onboarded());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("account-email-entered")); }, 2000));
        QObject *signInButton = window->findChild<QObject *>(QStringLiteral("welcome-sign-in"));
        ASSERT_NE(signInButton, nullptr);
        EXPECT_FALSE(signInButton->property("visible").toBool()) << "the form is shown in place of the sheet's button";
        EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("chat-column")), nullptr);

        // Every command acts on the window, search through its palette.
        EXPECT_TRUE(app.commands().canSearch());
        EXPECT_TRUE(app.commands().canNewConversation());
        EXPECT_TRUE(app.commands().canExportChatLog());
        QSignalSpy menu(&app.commands(), &AppCommands::changed);
        EXPECT_EQ(app.commands().toggleChatTitle(), QStringLiteral("显示对话"));
        app.commands().toggleChat();
        EXPECT_TRUE(nav.chatPresented());
        EXPECT_EQ(app.commands().toggleChatTitle(), QStringLiteral("收起对话"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("chat-column")); }));
        // A route asked for in the chat opens in the detail column under its own entry, which the
        // sidebar then shows selected; the chat stays.
        QObject *column = window->findChild<QObject *>(QStringLiteral("chat-column"));
        ASSERT_NE(column, nullptr);
        QMetaObject::invokeMethod(column, "openRoute", Q_ARG(QString, QStringLiteral("model")), Q_ARG(QVariant, QVariant()));
        EXPECT_EQ(app.screens().sidebarNavigation()->path(SidebarItem::settings), QList<Route>{Route::make(Route::Case::model)});
        QMetaObject::invokeMethod(column, "openRoute", Q_ARG(QString, QStringLiteral("goal")), Q_ARG(QVariant, 4));
        EXPECT_EQ(app.screens().sidebarNavigation()->selection(), SidebarItem::goals);
        EXPECT_EQ(app.screens().sidebarNavigation()->path(SidebarItem::goals), QList<Route>{Route::numbered(Route::Case::goal, 4)});
        EXPECT_EQ(app.screens().sidebarNavigation()->path(SidebarItem::settings), QList<Route>{Route::make(Route::Case::model)});
        EXPECT_TRUE(nav.chatPresented());
        app.screens().sidebarNavigation()->openItem(QStringLiteral("home"));
        // The toolbar's toggle reaches the menu title too.
        nav.toggleChat();
        EXPECT_EQ(app.commands().toggleChatTitle(), QStringLiteral("显示对话"));
        EXPECT_GE(menu.count(), 2);
        app.commands().newConversation();
        EXPECT_TRUE(nav.chatPresented());

        // The go menu lists the offered entries, tabs on Ctrl+1…4, and opens them at their root.
        const QVariantList go = app.commands().goItems();
        ASSERT_GE(go.size(), 2);
        EXPECT_EQ(go.first().toMap().value("raw").toString(), QStringLiteral("home"));
        EXPECT_EQ(go.first().toMap().value("shortcut").toString(), QStringLiteral("Ctrl+1"));
        EXPECT_EQ(go.last().toMap().value("raw").toString(), QStringLiteral("goals"));
        EXPECT_EQ(go.last().toMap().value("shortcut").toString(), QString());
        EXPECT_NE(window->findChild<QObject *>(QStringLiteral("command-go-goals")), nullptr);
        // The menu itself lists them after the search command and its separator; its items are
        // made when it first opens, its actions' shortcuts work before.
        auto *goMenu = window->findChild<QObject *>(QStringLiteral("menu-go"));
        ASSERT_NE(goMenu, nullptr);
        EXPECT_EQ(goMenu->property("count").toInt(), 0);
        EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("command-hotkey-launcher")), nullptr);
        // (The welcome sheet, being modal, holds the window's shortcuts while it shows.)
        app.container().preferences().setOnboarded(true);
        auto *welcomeSheet = window->findChild<QObject *>(QStringLiteral("welcome-sheet"));
        ASSERT_NE(welcomeSheet, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !welcomeSheet->property("visible").toBool(); }));
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const bool chatShown = nav.chatPresented();
        QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
        EXPECT_NE(nav.chatPresented(), chatShown);
        QTest::keyClick(window, Qt::Key_0, Qt::ControlModifier);
        EXPECT_EQ(nav.chatPresented(), chatShown);
        QMetaObject::invokeMethod(goMenu, "open");
        QMetaObject::invokeMethod(goMenu, "close");
        const QVariantList hotkeys = app.commands().hotkeyItems();
        const auto groups = std::count_if(hotkeys.cbegin(), hotkeys.cend(),
                                          [](const QVariant &item) { return item.toMap().value("groupStart").toBool(); });
        EXPECT_EQ(groups, 3);
        EXPECT_EQ(goMenu->property("count").toInt(), 2 + go.size() + groups + hotkeys.size());
        QQuickItem *firstGo = nullptr;
        QMetaObject::invokeMethod(goMenu, "itemAt", Q_RETURN_ARG(QQuickItem *, firstGo), Q_ARG(int, 2));
        ASSERT_NE(firstGo, nullptr);
        EXPECT_EQ(firstGo->property("text").toString(), go.first().toMap().value("title").toString());
        // Then the hotkey features by group, each labelled with its combination while it has one.
        auto launcherItem = [&] { return window->findChild<QObject *>(QStringLiteral("command-hotkey-launcher")); };
        ASSERT_NE(launcherItem(), nullptr);
        const auto launcherFeature = HotkeyFeature::byId(QStringLiteral("launcher"));
        ASSERT_TRUE(launcherFeature && launcherFeature->combo());
        EXPECT_EQ(launcherItem()->property("text").toString(),
                  launcherFeature->title + u'（' + launcherFeature->combo()->display() + u'）');
        launcherFeature->setCombo(std::nullopt);
        app.container().hotkeyState().bump();
        EXPECT_TRUE(QTest::qWaitFor([&] { return launcherItem() && launcherItem()->property("text") == launcherFeature->title; }));
        EXPECT_EQ(goMenu->property("count").toInt(), 2 + go.size() + groups + hotkeys.size());
        launcherFeature->resetToDefault();
        // Entries lead only to screens the window has, in any order.
        QStringList routes = nav.availableRoutes();
        QStringList expectedRoutes{"model", "modelProvider", "repayments", "plan", "planNew", "planEdit",
                                   "assets", "assetDetail", "assetEdit", "assetSecurity", "assetGraph",
                                   "assetSettings", "note", "goal", "person", "familyNewPerson", "doc",
                                   "docFor", "family", "familyCreate", "familyMember", "data", "account", "sync",
                                   "familyJoin", "familyClaim", "connectors", "dataSources", "settings", "memories",
                                   "persona", "permissions", "audit", "push", "profile", "vault",
                                   "people", "reminders", "finance", "mood", "health", "diet", "notes"};
        std::sort(routes.begin(), routes.end());
        std::sort(expectedRoutes.begin(), expectedRoutes.end());
        EXPECT_EQ(routes, expectedRoutes) << routes.join(u',').toStdString();

        // Quit sits in the file menu on the desktop's key.
        auto *quit = window->findChild<QObject *>(QStringLiteral("command-quit"));
        ASSERT_NE(quit, nullptr);
        EXPECT_EQ(quit->property("shortcut").toString(), QStringLiteral("Ctrl+Q"));

        // 设置… opens the settings home in the detail column, no window of its own.
        app.commands().openSettings();
        EXPECT_EQ(app.screens().sidebarNavigation()->selection(), SidebarItem::settings);
        EXPECT_TRUE(app.screens().sidebarNavigation()->path(SidebarItem::settings).isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("settings-home")); }, 2000));
        EXPECT_EQ(window->findChild<QQuickWindow *>(QStringLiteral("settings-window")), nullptr);
        nav.go(Route::make(Route::Case::memories));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("memories-screen")); }, 2000));
        nav.go(Route::numbered(Route::Case::goal, 3));
        app.commands().openItem(QStringLiteral("goals"));
        EXPECT_EQ(app.screens().sidebarNavigation()->selection(), SidebarItem::goals);
        EXPECT_TRUE(app.screens().sidebarNavigation()->path(SidebarItem::goals).isEmpty());

        auto checker = std::make_shared<UpdateChecker>(AppKind::mac, QStringLiteral("1.0"), appDefaults(),
                                                       UpdateHTTP{}, QUrl(), [] { return qint64(1000); });
        QList<QUrl> opened;
        UpdateAlert &alert = app.container().updateAlert();
        alert.setUrlOpener([&](const QUrl &url) { opened << url; });
        alert.present({QStringLiteral("1.1"), QUrl(QStringLiteral("https://example.org/d"))}, checker);
        EXPECT_TRUE(alert.showing());
        // A second offer while one is shown is not stacked.
        alert.present({QStringLiteral("1.2"), QUrl(QStringLiteral("https://example.org/e"))}, checker);
        {
            LanguageOverride chinese(QStringLiteral("zh"));
            EXPECT_EQ(alert.message(), QStringLiteral("发现新版本 1.1"));
        }
        auto *dialog = window->findChild<QObject *>(QStringLiteral("update-alert"));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("visible").toBool(); }));
        alert.later();
        EXPECT_FALSE(alert.showing());
        EXPECT_TRUE(checker->isSnoozed(QStringLiteral("1.1")));
        EXPECT_TRUE(opened.isEmpty());

        window->close();
        EXPECT_FALSE(app.hasVisibleMainWindow());
        app.showMainWindow();
        EXPECT_TRUE(app.hasVisibleMainWindow());
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The window's exposure waits for its first frame, which draws the window's colour alone. The
// content is made once that is on screen and shown with the chrome in one frame once all of it
// is made, the welcome sheet's page too; the start's later work comes after that frame is
// swapped, and entrances wait for one more frame, which draws them faintly.
TEST_F(MainWindowTest, TheFirstFrameIsTheColourAloneAndTheContentComesWholeInOneFrame)
{
    WarningCollector warnings;
    {
        OndravaApplication app(inMemoryContainer(), nullptr);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        QQuickItem *scene = window->contentItem();
        struct Frame
        {
            bool drawn;
            bool rootView;
            bool menuBar;
            bool welcomePage;
            bool entrancesHeld;
            bool entrancesFaint;
        };
        QList<Frame> frames;
        // What each frame carries, read as it is prepared.
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            frames << Frame{scene->opacity() > 0, window->findChild<QObject *>(QStringLiteral("root-view")) != nullptr,
                            window->property("menuBar").value<QObject *>() != nullptr,
                            window->findChild<QObject *>(QStringLiteral("welcome-screen")) != nullptr,
                            EntranceMotion::shared()->held(), EntranceMotion::shared()->faint()};
        });
        // Swaps of frames synchronized with the content shown; the interface thread waits
        // during a synchronization, so the render thread may read the scene then.
        std::atomic<bool> shownSynced = false;
        std::atomic<int> swapsShown = 0;
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window,
                         [&] { shownSynced = shownSynced || scene->opacity() > 0; }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { swapsShown += shownSynced ? 1 : 0; },
                         Qt::DirectConnection);
        std::optional<int> swapsAtDrawn;
        QObject::connect(&app.container().shell(), &MainWindowShell::contentDrawn, window,
                         [&] { swapsAtDrawn = swapsShown.load(); });
        ASSERT_NE(shownMainWindow(app), nullptr);

        ASSERT_FALSE(frames.isEmpty());
        EXPECT_FALSE(frames.constFirst().drawn);
        EXPECT_FALSE(frames.constFirst().rootView);
        EXPECT_FALSE(frames.constFirst().menuBar) << "the map and the first frame wait for no menu";
        const auto shown = std::find_if(frames.cbegin(), frames.cend(), [](const Frame &frame) { return frame.drawn; });
        ASSERT_NE(shown, frames.cend());
        EXPECT_GT(shown - frames.cbegin(), 0);
        EXPECT_TRUE(shown->rootView);
        EXPECT_TRUE(shown->menuBar);
        EXPECT_TRUE(shown->welcomePage) << "the sheet's page, made in the background, comes in the same frame";
        EXPECT_TRUE(shown->entrancesHeld && !shown->entrancesFaint);
        EXPECT_TRUE(std::all_of(shown, frames.cend(), [](const Frame &frame) { return frame.drawn; }));
        ASSERT_TRUE(swapsAtDrawn.has_value());
        EXPECT_GE(*swapsAtDrawn, 1) << "drawn once the frame that shows it is swapped";
        EXPECT_TRUE(QTest::qWaitFor([] { return !EntranceMotion::shared()->held(); }, 2000));
        const auto faint = std::find_if(shown, frames.cend(), [](const Frame &frame) { return frame.entrancesFaint; });
        ASSERT_NE(faint, frames.cend());
        EXPECT_TRUE(faint->entrancesHeld);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A window hidden before any frame can carry its content holds nothing back for good: once the
// content has been wanted a while, it is shown and the entrances are let go all the same.
TEST_F(MainWindowTest, AContentFrameThatNeverComesHoldsNothingBack)
{
    WarningCollector warnings;
    {
        OndravaApplication app(inMemoryContainer(), nullptr);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        // Queued after the shell's own answer to the first frame, which wants the content: no
        // event between them makes any of it.
        bool hidden = false;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            EXPECT_TRUE(window->property("contentWanted").toBool());
            EXPECT_TRUE(EntranceMotion::shared()->held());
            window->hide();
            hidden = true;
        }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        ASSERT_TRUE(QTest::qWaitFor([&] { return hidden; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([] { return !EntranceMotion::shared()->held(); },
                                    MainWindowShell::ShowContentAfterMs + 2000));
        EXPECT_EQ(window->contentItem()->opacity(), 1.0);
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The script engine's compile threshold is the program's own: it is not left in the
// environment of the programs it starts, and a value the user set stands.
TEST_F(MainWindowTest, TheScriptEnginesThresholdStaysWithTheProgram)
{
    const char *variable = OndravaApplication::JitThresholdVariable;
    ASSERT_FALSE(qEnvironmentVariableIsSet(variable));
    OndravaApplication::startLoadingMainWindow();
    EXPECT_FALSE(qEnvironmentVariableIsSet(variable));

    qputenv(variable, "7");
    OndravaApplication::startLoadingMainWindow();
    EXPECT_EQ(qgetenv(variable), "7");
    qunsetenv(variable);
}

// The program's own order: the engine starts reading the window's QML, then the container is
// built, then the window is made from that engine. The first launch's account sheet loads the
// account page by address and hands its end back to the welcome flow.
TEST_F(MainWindowTest, MakesTheWindowFromTheEngineThatStartedLoadingFirst)
{
    WarningCollector warnings;
    {
        auto engine = OndravaApplication::startLoadingMainWindow();
        QQmlApplicationEngine *early = engine.get();
        // Answering the loader's calls, with no event loop, lets it read the whole window, as
        // the program does while the container waits for its workers.
        const QQmlComponent *reading = early->findChild<QQmlComponent *>();
        ASSERT_NE(reading, nullptr);
        QElapsedTimer served;
        served.start();
        while (reading->isLoading() && served.elapsed() < 20000) {
            OndravaApplication::serveMainWindowLoading();
            QThread::msleep(1);
        }
        EXPECT_TRUE(reading->isReady()) << reading->errorString().toStdString();
        QString error;
        AppContainer::Deps environment;
        environment.whileWaiting = &OndravaApplication::serveMainWindowLoading;
        auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error, environment);
        ASSERT_TRUE(container) << error.toStdString();
        OndravaApplication app(std::move(container), nullptr, std::move(engine));
        EXPECT_EQ(&app.engine(), early);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("main"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasVisibleMainWindow(); }, 2000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("root-view")); }, 2000));
        // No component of the window outlives its making.
        for (const QQmlComponent *component : early->findChildren<QQmlComponent *>())
            EXPECT_NE(component->url(), QUrl(QString::fromLatin1(OndravaApplication::MainWindowUrl)));

        // The welcome screen is made before its loader hands it the model.
        QObject *model = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            QObject *welcome = window->findChild<QObject *>(QStringLiteral("welcome-screen"));
            return welcome && (model = welcome->property("model").value<QObject *>());
        }, 2000));
        model->setProperty("choosing", true);
        QObject *syncBlock = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (syncBlock = window->findChild<QObject *>(QStringLiteral("account-sync-block"))); }, 2000));
        // The page is made when the sheet opens; its loader holds it once it is complete.
        QObject *accountPage = syncBlock->parent();
        ASSERT_NE(accountPage, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return accountPage->parent()->property("item").value<QObject *>() == accountPage; }, 2000));
        ASSERT_TRUE(QMetaObject::invokeMethod(accountPage, "done"));
        EXPECT_FALSE(model->property("choosing").toBool());
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A text shown as rich text (as Qt shows one that looks like markup) may name an image on the
// network: the window's engine does not fetch it, where an engine as Qt makes it does.
TEST_F(MainWindowTest, TheWindowFetchesNothingATextNamesOnTheNetwork)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The first line of every request.
    QStringList asked;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &asked] {
                asked << QString::fromLatin1(socket->readAll().split('\r').value(0));
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    const auto shown = [&](QQmlEngine &engine, QQuickWindow &window, const char *name) {
        const QByteArray qml = "import QtQuick\nText { text: \"<img src='http://127.0.0.1:"
                             + QByteArray::number(server.serverPort()) + '/' + name + ".png'> 体检报告\" }";
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/tests/PlantedText.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(component.create()));
        if (item)
            item->setParentItem(window.contentItem());
        return item;
    };
    {
        QQmlEngine plain;
        QQuickWindow window;
        window.show();
        const auto item = shown(plain, window, "plain");
        ASSERT_TRUE(item);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() > 0; }, 5000)) << "Qt's own engine fetches it";
        EXPECT_TRUE(asked.first().contains(u"/plain.png")) << asked.first().toStdString();
    }
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    OndravaApplication app(std::move(container), nullptr);
    QQuickWindow *window = app.mainWindow();
    ASSERT_NE(window, nullptr);
    const auto item = shown(app.engine(), *window, "window");
    ASSERT_TRUE(item);
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->property("contentWidth").toReal() > 0; }, 2000));
    QTest::qWait(300);
    for (const QString &line : std::as_const(asked))
        EXPECT_FALSE(line.contains(u"/window.png")) << line.toStdString();

    for (const char *address : {"http://127.0.0.1/a.png", "https://example.org/a.png", "ftp://example.org/a"})
        EXPECT_FALSE(LocalOnlyNetworkFactory::allows(QUrl(QLatin1String(address)))) << address;
    for (const char *address : {"file:///tmp/a.png", "qrc:/Ondrava/Kit/icons/plus.svg", "data:image/png;base64,AAAA"})
        EXPECT_TRUE(LocalOnlyNetworkFactory::allows(QUrl(QLatin1String(address)))) << address;
}

// The home screen's ask box opens the chat with its input holding the keyboard, also when the
// chat is open already and the keyboard was elsewhere.
TEST_F(MainWindowTest, TheHomeAskBoxOpensTheChatReadyForTyping)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = activeMainWindow(app);
        ASSERT_NE(window, nullptr);
        const auto clickAskBox = [&] {
            QQuickItem *box = nullptr;
            if (!QTest::qWaitFor([&] { return (box = findItem(window->contentItem(), QStringLiteral("home-ask-box"))); }))
                return false;
            QTest::mouseClick(window, Qt::LeftButton, {}, box->mapToScene(QPointF(box->width() / 3, box->height() / 2)).toPoint());
            return true;
        };
        ASSERT_TRUE(clickAskBox());
        QQuickItem *input = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return (input = findItem(window->contentItem(), QStringLiteral("问点什么，或让我帮你做点什么")));
        }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }));
        for (const char key : {'h', 'i'})
            QTest::keyClick(window, key);
        EXPECT_EQ(input->property("text").toString(), QStringLiteral("hi"));

        input->setFocus(false);
        ASSERT_FALSE(input->hasActiveFocus());
        ASSERT_TRUE(clickAskBox());
        EXPECT_TRUE(QTest::qWaitFor([&] { return input->hasActiveFocus(); }));
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// Each screen of the window is read from its own file only when it is first shown: none after
// launch, and every entry and route the window offers opens its page without a warning.
TEST_F(MainWindowTest, ReadsEachScreenFromItsOwnFileWhenFirstShown)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        // What waits for the first frame (the link handler, the sleep watch) starts then, once.
        QSignalSpy launched(&app, &OndravaApplication::launched);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(launched.count(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->property("firstFrameDrawn").toBool(); }, 3000));
        QCoreApplication::processEvents();
        EXPECT_EQ(launched.count(), 1);

        // The pages made so far, by whether their file has been read.
        auto pages = [&] {
            QList<QQuickItem *> found;
            for (QQuickItem *item : window->findChildren<QQuickItem *>())
                if (item->property("takesRoute").isValid() && item->property("address").isValid())
                    found << item;
            return found;
        };
        EXPECT_TRUE(pages().isEmpty());
        EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("search-sheet")), nullptr);

        QObject *rootView = window->findChild<QObject *>(QStringLiteral("root-view"));
        ASSERT_NE(rootView, nullptr);
        // A page is shown once it is ready, carries a screen and, for a route, the route on top:
        // as the screen itself holds it where it takes one, so a route that never reaches the
        // screen (which would open it blank) does not count as shown.
        auto shows = [&](const QString &route) {
            for (QQuickItem *page : pages()) {
                QObject *screen = page->property("item").value<QObject *>();
                if (!page->isVisible() || !screen)
                    continue;
                QVariant shown = screen->property("route");
                if (!shown.isValid())
                    shown = page->property("route");
                if (shown.metaType() == QMetaType::fromType<QJSValue>())
                    shown = shown.value<QJSValue>().toVariant();
                if (shown.toMap().value("name").toString() == route)
                    return true;
            }
            return false;
        };
        SidebarNavigation &mac = *app.screens().sidebarNavigation();
        const QStringList entries = rootView->property("rootScreens").toMap().keys();
        ASSERT_GE(entries.size(), 10);
        for (const QString &entry : entries) {
            SCOPED_TRACE(entry.toStdString());
            mac.openItem(entry);
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QString()); }, 2000));
        }
        const QStringList routes = rootView->property("routeScreens").toMap().keys();
        ASSERT_GE(routes.size(), 30);
        for (const QString &route : routes) {
            SCOPED_TRACE(route.toStdString());
            mac.openItem(QStringLiteral("me"));
            app.screens().navigator()->goTo(route);
            // A route of an entry's name opens that entry.
            const QString shown = entries.contains(route) ? QString() : route;
            EXPECT_TRUE(QTest::qWaitFor([&] { return shows(shown); }, 2000));
        }

        // The chat column and the search palette are pages too, made when first asked for.
        app.screens().navigator()->setChatPresented(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("chat-column")); }, 2000));
        mac.setSearching(true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChild<QObject *>(QStringLiteral("search-sheet")); }, 2000));
        mac.setSearching(false);
        constexpr int loaderError = 3; // Loader.Error
        for (QQuickItem *page : pages())
            EXPECT_NE(page->property("status").toInt(), loaderError) << page->property("address").toString().toStdString();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// What the script engine held at start is collected soon after the first screen is up, without
// waiting for a screen change or for the engine's own threshold in the user's first tap.
TEST_F(MainWindowTest, WhatTheStartDroppedIsCollectedOnceTheWindowIsUp)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        // Dropped as the first screen comes, after the sidebar's first selection.
        ASSERT_NE(shownMainWindow(app), nullptr);
        QPointer<QObject> dropped = app.engine().newQObject(new QObject).toQObject();
        ASSERT_TRUE(dropped);
        ASSERT_EVENTUALLY(dropped.isNull(), MainWindowShell::TrimAfterLeavingMs - 300);
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The sidebar clips its rows while they reach past it (a short window), and only then: a clip
// draws them with graphics pipelines of their own, which the window's first frame waits for.
TEST_F(MainWindowTest, TheSidebarClipsItsRowsOnlyWhileTheyReachPastIt)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        QQuickItem *list = nullptr;
        ASSERT_EVENTUALLY((list = findItem(window->contentItem(), QStringLiteral("sidebar-list"))) != nullptr, 2000);
        window->resize(1280, 1200);
        ASSERT_EVENTUALLY(list->height() > list->property("contentHeight").toReal(), 2000);
        EXPECT_FALSE(list->clip());
        window->resize(1280, window->minimumHeight());
        ASSERT_EVENTUALLY(list->height() < list->property("contentHeight").toReal(), 2000);
        EXPECT_TRUE(list->clip());
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A screen left behind goes with its view model and the rows it read while the user looks at
// the next one (before the heap's free pages are given back), and not only when the user leaves
// the window; the search's records and keys go once its sheet is closed.
TEST_F(MainWindowTest, AScreenLeftGoesWithItsViewModel)
{
    WarningCollector warnings;
    {
        auto container = onboarded(inMemoryContainer());
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        SidebarNavigation &sidebar = *app.screens().sidebarNavigation();
        sidebar.openItem(QStringLiteral("finance"));
        QQuickItem *spent = nullptr;
        ASSERT_EVENTUALLY((spent = findItem(window->contentItem(), QStringLiteral("finance-spent"))));
        QPointer<QObject> model;
        for (QQuickItem *item = spent; item && !model; item = item->parentItem())
            if (auto *held = item->property("model").value<QObject *>(); held && held->inherits("FinanceScreenModel"))
                model = held;
        ASSERT_TRUE(model);
        sidebar.openItem(QStringLiteral("home"));
        ASSERT_EVENTUALLY(model.isNull(), MainWindowShell::TrimAfterLeavingMs - 300);

        DataStore &store = app.container().store();
        const QDateTime now = QDateTime::currentDateTime();
        store.context().insert(std::make_shared<Document>(nextRecordNumber<Document>(), QStringLiteral("passport"),
                                                          QStringLiteral("护照"), QString(), QString(), std::nullopt,
                                                          std::nullopt, QString(), std::nullopt, now, now, std::nullopt));
        ASSERT_TRUE(store.save());
        GlobalSearchModel &search = *app.screens().globalSearch();
        search.setReleaseAfterHiddenMs(0);
        sidebar.setSearching(true);
        ASSERT_EVENTUALLY(search.indexedCount() > 0);
        sidebar.setSearching(false);
        ASSERT_EVENTUALLY_EQ(search.indexedCount(), 0);
    }
    EXPECT_TRUE(noWarnings(warnings));
}
