/*
 * Loads the connectors and data sources pages into an offscreen Qt Quick scene and drives them
 * through their models, checking what the page shows against what the objects behind it hold. The
 * fixture wires those objects to test doubles for contacts, task lists, calendars and the folder
 * chooser. A test changes a double first, then calls the model's refresh or toggle method, settles
 * the scene and reads items by object name. Each test keeps its scenes inside an inner block and
 * checks for collected warnings after that block has ended.
 */
#include "AppDefaults.h"
#include "CalendarReader.h"
#include "ConnectorScreens.h"
#include "Connectors.h"
#include "ConnectorsScreenModel.h"
#include "DataSources.h"
#include "DataSourcesScreenModel.h"
#include "DataStore.h"
#include "HealthRecord.h"
#include "QmlTestHelpers.h"
#include "TestCalendarStore.h"
#include "TestEnvironment.h"
#include "TestTaskLists.h"

#include <QQmlEngine>
#include <QQmlProperty>

#include <gtest/gtest.h>

namespace {

// Splices the view name into QML source, so it has to be a type the imports provide. The model
// goes to the wrapping Item and the view binds to parent.model, because a plain "model: model"
// inside the view would refer to the view's own property.
struct Scene : OffscreenScene
{
    Scene(const QByteArray &view, QObject *model)
        : OffscreenScene("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Connectors\nItem {\n"
                         "required property var model\n" + view + " { objectName: \"view\"; anchors.fill: parent; model: parent.model }\n}\n",
                         QUrl(QStringLiteral("qrc:/connector-screens-test/Scene.qml")),
                         {{QStringLiteral("model"), QVariant::fromValue(model)}}, QSize(720, 900))
    {
    }
    // A null item or an absent property reads as an invalid value and so as false. A test that
    // expects false therefore needs other proof that the item exists.
    bool checked(const QString &name) const { return QQmlProperty::read(find(name), QStringLiteral("checked")).toBool(); }
};

// Members are destroyed in reverse order of declaration, so screens goes before the objects it was
// given as raw pointers, and sources goes before the store it was built on. Keep that order when
// adding members.
class ConnectorScreensTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        sources = std::make_unique<DataSources>(*store, appDefaults());
        reader = std::make_unique<CalendarReader>(calendars, chooser, appDefaults());
        // The chooser is shared with the calendar reader, so its asked count covers requests from
        // both. Each test gets a new fixture and with it a new count.
        connectors = std::make_unique<Connectors>(book, lists, appDefaults(), chooser);
        screens = std::make_unique<ConnectorScreens>(connectors.get(), sources.get(), reader.get());
    }

    std::shared_ptr<TestAddressBook> book = std::make_shared<TestAddressBook>();
    std::shared_ptr<TestTaskLists> lists = std::make_shared<TestTaskLists>();
    std::shared_ptr<TestCalendarStore> calendars = std::make_shared<TestCalendarStore>();
    std::shared_ptr<TestFolderChooser> chooser = std::make_shared<TestFolderChooser>();
    std::unique_ptr<DataStore> store;
    std::unique_ptr<DataSources> sources;
    std::unique_ptr<CalendarReader> reader;
    std::unique_ptr<Connectors> connectors;
    std::unique_ptr<ConnectorScreens> screens;
};

} // namespace

