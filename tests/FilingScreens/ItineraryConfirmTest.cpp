/*
 * Drives the itinerary confirmation from trip segments to their two results, reminders in the
 * store and .ics files in a calendar folder. The model is tested directly first, with a successful
 * confirm, a calendar that cannot be written and a store that refuses to save; then the same model
 * is worked through its QML view. The last test starts from files on disk and follows them through
 * the coordinator and FilingSheets to an open sheet.
 */
#include "Eventually.h"
#include "FilingScreensTest.h"
#include "FilingSheets.h"
#include "ItineraryConfirmModel.h"
#include "QmlTestHelpers.h"
#include "RecordNumbers.h"
#include "Reminder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The result of Day::make is dereferenced unchecked, so pass dates that exist.
Day day(int y, int m, int d)
{
    return *Day::make(y, m, d);
}

using Kind = TripSegment::Kind;

// One segment of each kind, all included, with ids equal to their rows. The flight has a time in
// minutes after midnight, 450 being 07:30; the train has none, and the hotel has a second day for
// leaving.
QList<TripSegment> threeLegs()
{
    return {TripSegment{0, Kind::flight, "CA1234", "北京", "上海", day(2030, 5, 1), 450, std::nullopt, true},
            TripSegment{1, Kind::train, "G1", "上海", "杭州", day(2030, 5, 2), std::nullopt, std::nullopt, true},
            TripSegment{2, Kind::hotel, "如家酒店", "", "", day(2030, 5, 2), std::nullopt, day(2030, 5, 4), true}};
}

const QByteArray kTicket = QByteArrayLiteral("12306 电子客票\nG123次 北京南→上海虹桥 2030-05-01 08:00开\n");

// A folder that does not exist counts as 0, which the failed-save test depends on, since nothing
// there creates it.
int eventCount(const QString &folder)
{
    return int(QDir(folder).entryList({"*.ics"}, QDir::Files).size());
}

} // namespace

class ItineraryConfirmTest : public FilingScreensTest
{
protected:
    // Called from the base SetUp before the services are made. It settles the path without
    // creating the folder, so a test can still put something else there.
    void addHooks(FilingScreenServices::Deps &hooks) override
    {
        folder = dir.filePath("calendar");
        hooks.calendarFolder = [this] { return folder; };
    }

    // The calendar hook reads folder through this at each call. The base TearDown drops the
    // services before these members go, so the hook is not left with a dead folder.
    QTemporaryDir dir;
    QString folder;
};

TEST_F(ItineraryConfirmTest, ChecksHeaderAndConfirmation)
{
    ItineraryConfirmModel sheet(services.get(), "行程单.pdf", threeLegs());
    int dismissed = 0;
    QObject::connect(&sheet, &ItineraryConfirmModel::dismissRequested, [&] { ++dismissed; });
    auto at = [&](int r, int role) { return sheet.data(sheet.index(r), role); };
    EXPECT_EQ(at(0, ItineraryConfirmModel::TitleRole), "CA1234 北京→上海");
    EXPECT_EQ(at(0, ItineraryConfirmModel::LineRole), "5月1日 07:30 · 提前 3 小时提醒");
    EXPECT_EQ(at(1, ItineraryConfirmModel::SymbolRole), "tram.fill");
    EXPECT_EQ(at(2, ItineraryConfirmModel::LineRole), "5月2日 入住 · 5月4日 离店 · 当天 9:00 提醒");

    // With no segment included confirm must refuse and leave the sheet open; dismissed is still 1
    // after the later, successful confirm.
    for (int r : {0, 1, 2})
        sheet.setInclude(r, false);
    EXPECT_FALSE(sheet.canConfirm());
    EXPECT_FALSE(sheet.confirm());
    sheet.setInclude(1, true);
    EXPECT_TRUE(sheet.canConfirm());
    // Train and flight are back in and the hotel stays out, hence two events and two reminders
    // below while the header still says three.
    sheet.setInclude(0, true);
    // Unchecked segments still count in the header.
    EXPECT_EQ(sheet.header(), "从 行程单.pdf 识别到 3 段行程。确认后写入系统日历，并在出发前提醒你。");
    EXPECT_EQ(sheet.confirmText(), "确认添加");

    EXPECT_TRUE(sheet.confirm());
    EXPECT_EQ(toasts, QStringList{"已加入 2 个日程、2 个提醒"});
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(store->all<Reminder>().size(), 2);
    EXPECT_EQ(eventCount(folder), 2);
}

TEST_F(ItineraryConfirmTest, CalendarFailureIsToldAndTheRemindersStay)
{
    // A plain file where the calendar folder should be makes the folder impossible to create, so
    // the calendar part fails while the store still works.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ItineraryConfirmModel sheet(services.get(), "a.txt", threeLegs());
    int dismissed = 0;
    QObject::connect(&sheet, &ItineraryConfirmModel::dismissRequested, [&] { ++dismissed; });
    // A calendar failure does not fail the confirmation: all three reminders are kept, the sheet
    // closes, and the one toast tells of the calendar.
    EXPECT_TRUE(sheet.confirm());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.first().contains("calendar.writeFolder"));
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(store->all<Reminder>().size(), 3);
}

