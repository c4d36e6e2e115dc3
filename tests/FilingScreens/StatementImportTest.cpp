/*
 * Takes a bank or wallet statement from raw bytes to expense records. StatementPreviewModel is
 * tested first on rows made by hand: its totals, the import into the store and the recovery from a
 * failed save. StatementImportSheetModel comes next, which reads bytes in the background and moves
 * from reading to a password, message or preview face. The remaining tests load the QML views over
 * these models and check layout, row reuse, the category menu and the path of a dropped file. Work
 * done in the background is awaited with ASSERT_EVENTUALLY before its result is read.
 */
#include "EnglishInterface.h"
#include "Eventually.h"
#include "ExpenseRecord.h"
#include "FilingScreensTest.h"
#include "FilingSheets.h"
#include "QmlTestHelpers.h"
#include "StatementImportSheetModel.h"
#include "StatementPreviewModel.h"

#include <QQmlProperty>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <zip.h>

#include <atomic>
#include <memory>

namespace {

// Dates must exist, as the result is dereferenced unchecked.
Day importDay(int y, int m, int d)
{
    return *Day::make(y, m, d);
}

// The id also picks the day: id 0 is 15 January 2024 and id 2 the 17th, so ids must stay between
// -14 and 16, and the long lists below use i % 10. A negative amount is income and overrides the
// category given. A row with a skip reason starts out excluded.
StatementRow row(int id, double amount, const QString &note, std::optional<QString> skip = std::nullopt,
                 const QString &category = QStringLiteral("餐饮"))
{
    return StatementRow{id, importDay(2024, 1, 15 + id), amount, amount < 0 ? QStringLiteral("收入") : category, note,
                        !skip.has_value(), skip};
}

// An encrypted statement archive, made with libzip.
QByteArray lockedStatement(const QByteArray &csv, const char *password)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("s.zip").toUtf8();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // The last argument, 0, leaves the buffer with the caller. libzip reads it when the archive is
    // closed, so csv has to live until then.
    zip_source_t *source = zip_source_buffer(zip, csv.constData(), zip_uint64_t(csv.size()), 0);
    const zip_int64_t index = zip_file_add(zip, "账单.csv", source, 0);
    zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, password);
    // Closing is what compresses, encrypts and writes the archive, so the file is opened for
    // reading after this. The bytes are returned in memory because the temporary folder goes with
    // this function.
    zip_close(zip);
    QFile file(QString::fromUtf8(path));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Every thread of the shared pool held busy while alive, so what is started on it waits.
struct PoolHold
{
    // Starts as many tasks as the pool may have threads, each sleeping in 1 ms steps until
    // released. Each task captures its own copy of the shared pointer, so the flag is still there
    // for a task that sees the release after this object has gone.
    PoolHold()
    {
        QThreadPool *pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([held = held] {
                while (*held)
                    QThread::msleep(1);
            });
    }
    // Releases the threads without waiting for them; work queued meanwhile starts as they come
    // free.
    ~PoolHold() { *held = false; }
    std::shared_ptr<std::atomic<bool>> held = std::make_shared<std::atomic<bool>>(true);
};

// One expense of 30 and one income of 12.5, under a header with a date and an amount column, which
// is what the reader needs to recognize a statement.
const QByteArray kCsv = QByteArrayLiteral("交易时间,交易对方,金额\n2024-01-15,美团,30\n2024-01-16,公司,-12.5\n");

} // namespace

class StatementImportTest : public FilingScreensTest
{
};