TEST_F(ConnectorScreensTest, ConnectorsScreenAsksConsentAndShowsThePermissionRow)
{
    // Declared outside the block so that warnings raised while the scene and model are being
    // destroyed are still collected.
    WarningCollector warnings;
    {
        book->access = FolderAccess::notDetermined;
        // The connector was built in SetUp, before this access value was set, so its status is
        // read again before the page is created.
        connectors->contacts()->refreshStatus();
        std::unique_ptr<QObject> owned(screens->connectorsScreen());
        auto *model = qobject_cast<ConnectorsScreenModel *>(owned.get());
        // The pages own theirs in the window; here the test does.
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        // Declared after owned, so the scene and its bindings are gone before the model they use
        // is deleted.
        Scene scene("ConnectorsScreen", model);
        ASSERT_TRUE(scene.errors.isEmpty()) << scene.errors.toStdString();
        scene.settle();
        for (const char *id : {"contacts", "reminders"}) {
            const QString prefix = QStringLiteral("connector-") + QLatin1String(id);
            // Asserted first because a missing toggle would also pass the unchecked test below.
            ASSERT_TRUE(scene.find(prefix + QStringLiteral("-toggle")));
            EXPECT_FALSE(scene.checked(prefix + QStringLiteral("-toggle")));
            EXPECT_FALSE(scene.shown(prefix + QStringLiteral("-permission")));
        }

        // Switching on asks first; closing the sheet changes and stores nothing.
        model->toggle(QStringLiteral("contacts"), true);
        scene.settle();
        ASSERT_TRUE(scene.shown(QStringLiteral("connector-consent-ok")));
        EXPECT_EQ(model->asking(), QStringLiteral("contacts"));
        model->decide(false);
        scene.settle();
        EXPECT_FALSE(connectors->contacts()->switchOn());
        // Looks for the key itself: a stored false would pass the check above but would still be a
        // write.
        EXPECT_FALSE(appDefaults().contains(QStringLiteral("conn.contacts")));

        // Continuing without a folder: off, with the permission row.
        model->toggle(QStringLiteral("contacts"), true);
        scene.settle();
        // Emits the button's own signal, so the page's handler is tested too, not just the model's
        // decide method.
        QMetaObject::invokeMethod(scene.find(QStringLiteral("connector-consent-ok")), "clicked");
        scene.settle(60);
        // The total over both attempts is 1, so the dismissed sheet never reached the chooser.
        EXPECT_EQ(chooser->asked, 1);
        EXPECT_TRUE(connectors->contacts()->needsPermission());
        EXPECT_FALSE(scene.checked(QStringLiteral("connector-contacts-toggle")));
        EXPECT_TRUE(scene.shown(QStringLiteral("connector-contacts-permission")));

        // The folder appears while the user is away: back in the application the switch is on.
        book->access = FolderAccess::granted;
        // No new toggle is needed: the consented attempt is remembered, and finding access granted
        // is enough to turn the switch on.
        model->refreshStatus();
        scene.settle();
        EXPECT_TRUE(scene.checked(QStringLiteral("connector-contacts-toggle")));
        EXPECT_FALSE(scene.shown(QStringLiteral("connector-contacts-permission")));
        EXPECT_TRUE(connectors->isToolEnabled(QStringLiteral("search_contacts")));

        // Off at once, access left alone.
        model->toggle(QStringLiteral("contacts"), false);
        scene.settle();
        EXPECT_FALSE(scene.checked(QStringLiteral("connector-contacts-toggle")));
        EXPECT_FALSE(connectors->isToolEnabled(QStringLiteral("search_contacts")));
        EXPECT_EQ(connectors->contacts()->status(), FolderAccess::granted);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(ConnectorScreensTest, DataSourcesScreenAsksConsentOnceAndFollowsTheCalendarFolder)
{
    // One record for each of 12 days, saved before the screen exists because the count is taken
    // when it appears.
    for (int day = 1; day <= 12; ++day)
        store->context().insert(std::make_shared<HealthRecord>(day, QStringLiteral("steps"), 100, std::nullopt,
                                                               QStringLiteral("步"), QStringLiteral("apple_health"),
                                                               QDateTime(QDate(2025, 3, day), QTime(12, 0))));
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    {
        calendars->access = FolderAccess::notDetermined;
        reader->refreshStatus();
        std::unique_ptr<QObject> owned(screens->dataSourcesScreen());
        auto *model = qobject_cast<DataSourcesScreenModel *>(owned.get());
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        Scene scene("DataSourcesScreen", model);
        ASSERT_TRUE(scene.errors.isEmpty()) << scene.errors.toStdString();
        scene.settle();
        // Counted when the screen appears, from the stored summaries.
        EXPECT_EQ(model->property("days").toInt(), 12);
        EXPECT_FALSE(scene.checked(QStringLiteral("source-calendar-toggle")));
        EXPECT_EQ(model->calendarSubtitle(), QStringLiteral("让岚朵知道你接下来的安排"));

        // The first switch-on asks for consent; closing it reads nothing.
        model->toggleCalendar(true);
        scene.settle();
        ASSERT_TRUE(scene.shown(QStringLiteral("connector-consent-ok")));
        model->decide(false);
        scene.settle();
        EXPECT_FALSE(sources->calendarRead());
        // Declining ends the request before the folder chooser is reached.
        EXPECT_EQ(chooser->asked, 0);

        // Consent, then a refused folder: still off, with the permission row.
        model->toggleCalendar(true);
        model->decide(true);
        scene.settle(60);
        // Consent is kept apart from reading and survives the refused folder, which lets the later
        // attempt skip the sheet.
        EXPECT_TRUE(sources->calendarConsent());
        EXPECT_FALSE(sources->calendarRead());
        EXPECT_TRUE(scene.shown(QStringLiteral("source-calendar-permission")));
        // Back in the application, reading never switched on: the row goes.
        model->applicationActivated();
        scene.settle();
        EXPECT_FALSE(scene.shown(QStringLiteral("source-calendar-permission")));

        // Granted: on, without asking for consent again.
        chooser->answer = env.path("cal");
        // Picking a folder changes the store's access during the request, as a real grant would;
        // the answer path alone would leave it undetermined.
        chooser->onChoose = [this] { calendars->access = FolderAccess::granted; };
        model->toggleCalendar(true);
        scene.settle(60);
        EXPECT_FALSE(model->consenting());
        EXPECT_TRUE(sources->calendarRead());
        EXPECT_TRUE(scene.checked(QStringLiteral("source-calendar-toggle")));
        EXPECT_EQ(model->calendarSubtitle(), QStringLiteral("今天起 3 天的日程会提供给岚朵"));

        // The folder becomes unreadable: the switch shows off and the row is back.
        calendars->access = FolderAccess::denied;
        // The same call removed the row earlier, when reading was off. Here reading had been
        // switched on, so denied access brings the row back.
        model->applicationActivated();
        scene.settle();
        EXPECT_FALSE(scene.checked(QStringLiteral("source-calendar-toggle")));
        EXPECT_TRUE(scene.shown(QStringLiteral("source-calendar-permission")));
        // The switch already shows off, but that reflects the denied folder; this call clears the
        // stored choice.
        model->toggleCalendar(false);
        EXPECT_FALSE(sources->calendarRead());

        // The user's own addresses, which tell the meetings the user declined, are a setting in view.
        EXPECT_TRUE(scene.shown(QStringLiteral("source-calendar-own-address")));
        // Outer spaces are trimmed before storing, while the comma and space between the two
        // entries stay.
        model->setOwnAddress(QStringLiteral(" me@example.org, me@work.example "));
        EXPECT_EQ(appDefaults().string(QString::fromLatin1(kCalendarOwnAddressKey)),
                  QStringLiteral("me@example.org, me@work.example"));
        EXPECT_EQ(model->ownAddress(), QStringLiteral("me@example.org, me@work.example"));
        scene.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The bill row shows only where a statement import exists; a picked local file goes to it, and
// anything else is refused so the page can say the file could not be read.
TEST_F(ConnectorScreensTest, BillRowHandsAPickedFileToTheStatementImport)
{
    WarningCollector warnings;
    {
        std::unique_ptr<QObject> bare(screens->dataSourcesScreen());
        auto *without = qobject_cast<DataSourcesScreenModel *>(bare.get());
        QQmlEngine::setObjectOwnership(without, QQmlEngine::CppOwnership);
        Scene plain("DataSourcesScreen", without);
        plain.settle();
        EXPECT_FALSE(plain.shown(QStringLiteral("source-import-bill")));
        // Without an import callback even a local file is refused; the same path is accepted below
        // once there is one.
        EXPECT_FALSE(without->importBill(QUrl::fromLocalFile(env.path("bill.csv"))));

        QStringList opened;
        bool readable = true;
        // The callback captures opened and readable by reference, so both are declared before it
        // and outlive it. Changing readable later changes what the next import returns.
        ConnectorScreens importing(connectors.get(), sources.get(), reader.get(), [&](const QString &path) {
            opened << path;
            return readable;
        });
        std::unique_ptr<QObject> owned(importing.dataSourcesScreen());
        auto *model = qobject_cast<DataSourcesScreenModel *>(owned.get());
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        Scene scene("DataSourcesScreen", model);
        scene.settle();
        EXPECT_TRUE(scene.shown(QStringLiteral("source-import-bill")));

        EXPECT_TRUE(model->importBill(QUrl::fromLocalFile(env.path("bill.csv"))));
        EXPECT_FALSE(model->importBill(QUrl(QStringLiteral("https://example.invalid/bill.csv"))));
        readable = false;
        EXPECT_FALSE(model->importBill(QUrl::fromLocalFile(env.path("gone.csv"))));
        // Three imports leave two entries: the web address was refused before the callback, while
        // the unreadable file reached it and its false was passed back. The extra parentheses keep
        // the macro from splitting the list at its comma.
        EXPECT_EQ(opened, (QStringList{env.path("bill.csv"), env.path("gone.csv")}));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