TEST_F(ItineraryConfirmTest, AFailedSaveKeepsTheSheet)
{
    // The old reminder sits just past the number drawn here, so the numbers given to the two
    // included segments run into it and the save fails.
    const qint64 taken = nextRecordNumber<Reminder>() + 1;
    store->context().insert(std::make_shared<Reminder>(taken, "旧", "", 0, "NONE", false, std::nullopt,
                                                       QDateTime::currentDateTime()));
    ASSERT_TRUE(store->save());
    ItineraryConfirmModel sheet(services.get(), "a.txt", threeLegs());
    int dismissed = 0;
    QObject::connect(&sheet, &ItineraryConfirmModel::dismissRequested, [&] { ++dismissed; });
    // A choice made before the failure, to see that it is still there afterwards for another try.
    sheet.setInclude(2, false);
    EXPECT_FALSE(sheet.confirm());
    EXPECT_EQ(toasts, QStringList{"保存失败：数据暂时无法写入，请稍后再试"});
    EXPECT_EQ(dismissed, 0);
    EXPECT_FALSE(sheet.busy());
    EXPECT_TRUE(sheet.canConfirm());
    EXPECT_FALSE(sheet.segments().at(2).include);
    // The old reminder alone: the new ones were taken back, and no event was written for a trip
    // that was not saved.
    EXPECT_EQ(store->all<Reminder>().size(), 1);
    EXPECT_EQ(eventCount(folder), 0);
}

TEST_F(ItineraryConfirmTest, ViewLoadsAndConfirmsWithoutWarnings)
{
    // Declared outside the block so that warnings given while the scene is torn down are collected
    // too.
    WarningCollector warnings;
    {
        ItineraryConfirmModel sheet(services.get(), "行程单.pdf", threeLegs());
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject sheetModel\n"
                         " ItineraryConfirm { model: scene.sheetModel }\n}\n",
                         QUrl("qrc:/filing-test/Itinerary.qml"), {{"sheetModel", QVariant::fromValue<QObject *>(&sheet)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(100);
        ASSERT_TRUE(s.find("itinerary-sheet"));
        EXPECT_TRUE(s.find("itinerary-sheet")->isVisible());
        ASSERT_TRUE(s.find("trip-CA1234"));
        EXPECT_EQ(s.find("itinerary-header")->property("text").toString(), sheet.header());
        QQuickItem *include = s.find("trip-include-0");
        ASSERT_TRUE(include);
        // In Qt Quick Controls toggle() changes the checked state without emitting toggled, which
        // stands for a user's action, so the signal is invoked as well to reach the model.
        QMetaObject::invokeMethod(include, "toggle");
        QMetaObject::invokeMethod(include, "toggled");
        EXPECT_FALSE(sheet.segments().at(0).include);
        EXPECT_DOUBLE_EQ(s.find("trip-CA1234")->opacity(), 0.5);
        QQuickItem *confirm = s.find("itinerary-confirm");
        ASSERT_TRUE(confirm);
        EXPECT_TRUE(confirm->isEnabled());
        QMetaObject::invokeMethod(confirm, "press");
        EXPECT_EQ(store->all<Reminder>().size(), 2);
        s.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(ItineraryConfirmTest, ADroppedTicketTextOpensTheSheet)
{
    QFile ticket(dir.filePath("车票.txt"));
    ASSERT_TRUE(ticket.open(QIODevice::WriteOnly));
    ticket.write(kTicket);
    ticket.close();
    QFile notes(dir.filePath("notes.txt"));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("买菜\n");
    notes.close();
    FilingCoordinator coordinator(coordinatorHooks());
    FilingSheets filing(&coordinator, services.get());

    WarningCollector warnings;
    {
        OffscreenScene s(kDropScene, QUrl("qrc:/filing-test/DropTrip.qml"), {{"filing", QVariant::fromValue<QObject *>(&filing)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        // The file without a trip goes first, while toasts is still empty, so the one message can
        // only be its own.
        filing.fileUrls({QUrl::fromLocalFile(notes.fileName())});
        ASSERT_EVENTUALLY(!toasts.isEmpty());
        EXPECT_EQ(toasts, QStringList{"没有在文件里找到航班、车次或酒店入住"});
        EXPECT_EQ(filing.itinerarySheet(), nullptr);

        filing.fileUrls({QUrl::fromLocalFile(ticket.fileName())});
        ASSERT_EVENTUALLY(filing.itinerarySheet() != nullptr);
        ItineraryConfirmModel *sheet = filing.itinerarySheet();
        ASSERT_EQ(sheet->rowCount(), 1);
        EXPECT_EQ(sheet->segments().first().code, "G123");
        s.settle(100);
        ASSERT_TRUE(s.find("trip-G123"));
        EXPECT_TRUE(s.find("trip-G123")->isVisible());

        // A statement picked elsewhere replaces it.
        filing.openStatement("picked.csv", "a,b\n");
        // The itinerary sheet goes at once, but the statement takes time to reach its face, so
        // that is waited for. The earlier sheet pointer is not used from here on.
        EXPECT_EQ(filing.itinerarySheet(), nullptr);
        ASSERT_EVENTUALLY(filing.statementSheet() && filing.statementSheet()->face() == "message");
        filing.statementSheet()->dismiss();
        s.settle();

        // Text handed over directly needs no reading by the coordinator, so the sheet is expected
        // as soon as the call returns.
        filing.openItineraryText("a.txt", QString::fromUtf8(kTicket));
        ASSERT_TRUE(filing.itinerarySheet());
        filing.itinerarySheet()->cancel();
        EXPECT_EQ(filing.itinerarySheet(), nullptr);
        s.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