TEST_F(StatementImportTest, PreviewTitlesTotalsAndRows)
{
    // Row 2 has a skip reason, so four of the five rows count: 30 + 0.1 + 0.2 makes the expenses
    // 30.30, and the negative row makes the income 12.50.
    StatementImport data{StatementImport::Source::wechat,
                         {row(0, 30, "美团 · 午餐"), row(1, -12.5, "工资"), row(2, 8, "", "退款"), row(3, 0.1, "a"),
                          row(4, 0.2, "b")}};
    StatementPreviewModel preview(services.get(), "账单.csv", data);
    EXPECT_EQ(preview.title(), "导入微信支付账单");
    // 0.1 + 0.2 adds up in fen, not in binary fractions.
    EXPECT_EQ(preview.summary(), "账单.csv · 共 5 笔，将导入 4 笔：支出 ¥30.30，收入 ¥12.50");
    EXPECT_EQ(preview.importText(), "导入 4 笔");
    auto at = [&](int r, int role) { return preview.data(preview.index(r), role); };
    // Amounts are positive for spending, so the sign is turned round for display. Whole yuan have
    // no decimals, other amounts have two.
    EXPECT_EQ(at(0, StatementPreviewModel::AmountTextRole), "-¥30");
    EXPECT_EQ(at(1, StatementPreviewModel::AmountTextRole), "+¥12.50");
    EXPECT_EQ(at(2, StatementPreviewModel::TitleRole), "餐饮"); // an empty note shows the category
    EXPECT_EQ(at(2, StatementPreviewModel::SkipTextRole), "退款");
    EXPECT_FALSE(at(3, StatementPreviewModel::LastRole).toBool());
    EXPECT_TRUE(at(4, StatementPreviewModel::LastRole).toBool());

    // Row 2 was already out, so this leaves nothing included. The summary then drops its income
    // part, and importIncluded refuses.
    for (int r : {0, 1, 3, 4})
        preview.setInclude(r, false);
    EXPECT_EQ(preview.summary(), "账单.csv · 共 5 笔，将导入 0 笔：支出 ¥0");
    EXPECT_EQ(preview.importText(), "导入 0 笔");
    EXPECT_FALSE(preview.importIncluded());
    // A skip reason is a default and not a ban: the user can still include the refund, and its 8
    // is then counted.
    preview.setInclude(2, true);
    EXPECT_EQ(preview.summary(), "账单.csv · 共 5 笔，将导入 1 笔：支出 ¥8");

    EXPECT_EQ(StatementPreviewModel(services.get(), "x", {StatementImport::Source::generic, {row(0, 1, "a")}}).title(),
              "导入账单");
    EXPECT_EQ(StatementPreviewModel::moneyText(30), "30");
    EXPECT_EQ(StatementPreviewModel::moneyText(30.5), "30.50");
    // Less than one yuan below zero: dividing -5 by 100 in integers gives 0 and would lose the
    // minus sign.
    EXPECT_EQ(StatementPreviewModel::moneyTextOfFen(-5), "-0.05");
}

TEST_F(StatementImportTest, ImportWritesTheIncludedRowsWithTheUsersChoices)
{
    StatementImport data{StatementImport::Source::alipay,
                         {row(0, 30, "美团"), row(1, -12.5, "工资"), row(2, 8, "退货", "退款"), row(3, 5, "地铁")}};
    StatementPreviewModel preview(services.get(), "账单.csv", data);
    int dismissed = 0;
    QObject::connect(&preview, &StatementPreviewModel::dismissRequested, [&] { ++dismissed; });
    preview.setCategory(0, "人情");
    // Not a known category, and set on an income row; the record below is still filed as income.
    preview.setCategory(1, "不是类别");
    // The included set differs from the default in both directions: row 3 goes out and the refund
    // in row 2 comes in, so rows 0, 1 and 2 become records.
    preview.setInclude(3, false);
    preview.setInclude(2, true);
    ASSERT_TRUE(preview.importIncluded());

    auto records = store->all<ExpenseRecord>();
    // Sorted by id so that the checks do not depend on the order the store returns. Ids are given
    // in row order, so records[i] comes from row i here.
    std::sort(records.begin(), records.end(), [](const auto &a, const auto &b) { return a->id() < b->id(); });
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0]->category(), "人情");
    EXPECT_EQ(records[1]->amount(), -12.5);
    EXPECT_EQ(records[1]->category(), "收入");
    EXPECT_EQ(records[2]->note(), "退货");
    // Row id 2 means 15 + 2, the 17th.
    EXPECT_EQ(records[2]->day(), importDay(2024, 1, 17));
    EXPECT_EQ(records[1]->id(), records[0]->id() + 1);
    EXPECT_NE(records[0]->uid(), records[1]->uid());
    EXPECT_EQ(toasts.shown, QStringList{"已导入 3 笔记账"});
    EXPECT_EQ(dismissed, 1);
}

