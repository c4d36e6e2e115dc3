// The desktop side of the shell: permissions and their window, the settings rows of the
// desk features, hotkeys, the tray dashboard and its toggle, and the message presenter.
#include "AccessiblePress.h"
#include "UserPreferences.h"
#include "FindItem.h"
#include "HotkeyFeature.h"
#include "AssistSettingsModel.h"
#include "HotkeySettingsModel.h"
#include "DesktopPermissions.h"
#include "DownloadsWatcher.h"
#include "PermissionsWindow.h"
#include "SettingsModel.h"
#include "HolidayStore.h"
#include "TrayDashboardContent.h"
#include "TrayPanelController.h"
#include "TrayToggle.h"
#include "QmlTestHelpers.h"
#include "SystemPresenter.h"
#include "TakingHotkeyRegistrar.h"
#include "TestEnvironment.h"

#include "AppDefaults.h"
#include "X11SyntheticInput.h"
#include "DataStore.h"
#include "JSON.h"
#include "Records.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "Eventually.h"
#include "TestToasts.h"
#include "TestAddressOpener.h"
#include "TestPermissionProbe.h"

namespace {

// One view created offscreen in a window of its own.
struct View
{
    // The order of the members matters: they are destroyed in reverse, so the QML object goes
    // first, then its window and last the engine it runs on.
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QObject> object;
    QString errors;

    // Loads one type of the shell's module. On failure object stays empty and errors says why, so
    // a test asserts on item() before it calls find().
    View(const QString &type, const QVariantMap &properties, QSize size = QSize(540, 900))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(("import Ondrava.Shell\n" + type + " {}").toUtf8(), {});
        errors = component.errorString();
        // Creating from a component with errors crashes in Qt 6.4.
        if (component.isError())
            return;
        // The properties are given at creation, so bindings see their models on the first
        // evaluation.
        object.reset(component.createWithInitialProperties(properties));
        errors = component.errorString();
        if (auto *item = qobject_cast<QQuickItem *>(object.get())) {
            item->setParentItem(window.contentItem());
            // Only the width is imposed; the height stays what the view asks for itself.
            item->setWidth(size.width());
        }
        window.resize(size);
        window.show();
        // Lets the event loop run so that the window and the first layout are done before a test
        // clicks at positions.
        QTest::qWait(30);
    }
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(object.get()); }
    // Searches the QObject tree of the view. Delegates are not found this way; visibleNamed()
    // walks the item tree for those.
    template<typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return object->findChild<T *>(name);
    }
};

// Delegates hang in the item tree, not under their view's QObject children.
void collectVisible(QQuickItem *item, const QString &name, QList<QQuickItem *> &list)
{
    // A hidden item ends the search for its whole branch, so what is found is really on show.
    if (!item->isVisible())
        return;
    if (item->objectName() == name)
        list << item;
    // The search goes on below a match too, so nested items of the same name are listed in order.
    for (QQuickItem *child : item->childItems())
        collectVisible(child, name, list);
}

// Accepts an item or a whole window. The window is needed for parts that are shown over the view
// and not inside it, such as sheets. Anything else gives an empty list.
QList<QQuickItem *> visibleNamed(QObject *root, const QString &name)
{
    QList<QQuickItem *> list;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        collectVisible(item, name, list);
    else if (auto *window = qobject_cast<QQuickWindow *>(root))
        collectVisible(window->contentItem(), name, list);
    return list;
}

// Clicks the middle of an item with a real mouse event, so an item that is covered or disabled
// does not react as it would to a direct call.
void click(QQuickWindow *window, QQuickItem *item)
{
    // Leaves this helper only; the calling test is marked as failed but goes on.
    ASSERT_TRUE(item);
    // Scene coordinates are also the window's coordinates, which is what the mouse event expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// A fixed day, so that texts such as "今天" do not depend on when the tests run.
const Day kSystemToday{2024, 8, 1};

} // namespace

// ---------------------------------------------------------------------------------------------
// Permissions

class PermissionRequests : public OndravaTest
{
};

TEST_F(PermissionRequests, FirstRequestTakesTheDesktopStepLaterOnesOnlyOpenSettings)
{
    // The probe replaces the desktop: it answers what is granted and lists which requests and
    // which settings were opened. The monitor keeps a pointer to it, so it is declared first.
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    // The constructor already read every state.
    for (DesktopPermission p : Permissions::all())
        EXPECT_EQ(monitor.state(p), PermissionState::notDetermined) << Permissions::rawValue(p).toStdString();

    // Not granted by the first step: the settings open as well, and the card reads denied.
    monitor.request(DesktopPermission::accessibility);
    EXPECT_EQ(probe.requested, QList<DesktopPermission>{DesktopPermission::accessibility});
    EXPECT_EQ(probe.settingsOpened, QList<DesktopPermission>{DesktopPermission::accessibility});
    // Still not granted, but asked for once: that turns notDetermined into denied.
    EXPECT_EQ(monitor.state(DesktopPermission::accessibility), PermissionState::denied);
    EXPECT_EQ(Permissions::label(monitor.state(DesktopPermission::accessibility)), QStringLiteral("未开启"));

    // The second request only opens the settings, never the desktop step again.
    monitor.request(QStringLiteral("accessibility"));
    // The list of requests has not grown while the settings were opened a second time. The
    // permission is passed by its raw name here, as QML would do it.
    EXPECT_EQ(probe.requested.size(), 1);
    EXPECT_EQ(probe.settingsOpened.size(), 2);

    // The Downloads folder is read only from its first request on, and no settings open for it.
    probe.grantedSet << DesktopPermission::downloads;
    monitor.refresh();
    // Already granted in the probe, yet shown as undecided: reading the folder could itself bring
    // up a question to the user, so the state stays unread until it is asked for.
    EXPECT_EQ(monitor.state(DesktopPermission::downloads), PermissionState::notDetermined);
    monitor.request(DesktopPermission::downloads);
    EXPECT_EQ(monitor.state(DesktopPermission::downloads), PermissionState::granted);
    // Still two, both from accessibility.
    EXPECT_EQ(probe.settingsOpened.size(), 2);
}