TEST_F(StatementImportTest, AFailedSaveTakesTheRowsBackAndKeepsThePreview)
{
    // A record already holds the number the counter gives next, so the save fails.
    store->context().insert(std::make_shared<ExpenseRecord>(1, 3.0, "餐饮", "旧", importDay(2024, 1, 1), QDateTime::currentDateTime()));
    // The old record has to be saved before the import, so that the clash comes from
    // importIncluded and not from this call.
    ASSERT_TRUE(store->save());
    StatementPreviewModel preview(services.get(), "账单.csv",
                                  {StatementImport::Source::generic, {row(0, 30, "美团"), row(1, 5, "地铁")}});
    int dismissed = 0;
    QObject::connect(&preview, &StatementPreviewModel::dismissRequested, [&] { ++dismissed; });
    // A choice that must survive the failed import, so the user can try again without making it
    // anew.
    preview.setCategory(1, "交通");
    EXPECT_FALSE(preview.importIncluded());
    EXPECT_EQ(toasts.shown, QStringList{"保存失败：数据暂时无法写入，请稍后再试"});
    EXPECT_EQ(dismissed, 0);
    EXPECT_EQ(preview.statement().rows.at(1).category, "交通");
    EXPECT_EQ(store->all<ExpenseRecord>().size(), 1);
    // The rejected rows must not stay pending in the context, where the next save of anything else
    // would meet them again.
    EXPECT_FALSE(store->context().hasChanges());
}

TEST_F(StatementImportTest, SheetAsksForThePasswordAndReadsOnce)
{
    StatementImportSheetModel sheet(services.get(), "账单.zip", lockedStatement(kCsv, "123456"));
    EXPECT_EQ(sheet.face(), "reading");
    // Loading twice must start one reading; the count of 1 below shows that the second call was
    // ignored.
    sheet.load();
    sheet.load();
    ASSERT_EVENTUALLY(sheet.face() == "password");
    EXPECT_EQ(sheet.reads(), 1);
    EXPECT_FALSE(sheet.wrongPassword());
    // With no password typed, unlock does nothing, so the count of readings stays at 1.
    EXPECT_FALSE(sheet.canUnlock());
    sheet.unlock();
    EXPECT_EQ(sheet.reads(), 1);

    sheet.setPassword("654321");
    {
        // The workers stay busy until both taps are in: with nothing of the store to read first,
        // a worker quick enough finished the first unlock before the second tap came.
        const PoolHold hold;
        // Both calls come while the first unlock is still waiting for a worker, so the second
        // finds the sheet checking and is dropped. The count goes from 1 to 2, not 3.
        sheet.unlock();
        sheet.unlock();
        EXPECT_TRUE(sheet.checking());
        EXPECT_EQ(sheet.unlockText(), "正在解压…");
    }
    // Waited for outside the block, since the reading cannot run until the hold has let go of the
    // pool.
    ASSERT_EVENTUALLY(!sheet.checking());
    EXPECT_EQ(sheet.reads(), 2);
    EXPECT_TRUE(sheet.wrongPassword());
    // A wrong password stays in the field to be corrected.
    EXPECT_EQ(sheet.password(), "654321");
    EXPECT_EQ(sheet.unlockText(), "解压");

    sheet.setPassword("123456");
    sheet.unlock();
    ASSERT_EVENTUALLY(sheet.face() == "preview");
    ASSERT_TRUE(sheet.preview());
    EXPECT_EQ(sheet.preview()->rowCount(), 2);
    // With the preview already open, load must not read again: the three readings are the first
    // load, the wrong password and the right one.
    sheet.load();
    EXPECT_EQ(sheet.reads(), 3);
}

TEST_F(StatementImportTest, SheetMessages)
{
    // One input for each way of ending in a message: text without the needed columns, a kind of
    // file that is not supported, and a file one byte over the size limit.
    const struct
    {
        QByteArray data;
        QString file;
        QString message;
    } cases[] = {
        {"a,b\n1,2\n", "a.csv", "没认出账单格式：需要有日期和金额两列"},
        {"%PDF-1.4", "a.pdf", "暂不支持这种文件：请选择支付宝、微信或银行导出的 CSV、XLSX 或 ZIP"},
        {QByteArray(StatementFile::maxFileSize + 1, ' '), "a.csv", "文件太大：账单文件不能超过 64 MB"},
    };
    for (const auto &c : cases) {
        StatementImportSheetModel sheet(services.get(), c.file, c.data);
        sheet.load();
        // Waits for any face other than reading, so that a wrong one shows up in the next check
        // instead of as a timeout.
        ASSERT_EVENTUALLY(sheet.face() != "reading");
        EXPECT_EQ(sheet.face(), "message");
        EXPECT_EQ(sheet.message(), c.message);
    }
}

TEST_F(StatementImportTest, ViewsLoadWithoutWarnings)
{
    WarningCollector warnings;
    {
        StatementImportSheetModel sheet(services.get(), "账单.zip", lockedStatement(kCsv, "pw"));
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject sheetModel\n"
                         " StatementImportSheet { objectName: \"sheet\"; model: scene.sheetModel }\n}\n",
                         QUrl("qrc:/filing-test/Scene.qml"), {{"sheetModel", QVariant::fromValue<QObject *>(&sheet)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        // Nothing in this test calls load; the view starts the reading when it is shown with the
        // model.
        ASSERT_EVENTUALLY(sheet.face() == "password");
        s.settle();
        QQuickItem *field = s.find("statement-password");
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->isVisible());
        QQuickItem *unlock = s.find("statement-unlock");
        ASSERT_TRUE(unlock);
        EXPECT_FALSE(unlock->isEnabled());
        // Set on the field and not on the model, to test the binding from the view; the model's
        // password then enables the button.
        field->setProperty("text", "pw");
        EXPECT_EQ(sheet.password(), "pw");
        EXPECT_TRUE(unlock->isEnabled());
        QMetaObject::invokeMethod(unlock, "press");
        ASSERT_EVENTUALLY(sheet.face() == "preview");
        s.settle(100);
        QQuickItem *preview = s.find("statement-preview");
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->isVisible());
        QQuickItem *include = s.find("statement-include-0");
        ASSERT_TRUE(include);
        // As in the itinerary view, toggle changes the state and the toggled signal, invoked by
        // hand, tells the model. One of the two rows stays included, so one record is imported.
        QMetaObject::invokeMethod(include, "toggle");
        QMetaObject::invokeMethod(include, "toggled");
        EXPECT_EQ(sheet.preview()->includedCount(), 1);
        QQuickItem *import = s.find("statement-import");
        ASSERT_TRUE(import);
        QMetaObject::invokeMethod(import, "press");
        EXPECT_EQ(store->all<ExpenseRecord>().size(), 1);
        s.settle();
    }
    {
        // A header alone, with no date or amount column, leads to the message face.
        StatementImportSheetModel sheet(services.get(), "a.csv", "a,b\n");
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject sheetModel\n"
                         " StatementImportSheet { model: scene.sheetModel }\n}\n",
                         QUrl("qrc:/filing-test/Scene2.qml"), {{"sheetModel", QVariant::fromValue<QObject *>(&sheet)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        ASSERT_EVENTUALLY(sheet.face() == "message");
        s.settle();
        QQuickItem *message = s.find("statement-message");
        ASSERT_TRUE(message);
        EXPECT_TRUE(message->isVisible());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// The preview opens on its title, the close button in the title row's corner: no empty band
// above it.
TEST_F(StatementImportTest, ThePreviewOpensOnItsTitle)
{
    WarningCollector warnings;
    {
        StatementImportSheetModel sheet(services.get(), "账单.csv", kCsv);
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject sheetModel\n"
                         " StatementImportSheet { model: scene.sheetModel }\n}\n",
                         QUrl("qrc:/filing-test/Titled.qml"), {{"sheetModel", QVariant::fromValue<QObject *>(&sheet)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        ASSERT_EVENTUALLY(sheet.face() == "preview");
        s.settle(100);
        QQuickItem *close = s.find("sheet-close");
        QQuickItem *title = s.find("statement-title");
        ASSERT_TRUE(close && title);
        // Both boxes are mapped into the close button's parent, so that their edges can be
        // compared in one coordinate system.
        QQuickItem *sheetTop = close->parentItem();
        const QRectF closeBox = close->mapRectToItem(sheetTop, close->boundingRect());
        const QRectF titleBox = title->mapRectToItem(sheetTop, title->boundingRect());
        // The title has to begin above the lower edge of the button. If it began below, the button
        // would have a band of its own.
        EXPECT_LT(titleBox.top(), closeBox.bottom()) << "the title starts " << titleBox.top() << " down";
        EXPECT_EQ(s.find("statement-preview")->mapToItem(sheetTop, QPointF(0, 0)), QPointF(0, 0));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// In English the preview keeps its rows, amounts, scroll bar and buttons inside the sheet, and
// its dates read as English.
TEST_F(StatementImportTest, TheEnglishPreviewFitsItsSheet)
{
    // Made before the preview and the scene so that their texts are produced in English, and
    // destroyed after them.
    const EnglishInterface english;
    QList<StatementRow> rows;
    // Days stay within 15 to 24 January. Every third row is income and every fourth has a skip
    // reason, so row 0, whose amount and category are measured below, has both.
    for (int i = 0; i < 30; ++i)
        rows << row(i % 10, i % 3 ? 1234.56 : -88, QStringLiteral("Lunch at the canteen"), i % 4 ? std::nullopt
                                                                                               : std::optional<QString>(QStringLiteral("退款")));
    StatementPreviewModel preview(services.get(), "statement.csv", {StatementImport::Source::alipay, rows});
    EXPECT_EQ(preview.data(preview.index(0), StatementPreviewModel::DayTextRole).toString(), QStringLiteral("Jan 15"));
    WarningCollector warnings;
    {
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject preview\n"
                         " StatementPreview { objectName: \"view\"; width: 640; height: 560; model: scene.preview }\n}\n",
                         QUrl("qrc:/filing-test/English.qml"), {{"preview", QVariant::fromValue<QObject *>(&preview)}},
                         QSize(640, 560));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *view = s.find("view");
        ASSERT_TRUE(view);
        ASSERT_EVENTUALLY(s.find("statement-amount-0"));
        s.settle(100);
        // Returns a gtest result instead of a bool so that a failure names the item and its span.
        // Only the horizontal extent is checked, with half a pixel allowed on the right for
        // fractional widths.
        const auto inside = [&](const QString &name) {
            QQuickItem *item = s.find(name);
            if (!item)
                return ::testing::AssertionFailure() << name.toStdString() << " is not there";
            const QRectF at = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
            if (at.left() < 0 || at.right() > view->width() + 0.5)
                return ::testing::AssertionFailure() << name.toStdString() << " spans " << at.left() << " to " << at.right();
            return ::testing::AssertionSuccess();
        };
        for (const char *name : {"statement-import", "statement-cancel", "statement-rows", "statement-scrollbar",
                                 "statement-amount-0", "statement-category-0", "statement-footnote"})
            EXPECT_TRUE(inside(QString::fromLatin1(name)));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A statement of thousands of lines makes only the rows on screen, not one per line.
TEST_F(StatementImportTest, ALongPreviewMakesOnlyTheRowsInView)
{
    WarningCollector warnings;
    StatementImport data;
    for (int i = 0; i < 3000; ++i)
        data.rows << row(i % 10, 10 + i, QStringLiteral("第%1笔").arg(i));
    StatementPreviewModel preview(services.get(), "账单.csv", data);
    OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject previewModel\n"
                     " StatementPreview { anchors.fill: parent; model: scene.previewModel }\n}\n",
                     QUrl("qrc:/filing-test/LongPreview.qml"), {{"previewModel", QVariant::fromValue<QObject *>(&preview)}},
                     QSize(640, 560));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle();
    auto *list = s.find("statement-rows");
    ASSERT_TRUE(list);
    // The children of the list's content item stand for the rows that exist now. The limit of 60
    // is loose for a view 560 high, yet far below the 3000 rows of the model.
    const auto made = [&] { return qvariant_cast<QQuickItem *>(list->property("contentItem"))->childItems().size(); };
    EXPECT_LT(made(), 60);
    EXPECT_TRUE(s.find("statement-include-0"));
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    s.settle();
    // The count is taken again at the far end: it would have grown if the rows passed on the way
    // were kept.
    EXPECT_LT(made(), 60);
    EXPECT_TRUE(s.find("statement-include-2999"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Each row's category button opens the one shared menu under it; a choice lands on that row.
TEST_F(StatementImportTest, ARowsCategoryIsChosenFromTheSharedMenu)
{
    WarningCollector warnings;
    StatementPreviewModel preview(services.get(), "账单.csv",
                                  {StatementImport::Source::generic,
                                   {row(0, 30, "美团"), row(1, 5, "地铁", "已记过"), row(2, 8, "超市")}});
    OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject previewModel\n"
                     " StatementPreview { objectName: \"preview\"; anchors.fill: parent; model: scene.previewModel }\n}\n",
                     QUrl("qrc:/filing-test/CategoryPreview.qml"),
                     {{"previewModel", QVariant::fromValue<QObject *>(&preview)}}, QSize(640, 560));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    // Goes through the view as a user would, with the row's button first and then the menu entry.
    // An ASSERT in here leaves only the lambda, not the test.
    const auto choose = [&](int row, int choice) {
        QQuickItem *button = s.find(QStringLiteral("statement-category-%1").arg(row));
        ASSERT_TRUE(button);
        QMetaObject::invokeMethod(button, "clicked");
        s.settle();
        QQuickItem *item = s.find(QStringLiteral("statement-category-choice-%1").arg(choice));
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isVisible());
        QMetaObject::invokeMethod(item, "triggered");
        s.settle();
    };
    // Row 1 has a skip reason, and its category can be chosen all the same. Row 0 is checked too,
    // since a menu shared by all rows could write to the wrong one.
    choose(1, 1);
    EXPECT_EQ(preview.statement().rows.at(1).category, "交通");
    EXPECT_EQ(preview.statement().rows.at(0).category, "餐饮");
    const auto label = [&](int row) {
        return s.find(QStringLiteral("statement-category-%1").arg(row))->property("contentItem").value<QQuickItem *>()
            ->property("text").toString();
    };
    EXPECT_EQ(label(1), "交通 ▾");
    // Kept to compare with the menu used for row 2, which shows that one object serves both.
    QObject *menu = s.find("preview")->property("categoryMenu").value<QObject *>();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->property("visible").toBool());

    choose(2, 7);
    EXPECT_EQ(preview.statement().rows.at(2).category, "人情");
    EXPECT_EQ(preview.statement().rows.at(1).category, "交通");
    EXPECT_EQ(label(2), "人情 ▾");
    EXPECT_EQ(s.find("preview")->property("categoryMenu").value<QObject *>(), menu);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// From the keyboard: Space, Return or Enter opens the menu with the row's category marked, and
// keys go on from the row's button once it closes, by a choice or by Escape.
TEST_F(StatementImportTest, TheCategoryMenuWorksFromTheKeyboard)
{
    WarningCollector warnings;
    StatementPreviewModel preview(services.get(), "账单.csv",
                                  {StatementImport::Source::generic,
                                   {row(0, 30, "美团"), row(1, 5, "地铁", "已记过", "交通"), row(2, 8, "超市")}});
    OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject previewModel\n"
                     " StatementPreview { objectName: \"preview\"; anchors.fill: parent; model: scene.previewModel }\n}\n",
                     QUrl("qrc:/filing-test/KeyboardPreview.qml"),
                     {{"previewModel", QVariant::fromValue<QObject *>(&preview)}}, QSize(640, 560));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle(100);
    // Looked up by name, so the test does not depend on the order of the categories. A missing
    // name gives -1, which the assertions catch.
    const int traffic = int(preview.categories().indexOf("交通"));
    const int food = int(preview.categories().indexOf("餐饮"));
    ASSERT_GE(traffic, 0);
    ASSERT_GE(food, 0);
    // Each case opens the menu with a different key. The first closes it with Escape, the second
    // changes row 0 from food to traffic, and the third picks the category row 1 already has.
    const struct
    {
        int row;
        Qt::Key opening;
        int marked;
        bool choose;
    } cases[] = {
        {1, Qt::Key_Space, traffic, false},
        {0, Qt::Key_Return, food, true},
        {1, Qt::Key_Enter, traffic, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.opening);
        QQuickItem *button = s.find(QStringLiteral("statement-category-%1").arg(c.row));
        ASSERT_TRUE(button);
        // The Tab reason makes Qt Quick Controls show the focus as coming from the keyboard, and
        // visualFocus is expected to be true again once the menu has closed.
        button->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(s.window.get(), c.opening);
        s.settle();
        QObject *menu = s.find("preview")->property("categoryMenu").value<QObject *>();
        ASSERT_TRUE(menu);
        ASSERT_TRUE(menu->property("visible").toBool());
        EXPECT_FALSE(button->hasActiveFocus());
        // Goes through every entry, so a mark left over from the row that opened the menu before
        // would be found.
        for (int i = 0; i < int(preview.categories().size()); ++i) {
            QQuickItem *item = s.find(QStringLiteral("statement-category-choice-%1").arg(i));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->property("checked").toBool(), i == c.marked) << i;
        }
        if (c.choose)
            QMetaObject::invokeMethod(s.find(QStringLiteral("statement-category-choice-%1").arg(traffic)), "triggered");
        else
            QTest::keyClick(s.window.get(), Qt::Key_Escape);
        // A longer wait, so the menu has closed and given the focus back before both are checked.
        s.settle(300);
        EXPECT_FALSE(menu->property("visible").toBool());
        EXPECT_TRUE(button->hasActiveFocus());
        EXPECT_TRUE(button->property("visualFocus").toBool());
    }
    EXPECT_EQ(preview.statement().rows.at(0).category, "交通");
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// Rows are reused as the list moves: the open menu closes instead of serving another row. Every
// row has one height, its controls and a skip mark inside it.
TEST_F(StatementImportTest, RowsKeepTheirHeightAndTheMenuClosesWhenTheListMoves)
{
    WarningCollector warnings;
    StatementImport data;
    // Rows 1, 4, 7 and so on have a skip reason, so rows with and without the mark are compared
    // for height.
    for (int i = 0; i < 200; ++i)
        data.rows << row(i % 10, 10 + i, QStringLiteral("第%1笔").arg(i),
                         i % 3 == 1 ? std::optional<QString>(QStringLiteral("已记过")) : std::nullopt);
    StatementPreviewModel preview(services.get(), "账单.csv", data);
    OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject previewModel\n"
                     " StatementPreview { objectName: \"preview\"; anchors.fill: parent; model: scene.previewModel }\n}\n",
                     QUrl("qrc:/filing-test/MovingPreview.qml"),
                     {{"previewModel", QVariant::fromValue<QObject *>(&preview)}}, QSize(640, 560));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    auto *list = s.find("statement-rows");
    ASSERT_TRUE(list);
    const auto rows = [&] { return qvariant_cast<QQuickItem *>(list->property("contentItem"))->childItems(); };
    ASSERT_FALSE(rows().isEmpty());
    // The first row's height is the measure for all the others, and later the unit for scrolling.
    const qreal height = rows().first()->height();
    s.settle(200);
    // Goes down from the row through its loader and the loaded content to the single controls, and
    // maps each into the row's coordinates. Hidden parts are passed over, since their place does
    // not show.
    for (QQuickItem *line : rows()) {
        EXPECT_EQ(line->height(), height);
        const QList<QQuickItem *> loaded = line->childItems();
        for (QQuickItem *loader : loaded) {
            for (QQuickItem *content : loader->childItems()) {
                for (QQuickItem *part : content->childItems()) {
                    if (!part->isVisible())
                        continue;
                    const QRectF box = part->mapRectToItem(line, part->boundingRect());
                    EXPECT_GE(box.top(), 0) << part->objectName().toStdString();
                    EXPECT_LE(box.bottom(), height) << part->objectName().toStdString();
                }
            }
        }
    }

    QQuickItem *button = s.find(QStringLiteral("statement-category-1"));
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "clicked");
    s.settle();
    QObject *menu = s.find("preview")->property("categoryMenu").value<QObject *>();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(menu->property("visible").toBool());
    // Scrolls by three row heights, which carries row 1 out at the top while its menu is still
    // open.
    list->setProperty("contentY", list->property("contentY").toReal() + 3 * height);
    s.settle(300);
    EXPECT_FALSE(menu->property("visible").toBool());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(StatementImportTest, DropTargetShowsTheHintThePillAndTheSheets)
{
    QTemporaryDir dir;
    QFile csv(dir.filePath("支付宝账单.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write(kCsv);
    csv.close();
    // The coordinator and the sheets are made before the scene, so the QML that refers to them
    // goes first.
    FilingCoordinator coordinator(coordinatorHooks());
    FilingSheets filing(&coordinator, services.get());

    WarningCollector warnings;
    {
        OffscreenScene s(kDropScene, QUrl("qrc:/filing-test/Drop.qml"), {{"filing", QVariant::fromValue<QObject *>(&filing)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QQuickItem *overlay = s.find("drop-overlay");
        ASSERT_TRUE(overlay);
        EXPECT_FALSE(overlay->isVisible());
        filing.setDropTargeted(true);
        EXPECT_TRUE(overlay->isVisible());
        filing.setDropTargeted(false);

        filing.fileUrls({QUrl::fromLocalFile(csv.fileName())});
        ASSERT_EVENTUALLY(filing.statementSheet() != nullptr);
        StatementImportSheetModel *sheet = filing.statementSheet();
        EXPECT_EQ(sheet->face(), "preview");
        // The coordinator has already read the file, so the sheet opens on its preview without a
        // reading of its own.
        EXPECT_EQ(sheet->reads(), 0);
        s.settle(100);
        QQuickItem *preview = s.find("statement-preview");
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->isVisible());
        // The general title, although the file name speaks of Alipay: the source is not taken from
        // the name.
        EXPECT_EQ(s.find("statement-title")->property("text").toString(), "导入账单");

        // A statement picked elsewhere replaces it; cancelling closes the sheet.
        filing.openStatement("picked.csv", "a,b\n");
        // The old sheet pointer is not used after the replacement; filing is asked afresh, with a
        // null check first.
        ASSERT_EVENTUALLY(filing.statementSheet() && filing.statementSheet()->face() == "message");
        s.settle();
        filing.statementSheet()->dismiss();
        EXPECT_EQ(filing.statementSheet(), nullptr);
        // Dismissing clears the coordinator's side as well as the sheet itself.
        EXPECT_TRUE(coordinator.sheet().isEmpty());
        s.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}