TEST_F(PermissionRequests, GrantedByTheFirstStepOpensNoSettings)
{
    TestPermissionProbe probe;
    // The probe grants this one while the request is running, so the state read right after it is
    // already granted.
    probe.grantOnRequest = {DesktopPermission::accessibility};
    PermissionsMonitor monitor(&probe);
    // Attached after construction, so the first reading of the states is not counted.
    QSignalSpy changed(&monitor, &PermissionsMonitor::statesChanged);
    monitor.request(DesktopPermission::accessibility);
    EXPECT_TRUE(probe.settingsOpened.isEmpty());
    // The request is remembered even though it was granted at once. If the permission is taken
    // away later, the state is then denied and not undecided.
    EXPECT_TRUE(appDefaults().boolean(QStringLiteral("permission.accessibility.requested")));
    EXPECT_EQ(monitor.state(DesktopPermission::accessibility), PermissionState::granted);
    // The whole request reports one change, not one for each step.
    EXPECT_EQ(changed.count(), 1);
}

class PermissionsViews : public OndravaTest
{
};

TEST_F(PermissionsViews, CardsShowStateActionAndHintAndUpdateAtOnce)
{
    TestPermissionProbe probe;
    // Sets up three kinds of card: screen recording is granted, accessibility was asked for before
    // and is not granted, and the rest are undecided.
    probe.grantedSet = {DesktopPermission::screenRecording};
    // Stored before the monitor is made, because its constructor reads the states.
    appDefaults().setValue(Permissions::requestedKey(DesktopPermission::accessibility), true);
    PermissionsMonitor monitor(&probe);
    WarningCollector warnings;
    View view(QStringLiteral("PermissionsView"), {{"monitor", QVariant::fromValue<QObject *>(&monitor)}});
    ASSERT_TRUE(view.item()) << view.errors.toStdString();
    // The view switches polling on by being there; nothing in the test starts it.
    EXPECT_TRUE(monitor.polling());

    // Granted: no button; denied: the button to the settings and the written step.
    EXPECT_TRUE(visibleNamed(view.object.get(), QStringLiteral("permission-screenRecording")).isEmpty());
    const auto accessibility = visibleNamed(view.object.get(), QStringLiteral("permission-accessibility"));
    // Asserted before indexing: an empty list would crash the next line.
    ASSERT_EQ(accessibility.size(), 1);
    EXPECT_EQ(accessibility[0]->property("text").toString(), QStringLiteral("去系统设置开启"));
    const auto hints = visibleNamed(view.object.get(), QStringLiteral("permission-hint"));
    // Only the denied card carries a hint, neither the granted nor the undecided ones.
    ASSERT_EQ(hints.size(), 1);
    EXPECT_EQ(hints[0]->property("text").toString(), Permissions::howTo(DesktopPermission::accessibility));

    // Pressing "开启" turns the card to denied without waiting for a tick.
    const auto calendar = visibleNamed(view.object.get(), QStringLiteral("permission-calendar"));
    ASSERT_EQ(calendar.size(), 1);
    EXPECT_EQ(calendar[0]->property("text").toString(), QStringLiteral("开启"));
    click(&view.window, calendar[0]);
    // The probe grants nothing here, so the click runs the first request and ends in denied.
    EXPECT_EQ(monitor.state(DesktopPermission::calendar), PermissionState::denied);
    // The state has changed already; the card's new hint needs a turn of the event loop to appear.
    QTest::qWait(20);
    EXPECT_EQ(visibleNamed(view.object.get(), QStringLiteral("permission-hint")).size(), 2);

    // Return is "完成".
    QSignalSpy done(view.object.get(), SIGNAL(done()));
    // Key events go to the item with the focus, so without this line Return would not reach the
    // view.
    view.item()->forceActiveFocus();
    QTest::keyClick(&view.window, Qt::Key_Return);
    EXPECT_EQ(done.count(), 1);
    // Destroying the view has to stop the polling, otherwise the monitor would keep asking the
    // desktop with nobody looking.
    view.object.reset();
    EXPECT_FALSE(monitor.polling());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(PermissionsViews, OneWindowShownAgainAfterClosing)
{
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WarningCollector warnings;
    PermissionsWindow windows(&engine, &monitor);
    windows.show();
    // Kept so that the later calls can be compared with it: there is to be one window, not a new
    // one for each call.
    QQuickWindow *first = windows.window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->objectName(), QStringLiteral("mac-permissions-window"));
    windows.show();
    EXPECT_EQ(windows.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(monitor.polling());

    // Closing hides the window without destroying it, which is why first may still be used below.
    first->close();
    QTest::qWait(20);
    // A hidden window must not poll either, although its view still exists.
    EXPECT_FALSE(monitor.polling());
    windows.show();
    EXPECT_EQ(windows.window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Hotkeys and the assist settings rows

class Hotkeys : public OndravaTest
{
protected:
    // Keeps the key grabs in memory instead of asking the desktop for them. The state shares
    // ownership of it.
    std::shared_ptr<TakingHotkeyRegistrar> taking = std::make_shared<TakingHotkeyRegistrar>();
    // A plain pointer for looking inside. It is initialised from the member above, so the order of
    // these declarations must stay.
    TakingHotkeyRegistrar *registrar = taking.get();
    HotkeyState state{taking};
    // Gives four features an empty action, so they count as present and can be registered.
    void SetUp() override
    {
        for (const char *id : {"quickAsk", "autoFill", "calendar", "launcher"})
            state.setAction(QString::fromLatin1(id), [] {});
    }
    // Takes the actions away again from all features, so also from those a test has set itself.
    void TearDown() override
    {
        for (const HotkeyFeature &feature : HotkeyFeature::all())
            state.setAction(feature.id, {});
    }
    // Dereferences the lookup without a check, so the id has to be one that exists.
    static HotkeyFeature feature(const char *id) { return *HotkeyFeature::byId(QString::fromLatin1(id)); }
};

TEST_F(Hotkeys, ApplyRegistersReportsClashesAndRefusals)
{
    const int revision = state.revision();
    // An empty result means success; otherwise the result is the message for the user.
    EXPECT_FALSE(feature("quickAsk").apply(state));
    EXPECT_FALSE(feature("autoFill").apply(state)); // same key, other modifiers: no clash
    EXPECT_EQ(registrar->held.size(), 2);
    // Every apply() raises the revision by one, which is how views notice a change.
    EXPECT_EQ(state.revision(), revision + 2);

    // Another feature already holds the combination.
    registrar->held.insert(QStringLiteral("launcher"), *feature("calendar").combo());
    // The message names the combination and the feature that holds it, so the user knows what to
    // change.
    EXPECT_EQ(feature("calendar").apply(state), QStringLiteral("Ctrl+Alt+C 已用于「应用启动器」，请换一个"));
    EXPECT_FALSE(registrar->held.contains(QStringLiteral("calendar")));
    // Freed again, so the next failure can only come from the refusal.
    registrar->held.remove(QStringLiteral("launcher"));

    // Now the registrar itself says no, as the desktop does when another program holds the keys.
    // The message differs from that of a clash inside the application.
    registrar->refuse = true;
    EXPECT_EQ(feature("calendar").apply(state), QStringLiteral("Ctrl+Alt+C 已被系统或其他应用占用，请换一个"));
    // The same text stays in the state, so a settings row can still show it after the call has
    // returned.
    EXPECT_EQ(state.error(QStringLiteral("calendar")),
              QStringLiteral("Ctrl+Alt+C 已被系统或其他应用占用，请换一个"));

    // Switched off: unregistered, the error gone.
    appDefaults().setValue(QStringLiteral("hotkey.calendar.enabled"), false);
    // Switching off is a success, and it also clears the refusal left from before.
    EXPECT_FALSE(feature("calendar").apply(state));
    EXPECT_TRUE(state.error(QStringLiteral("calendar")).isEmpty());

    // A value that is no Boolean counts as on; a cleared combination has none.
    appDefaults().setValue(QStringLiteral("hotkey.calendar.enabled"), QStringLiteral("maybe"));
    EXPECT_TRUE(feature("calendar").isEnabled());
    appDefaults().setValue(QStringLiteral("hotkey.calendar.combo"), QStringLiteral("none"));
    // "none" is a stored value with a meaning: it is kept apart from a missing value, for which
    // the default combination would apply.
    EXPECT_FALSE(feature("calendar").combo());
    // Without a combination there is nothing to register, and that is no error.
    EXPECT_FALSE(feature("calendar").apply(state));

    // Without an X11 session nothing can be registered, and the row says why.
    HotkeyState noSession;
    // This state was made without a registrar, which stands for a session in which keys cannot be
    // grabbed.
    noSession.setAction(QStringLiteral("quickAsk"), [] {});
    EXPECT_EQ(feature("quickAsk").apply(noSession), QStringLiteral("Ctrl+Alt+Space 无法注册：全局快捷键需要 X11 会话"));
}

TEST_F(Hotkeys, AssistSwitchesWriteTheirKeysAndTurnTheHintOffWithAutofill)
{
    // The field hint has to start switched on, or there would be nothing for the autofill switch
    // to turn off.
    appDefaults().setValue(QStringLiteral("autofill.watchFields"), true);
    appDefaults().setValue(QStringLiteral("hotkey.quickAsk.combo"), QStringLiteral("none"));
    // Read through a reference by the model's callback, so changing it later acts like granting
    // the permission outside the application.
    bool trusted = false;
    int watcherRefreshes = 0;
    // The three callbacks are, in order, whether the permission is given, what to do when the
    // watcher has to look again, and whether the session is Wayland. The last one is left empty
    // here.
    AssistSettingsModel model(state, {[&] { return trusted; }, [&] { ++watcherRefreshes; }, {}});
    // The switch stays on although the combination is cleared: enabled and combination are stored
    // apart, and the subtitle shows "未设置" in place of the keys.
    EXPECT_TRUE(model.quickAsk());
    EXPECT_TRUE(model.watcher());
    EXPECT_EQ(model.quickAskSubtitle(), QStringLiteral("在任何 App 里按 未设置 呼出，自动带上选中的文字"));
    EXPECT_EQ(model.autoFillSubtitle(), QStringLiteral("按 Alt+Super+Space 选择证件号码、手机号，验证身份后填进当前输入框"));

    // Autofill off with the hint on: the hint goes off, is stored off and the watcher hears it.
    model.setAutoFill(false);
    EXPECT_FALSE(model.watcher());
    // Read with true as the default, so a key that was never written would fail here. The hint
    // must be stored as off, not merely missing.
    EXPECT_FALSE(appDefaults().boolean(QStringLiteral("autofill.watchFields"), true));
    EXPECT_FALSE(appDefaults().boolean(QStringLiteral("hotkey.autoFill.enabled"), true));
    EXPECT_EQ(watcherRefreshes, 1);
    // On again: the hint stays off; off again with the hint off: only the feature's key.
    model.setAutoFill(true);
    // Switching on registers the keys straight away.
    EXPECT_TRUE(registrar->held.contains(QStringLiteral("autoFill")));
    model.setAutoFill(false);
    EXPECT_FALSE(model.watcher());
    // The hint was off already, so the watcher is not told a second time.
    EXPECT_EQ(watcherRefreshes, 1);
    EXPECT_FALSE(registrar->held.contains(QStringLiteral("autoFill")));

    // A clash keeps the switch on and shows its error.
    registrar->held.insert(QStringLiteral("launcher"), *feature("autoFill").combo());
    model.setAutoFill(true);
    // The switch shows what the user wants, not whether the grab worked; the failure is reported
    // beside it.
    EXPECT_TRUE(model.autoFill());
    EXPECT_EQ(model.autoFillError(), QStringLiteral("Alt+Super+Space 已用于「应用启动器」，请换一个"));

    EXPECT_EQ(model.permissionsSubtitle(), QStringLiteral("辅助功能未开启：随手问读不到选中文字，速填改为复制"));
    // Coming back to the application after granting it in the desktop's settings.
    trusted = true;
    QSignalSpy changed(&model, &AssistSettingsModel::changed);
    // Emits the application's own signal, which stands for the user returning from another window.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(changed.count(), 1);
    // The text is asked for anew and follows the changed flag; the model was not told about the
    // permission in any other way.
    EXPECT_EQ(model.permissionsSubtitle(), QStringLiteral("辅助功能已开启"));
}

TEST_F(Hotkeys, SettingsRowsLoadAndFollowTheirModels)
{
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    bool trusted = false;
    AssistSettingsModel assist(state, {[&] { return trusted; }, {}, {}});
    // While this holds a text, switching start at login on or off fails with it.
    std::optional<QString> refusal = QStringLiteral("没有权限写入自启动目录");
    bool loginOn = false;
    TestToasts toasts;
    SettingsModel settings({[&](bool on) -> std::optional<QString> {
                                   if (refusal)
                                       return refusal;
                                   // Changed only when the request is accepted, so after a refusal
                                   // the second callback still answers with the old value.
                                   loginOn = on;
                                   return std::nullopt;
                               },
                               [&] { return loginOn; }, &toasts});
    WarningCollector warnings;
    View view(QStringLiteral("SettingsRows"), {{"model", QVariant::fromValue<QObject *>(&settings)},
                                                  {"assist", QVariant::fromValue<QObject *>(&assist)},
                                                  {"monitor", QVariant::fromValue<QObject *>(&monitor)}});
    ASSERT_TRUE(view.item()) << view.errors.toStdString();
    // The hotkey sheet changes the same grabs as the assist switches.
    auto *hotkeyRow = view.find(QStringLiteral("hotkey-settings"));
    ASSERT_TRUE(hotkeyRow);
    // The same object and not a copy: with a state of its own the sheet would not see the keys
    // that the assist switches hold.
    EXPECT_EQ(hotkeyRow->property("model").value<HotkeySettingsModel *>()->state(), &state);

    // A refused start at login shows the toast and the switch goes back off.
    auto *login = view.find(QStringLiteral("login-item-toggle"));
    ASSERT_TRUE(login);
    // The row itself is not clicked but the switch within it, which carries its own name.
    click(&view.window, login->findChild<QQuickItem *>(QStringLiteral("toggle-switch")));
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("设置失败：没有权限写入自启动目录")});
    // The switch needs a turn of the event loop to follow the model back to off.
    QTest::qWait(10);
    EXPECT_FALSE(login->property("isOn").toBool());
    // From now on the change is accepted, so the same click switches it on and it stays on.
    refusal.reset();
    click(&view.window, login->findChild<QQuickItem *>(QStringLiteral("toggle-switch")));
    EXPECT_TRUE(settings.loginItem());
    EXPECT_TRUE(login->property("isOn").toBool());

    // The hint row lives only while autofill is on.
    auto *hint = view.find(QStringLiteral("autofill-hint-toggle"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    // Goes through the visible switch and not the model, so the chain from click to model to the
    // hidden row is covered.
    click(&view.window, view.find(QStringLiteral("autofill-toggle"))->findChild<QQuickItem *>(QStringLiteral("toggle-switch")));
    EXPECT_FALSE(assist.autoFill());
    EXPECT_FALSE(hint->isVisible());

    // The permissions row opens the sheet; it is the permissions view.
    auto *row = view.find(QStringLiteral("mac-permissions"));
    ASSERT_TRUE(row);
    // The row invites the user to act as long as the permission is missing; the text is gone at
    // the end, once it is given.
    EXPECT_EQ(row->property("trailing").toString(), QStringLiteral("去开启"));
    click(&view.window, row);
    QTest::qWait(30);
    // Polling shows that the real permissions view is open in the sheet, since that view is what
    // starts it.
    EXPECT_TRUE(monitor.polling());
    // "完成" dismisses the sheet; polling ends and the trust is read again.
    const auto done = visibleNamed(&view.window, QStringLiteral("permissions-done"));
    // Searched from the window, because the sheet is not part of the row that opened it.
    ASSERT_EQ(done.size(), 1);
    // Set before the click: the model reads the permission again when the sheet is dismissed, and
    // has to find it given by then.
    trusted = true;
    click(&view.window, done[0]);
    // Long enough for the sheet to be gone, as its view keeps polling until then.
    QTest::qWait(400);
    EXPECT_FALSE(monitor.polling());
    EXPECT_TRUE(assist.trusted());
    EXPECT_TRUE(row->property("trailing").toString().isEmpty());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(Hotkeys, UnderWaylandTheAutofillRowsSayWhyAndTheHintIsOff)
{
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    // Both kinds of session run through the same checks, so a notice that is always shown would
    // fail the second pass.
    for (const bool wayland : {true, false}) {
        // The permission is given in both passes, which leaves the session as the only difference.
        AssistSettingsModel assist(state, {[] { return true; }, {}, [wayland] { return wayland; }});
        SettingsModel desktop({[](bool) { return std::optional<QString>(); }, [] { return false; }, {}});
        UserPreferences settings(appDefaults());
        WarningCollector warnings;
        View view(QStringLiteral("SettingsRows"), {{"model", QVariant::fromValue<QObject *>(&desktop)},
                                                      {"assist", QVariant::fromValue<QObject *>(&assist)},
                                                      {"monitor", QVariant::fromValue<QObject *>(&monitor)},
                                                      {"settings", QVariant::fromValue<QObject *>(&settings)}});
        ASSERT_TRUE(view.item()) << view.errors.toStdString();
        // The row is not there right after creation, so it is waited for before the pointer is
        // fetched.
        ASSERT_EVENTUALLY(view.find(QStringLiteral("autofill-session-notice")) != nullptr);
        auto *notice = view.find(QStringLiteral("autofill-session-notice"));
        EXPECT_EQ(notice->isVisible(), wayland);
        EXPECT_EQ(notice->property("text").toString().startsWith(QStringLiteral("表单速填需要 X11 会话")), wayland);
        // Under Wayland the hint's switch is disabled, since what it would switch cannot work
        // there.
        EXPECT_EQ(view.find(QStringLiteral("autofill-hint-toggle"))->isEnabled(), !wayland);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

class AppearanceChoice : public OndravaTest
{
};

TEST_F(AppearanceChoice, TheDesktopPageStoresTheChosenAppearance)
{
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    // Made without a registrar: no key is grabbed, as this page is only looked at for its
    // appearance row.
    HotkeyState hotkeys;
    AssistSettingsModel assist(hotkeys, {[] { return false; }, {}, {}});
    SettingsModel desktop({[](bool) { return std::optional<QString>(); }, [] { return false; }, {}});
    // Works on the application's defaults, so that a second object over the same defaults can
    // check what was stored.
    UserPreferences settings(appDefaults());
    WarningCollector warnings;
    View view(QStringLiteral("SettingsRows"), {{"model", QVariant::fromValue<QObject *>(&desktop)},
                                                  {"assist", QVariant::fromValue<QObject *>(&assist)},
                                                  {"monitor", QVariant::fromValue<QObject *>(&monitor)},
                                                  {"settings", QVariant::fromValue<QObject *>(&settings)}});
    ASSERT_TRUE(view.item()) << view.errors.toStdString();
    ASSERT_EVENTUALLY(view.find(QStringLiteral("appearance-picker")) != nullptr);
    auto *picker = view.find(QStringLiteral("appearance-picker"));
    // Nothing has been chosen yet, so this is the default.
    EXPECT_EQ(picker->property("selected").toString(), QStringLiteral("system"));
    // The three segments, in order: follow the system, light, dark.
    const auto tap = [&](int segment) {
        // The middle of a third is (2 * segment + 1) / 6 of the width: a picker 300 wide is hit at
        // 50, 150 and 250.
        const QPointF at = picker->mapToScene(QPointF(picker->width() * (2 * segment + 1) / 6, picker->height() / 2));
        QTest::mouseClick(&view.window, Qt::LeftButton, {}, at.toPoint());
    };
    tap(2);
    EXPECT_EQ(settings.appearance(), QStringLiteral("dark"));
    EXPECT_EQ(UserPreferences(appDefaults()).appearance(), QStringLiteral("dark")); // stored, not only shown
    tap(1);
    EXPECT_EQ(settings.appearance(), QStringLiteral("light"));
    // The picker follows the stored value back, so what is selected on screen and what is saved
    // agree.
    EXPECT_EQ(picker->property("selected").toString(), QStringLiteral("light"));
    // Following the system is stored like the other two choices and can be returned to.
    tap(0);
    EXPECT_EQ(settings.appearance(), QStringLiteral("system"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The Downloads switch asks once before it first turns on.
TEST_F(AppearanceChoice, TheDownloadsSwitchExplainsBeforeItFirstTurnsOn)
{
    TestPermissionProbe probe;
    PermissionsMonitor monitor(&probe);
    HotkeyState hotkeys;
    AssistSettingsModel assist(hotkeys, {[] { return false; }, {}, {}});
    SettingsModel desktop({[](bool) { return std::optional<QString>(); }, [] { return false; }, {}});
    // A temporary folder takes the place of the user's Downloads, so no real file is read or
    // moved.
    QTemporaryDir downloads;
    // Declared before the view, which holds a pointer to it, so it is destroyed after the view.
    auto watcher = std::make_unique<DownloadsWatcher>(appDefaults(), nullptr, nullptr, nullptr, downloads.path());
    WarningCollector warnings;
    View view(QStringLiteral("SettingsRows"), {{"model", QVariant::fromValue<QObject *>(&desktop)},
                                                  {"assist", QVariant::fromValue<QObject *>(&assist)},
                                                  {"monitor", QVariant::fromValue<QObject *>(&monitor)},
                                                  {"downloads", QVariant::fromValue<QObject *>(watcher.get())}});
    ASSERT_TRUE(view.item()) << view.errors.toStdString();
    ASSERT_EVENTUALLY(view.find(QStringLiteral("downloads-filing")) != nullptr);
    auto *row = view.find(QStringLiteral("downloads-filing"));
    auto *toggle = row->findChild<QQuickItem *>(QStringLiteral("toggle-switch"));
    ASSERT_TRUE(toggle);

    // First switch-on: only the explanation; the switch stays off.
    click(&view.window, toggle);
    // The click is answered by the explanation alone. The switch must not appear on in the
    // meantime, or it would claim something the watcher is not doing.
    EXPECT_TRUE(row->property("explain").toBool());
    EXPECT_FALSE(watcher->property("enabled").toBool());
    EXPECT_FALSE(toggle->property("checked").toBool());
    // The explanation lies over the rows, so its button is looked up from the window.
    const auto continueButton = visibleNamed(&view.window, QStringLiteral("downloads-filing-continue"));
    ASSERT_EQ(continueButton.size(), 1);
    click(&view.window, continueButton[0]);
    // Waited for, since the setting is changed after the button's click has been worked off.
    ASSERT_EVENTUALLY(watcher->property("enabled").toBool());
    EXPECT_TRUE(toggle->property("checked").toBool());
    ASSERT_EVENTUALLY(!row->property("explain").toBool());

    // Afterwards the switch acts at once.
    click(&view.window, toggle);
    EXPECT_FALSE(watcher->property("enabled").toBool());
    // Switching on for the second time gives no explanation; that it was read once is remembered
    // through switching off.
    click(&view.window, toggle);
    EXPECT_TRUE(watcher->property("enabled").toBool());
    EXPECT_FALSE(row->property("explain").toBool());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The key grab itself, on a real X display: the test runs again in a child on the xcb platform.
TEST(X11Hotkeys, GrabOnTheRootWindowRunsItsActionUntilReleased)
{
    // Decides which of two processes this is. On another platform it acts as the parent, which
    // starts the child and judges its output; on xcb it does the grabbing itself.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Overrides only the platform; the rest of the environment, the display included, is
        // passed on.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The filter repeats this test's own name. If the test is renamed, the text has to change
        // with it, or the child would run nothing.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=X11Hotkeys.GrabOnTheRootWindowRunsItsActionUntilReleased")});
        // Gives the child 20 seconds; one that hangs fails here instead of blocking the whole run.
        ASSERT_TRUE(child.waitForFinished(20000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // The exit code is not enough, because a run in which no test matched or the test was
        // skipped ends with 0 too.
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        // The parent is done; the rest is for the child, which has an X connection.
        return;
    }
    auto registrar = createX11HotkeyRegistrar();
    ASSERT_TRUE(registrar);
    // Sends key presses to the X server, so the grab is triggered as by a keyboard and not by
    // calling the action.
    X11SyntheticInput input;
    if (!input.isAvailable())
        GTEST_SKIP() << input.errorString().toStdString();
    int runs = 0;
    const KeyCombo combo{'k', KeyCombo::control | KeyCombo::alt | KeyCombo::shift};
    // An assertion, because without the grab the key press would go to whatever window has the
    // focus.
    ASSERT_TRUE(registrar->registerHotkey(QStringLiteral("test"), combo, [&] { ++runs; }));
    EXPECT_EQ(registrar->registration(QStringLiteral("test")), combo);
    ASSERT_TRUE(input.sendKeyChord(QStringLiteral("ctrl+alt+shift+k")));
    // The press travels through the X server and returns as an event, so the count is polled for
    // up to 3 seconds.
    ASSERT_EVENTUALLY_EQ(runs, 1, 3000);

    registrar->unregisterHotkey(QStringLiteral("test"));
    EXPECT_FALSE(registrar->registration(QStringLiteral("test")));
    ASSERT_TRUE(input.sendKeyChord(QStringLiteral("ctrl+alt+shift+k")));
    // A fixed wait, because something that should not happen cannot be waited for; a press still
    // being handled gets 300 ms to show up.
    QTest::qWait(300);
    EXPECT_EQ(runs, 1);
}

// ---------------------------------------------------------------------------------------------
// Tray dashboard and its toggle

namespace {
// Writes down which action the toggle chose. Its calls do not change visible, so each case starts
// from exactly the state it sets.
class FakeHost : public TrayPanelHost
{
public:
    bool visible = false;
    std::optional<QRect> tray;
    QStringList calls;
    bool panelVisible() const override { return visible; }
    // The flag is part of the record, since closing by the toggle has to give the focus back to
    // the window that had it.
    void hidePanel(bool restoreFocus) override { calls << (restoreFocus ? "hide(focus)" : "hide"); }
    std::optional<QRect> trayGeometry() const override { return tray; }
    // Two screens side by side: x runs from 0 to 1919 on the first and from 1920 to 3199 on the
    // second.
    QList<QRect> screens() const override { return {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}; }
    void showPanelAtTray(const QRect &) override { calls << "tray"; }
    void showPanelFloating() override { calls << "floating"; }
};
} // namespace

TEST(TrayToggleTest, HidesAnOpenPanelElseOpensWhereTheIconCanBeReached)
{
    struct Case
    {
        const char *name;
        bool visible;
        std::optional<QRect> tray;
        const char *call;
    };
    // An icon at x 3000 lies on the second screen and can be used, one at 5000 lies on none. A
    // missing place, an empty rectangle and a place off the screens are all treated alike: the
    // panel floats.
    const Case cases[] = {
        {"open panel closes, even with a reachable icon", true, QRect(1800, 0, 24, 24), "hide(focus)"},
        {"icon on the second screen", false, QRect(3000, 0, 24, 24), "tray"},
        {"no tray", false, std::nullopt, "floating"},
        {"icon without a place", false, QRect(), "floating"},
        {"icon off every screen", false, QRect(5000, 0, 24, 24), "floating"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case, so that the list holds the calls of one toggle only.
        FakeHost host;
        host.visible = c.visible;
        host.tray = c.tray;
        TrayToggle::toggle(host);
        // Compares the whole list, so a second call, such as hiding and then showing again, would
        // fail too.
        EXPECT_EQ(host.calls, QStringList{QString::fromLatin1(c.call)});
    }

    // The panel is centred on the icon: its middle is 900 + 12 = 912, minus half of 340 gives x
    // 742. The y of 28 is the icon's height of 24 plus a gap of 4.
    const QRect screen(0, 0, 1920, 1080);
    const QSize panel(340, 500);
    // Top bar: below the icon; bottom panel: above it; near the right edge: kept on screen.
    EXPECT_EQ(TrayToggle::panelPosition(QRect(900, 0, 24, 24), panel, screen), QPoint(742, 28));
    // The icon sits at the bottom, so the panel goes above it: 1056 - 500 - 4 = 552.
    EXPECT_EQ(TrayToggle::panelPosition(QRect(900, 1056, 24, 24), panel, screen), QPoint(742, 552));
    // Centring would give 1910 - 170 = 1740, and the panel would stick out on the right, so x is
    // held at 1580.
    EXPECT_EQ(TrayToggle::panelPosition(QRect(1900, 0, 20, 24), panel, screen).x(), 1920 - 340);
    // Centred across the screen, (1920 - 340) / 2 = 790, and 8 below its top edge.
    EXPECT_EQ(TrayToggle::floatingPosition(panel, screen), QPoint(790, 8));
}

class TrayDashboardPanelTest : public OndravaTest
{
};

TEST_F(TrayDashboardPanelTest, RowsOfBriefUpcomingAndToolsRunFromKeyboard)
{
    auto store = DataStore::inMemory();
    auto &context = store->context();
    // Five items are stored, and three are expected as rows: the panel cuts the list short.
    context.insert(std::make_shared<BriefingRecord>(
        kSystemToday, R"({"headline":"五件事","items":[{"title":"一","detail":"","prompt":"p1"},{"title":"二","detail":"",
        "prompt":"p2"},{"title":"三","detail":"","prompt":"p3"},{"title":"四","detail":"","prompt":"p4"},
        {"title":"五","detail":"","prompt":"p5"}]})"));
    // One reminder for each of eight days, starting with the fixed day. Again only the first three
    // appear, with ids 10 to 12.
    for (int i = 0; i < 8; ++i)
        context.insert(std::make_shared<Reminder>(10 + i, QStringLiteral("事%1").arg(i), QString(),
                                                  kSystemToday.adding(i).dayNumber(), QString(), false, std::nullopt,
                                                  QDateTime::currentDateTime()));
    store->save();

    HotkeyState state;
    int calculatorRuns = 0;
    // A tool gets a row only if it has an action, so these lines decide which tools are listed.
    state.setAction(QStringLiteral("calculator"), [&] { ++calculatorRuns; });
    // This one has an action too and must still be left out, because it is the tray panel itself.
    state.setAction(QStringLiteral("menuBar"), [] {});
    // Switched off is not the same as missing: the clipboard keeps its row, which says "已关闭" where
    // the keys would be.
    appDefaults().setValue(QStringLiteral("hotkey.clipboard.enabled"), false);
    state.setAction(QStringLiteral("clipboard"), [] {});

    QStringList closes;
    TrayDashboardDeps env;
    env.tools = [&state] { return TrayPanelController::tools(state); };
    // Notes each closing and whether Escape or a chosen row caused it.
    env.close = [&](bool escape) { closes << (escape ? "escape" : "action"); };
    // The day is passed in, so the first reminder falls on "今天" whatever the real date is.
    TrayDashboardContent content(store.get(), nullptr, env, kSystemToday);

    QStringList ids;
    for (const QVariant &item : content.items())
        ids << item.toMap().value("id").toString();
    // The tray's own feature never has a row; tools without their code in this build neither.
    EXPECT_EQ(ids, (QStringList{"briefing-0", "briefing-1", "briefing-2", "upcoming-r10",
                                "upcoming-r11", "upcoming-r12", "menubar-clipboard",
                                "menubar-calculator"}))
        << ids.join(u',').toStdString();
    // Rows 0 to 2 are the briefing, 3 to 5 the upcoming days, 6 and 7 the tools.
    EXPECT_EQ(content.items()[3].toMap().value("trailing").toString(), QStringLiteral("今天"));
    EXPECT_EQ(content.items()[6].toMap().value("trailing").toString(), QStringLiteral("已关闭"));
    EXPECT_EQ(content.items()[7].toMap().value("trailing").toString(), QStringLiteral("Ctrl+Alt+="));
    EXPECT_FALSE(content.lunarText().isEmpty());

    WarningCollector warnings;
    View view(QStringLiteral("TrayDashboard"), {{"content", QVariant::fromValue<QObject *>(&content)}},
              QSize(340, 800));
    ASSERT_TRUE(view.item()) << view.errors.toStdString();
    // The keys below are handled by the view and reach it only while it has the focus.
    view.item()->forceActiveFocus();
    // Up from no choice is the last row; Return runs it after closing the dashboard.
    QTest::keyClick(&view.window, Qt::Key_Up);
    // There are eight rows, so going up from -1 wraps around to 7.
    EXPECT_EQ(content.selection(), 7);
    QTest::keyClick(&view.window, Qt::Key_Return);
    EXPECT_EQ(calculatorRuns, 1);
    // A screen reader's press runs a row too.
    EXPECT_TRUE(pressAccessibly(findItem(view.item(), QStringLiteral("menubar-calculator"))));
    // The press went past the keyboard selection and straight to the row, and still ran the same
    // action.
    EXPECT_EQ(calculatorRuns, 2);
    QTest::keyClick(&view.window, Qt::Key_Escape);
    // Both ways of running a row close the panel as "action"; only the key closes it as "escape".
    EXPECT_EQ(closes, (QStringList{"action", "action", "escape"}));
    // Called when the panel is shown again: the old choice is dropped, so that Return does not run
    // a row the user has not picked this time.
    content.appeared();
    EXPECT_EQ(content.selection(), -1);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(TrayDashboardPanelTest, PanelTogglesAsAFloatingWindowWithoutATray)
{
    auto store = DataStore::inMemory();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WarningCollector warnings;
    // Only the store is set, so the panel has to cope with the other dependencies left at their
    // defaults.
    TrayPanelDeps env;
    env.store = store.get();
    TrayPanelController panel(&engine, env);
    panel.toggle();
    // The window is there after the first toggle, and the pointer is needed in each line that
    // follows.
    ASSERT_TRUE(panel.window());
    EXPECT_TRUE(panel.window()->isVisible());
    EXPECT_EQ(panel.window()->width(), 340);
    // The same call closes the panel again. The window is hidden but kept, so it can still be
    // asked for its visibility.
    panel.toggle();
    EXPECT_FALSE(panel.window()->isVisible());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// ---------------------------------------------------------------------------------------------
// Message presenter

TEST(PresenterAddresses, EveryPartIsCheckedAndEncoded)
{
    // One address to build and the text it must give. The builders run while the table is filled;
    // the loop only compares.
    struct Case
    {
        const char *name;
        QString address;
        QString expected; // empty: refused
    };
    // Holds the characters that separate fields in an address, together with a space, a line break
    // and a character outside ASCII. Left unencoded, the & would start a new field and cut the
    // message short.
    const QString body = QStringLiteral("a&b=c?d+e f\n你");
    // The number loses its spaces and dashes but keeps a leading plus. Anything else in it refuses
    // the whole address instead of being removed: dropping just the "?" from "10086?body=x" would
    // send the text to some other recipient or alter it.
    const Case cases[] = {
        {"sms with spaces and dashes", SystemPresenter::smsAddress(QStringLiteral("138-0000 0000"), body),
         QStringLiteral("sms:13800000000?body=a%26b%3Dc%3Fd%2Be%20f%0A%E4%BD%A0")},
        {"sms carrying a second field", SystemPresenter::smsAddress(QStringLiteral("10086?body=x"), body), {}},
        {"sms to a name", SystemPresenter::smsAddress(QStringLiteral("妈妈"), body), {}},
        {"sms with an empty body", SystemPresenter::smsAddress(QStringLiteral("+8613800000000"), QString()),
         QStringLiteral("sms:+8613800000000?body=")},
        {"mail whose subject holds &body=",
         SystemPresenter::mailAddress(QStringLiteral("a@b.org"), QStringLiteral("x&body=y"), QStringLiteral("z")),
         QStringLiteral("mailto:a@b.org?subject=x%26body%3Dy&body=z")},
        {"two recipients", SystemPresenter::mailAddress(QStringLiteral("a@b.org,c@d.org"), "s", "b"), {}},
        {"recipient with a query", SystemPresenter::mailAddress(QStringLiteral("a@b.org?cc=c@d.org"), "s", "b"), {}},
        {"no address", SystemPresenter::mailAddress(QStringLiteral("someone"), "s", "b"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.address, c.expected);
    }
}

TEST(PresenterAddresses, NothingOpensWhenNoApplicationTakesTheAddress)
{
    auto opener = std::make_shared<TestAddressOpener>();
    // An empty list means that no scheme has an application. An unset list, as after the reset
    // below, means that every scheme is taken.
    opener->schemes = QStringList();
    SystemPresenter presenter(opener);
    // Both ways of composing run through the same check and differ only in their message.
    for (const bool mail : {false, true}) {
        try {
            mail ? presenter.composeEmail(QStringLiteral("a@b.org"), "s", "b")
                 : presenter.composeSMS(QStringLiteral("10086"), QStringLiteral("hi"));
            // Reached only if nothing was thrown, which would let the caller believe that a
            // message window is open.
            ADD_FAILURE() << "a missing handler must fail";
        } catch (const ToolError &error) {
            EXPECT_EQ(error.message(), mail ? QStringLiteral("无法打开邮件应用") : QStringLiteral("无法打开「信息」"));
        }
    }
    // Checked before the handler returns: a failed attempt must not have tried to open the address
    // all the same.
    EXPECT_TRUE(opener->opened.isEmpty());
    opener->schemes.reset();
    // The answer says that the user still has to send the message: the presenter fills in the form
    // and goes no further.
    EXPECT_EQ(presenter.composeEmail(QStringLiteral("a@b.org"), "s", ""),
              QStringLiteral("已打开邮件应用并填好内容，等待用户发送。"));
    ASSERT_EQ(opener->opened.size(), 1);
    // The scheme is compared on the address that was really handed to the opener, not on the one
    // built by the helper.
    EXPECT_EQ(opener->opened[0].scheme(), QStringLiteral("mailto"));
}

TEST_F(TrayDashboardPanelTest, TodayLineShowsTheLunarDateAndChinaHolidayStatus)
{
    // Here env is the fixture's own environment, which provides the path. Inside the loop below
    // the same name stands for the dashboard's dependencies.
    const QString table = env.path(QStringLiteral("tray-holidays.json"));
    QFile file(table);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One range of days off and one day worked in exchange. The third case lies outside both and
    // has to stay without a status.
    file.write(R"({"version":1,"updated":"t","cn":{"2024":{"doc":"","source":"","holidays":[
        {"name":"春节","start":"2024-02-10","end":"2024-02-17"}],"workdays":["2024-02-04"]}}})");
    // Closed before the store reads it, since buffered text might not be in the file yet.
    file.close();
    HolidayDeps holidayEnvironment;
    holidayEnvironment.resourceFile = table;
    HolidayStore holidays(std::move(holidayEnvironment));

    // A case for each outcome: a worked day, a day off and an ordinary day. The first one also
    // shows a solar term after the lunar date, joined by a dot.
    const struct
    {
        Day day;
        const char *lunar;
        const char *holiday;
        const char *kind;
    } cases[] = {
        {{2024, 2, 4}, "农历腊月廿五 · 立春", "调休上班", "work"},
        {{2024, 2, 10}, "农历正月初一", "春节放假", "off"},
        {{2024, 3, 1}, "农历正月廿一", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day.description().toStdString());
        TrayDashboardDeps env;
        env.holidays = &holidays;
        // Both pointers are null: the line for today needs only the day and the holiday table, not
        // the user's records.
        TrayDashboardContent content(nullptr, nullptr, env, c.day);
        EXPECT_EQ(content.lunarText(), QString::fromUtf8(c.lunar));
        EXPECT_EQ(content.holidayText(), QString::fromUtf8(c.holiday));
        // The kind is given apart from the text, so a view can tell a day off from a worked day
        // without reading the words.
        EXPECT_EQ(content.holidayKind(), QString::fromUtf8(c.kind));
        // One day is enough for the drawing: it has a status to show, and the label is found by
        // name and compared with the model's text.
        if (c.day == Day{2024, 2, 10}) {
            WarningCollector warnings;
            View view(QStringLiteral("TrayDashboard"), {{"content", QVariant::fromValue<QObject *>(&content)}},
                      QSize(340, 600));
            ASSERT_TRUE(view.item()) << view.errors.toStdString();
            QQuickItem *label = view.item()->findChild<QQuickItem *>(QStringLiteral("menubar-holiday"));
            ASSERT_TRUE(label);
            EXPECT_EQ(label->property("text").toString(), QStringLiteral("春节放假"));
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
}
