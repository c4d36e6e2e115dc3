#include "Eventually.h"
#include "FilingScreensTest.h"
#include "QmlTestHelpers.h"
#include "StatementImportSheetModel.h"

#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

// A statement long enough that reading it takes a while.
QByteArray longStatement()
{
    QByteArray csv = "交易时间,交易对方,金额\n";
    for (int i = 0; i < 300'000; ++i)
        csv += "2024-01-15,美团外卖 第" + QByteArray::number(i) + "单,30\n";
    return csv;
}

} // namespace

class StatementReadingTest : public FilingScreensTest
{
};

TEST_F(StatementReadingTest, ALongReadShowsProgressAndCancelStopsIt)
{
    StatementImportSheetModel sheet(services.get(), "long.csv", longStatement());
    int dismissed = 0;
    int changedSinceCancel = 0;
    QObject::connect(&sheet, &StatementImportSheetModel::dismissRequested, [&] { ++dismissed; });
    sheet.load();
    ASSERT_EVENTUALLY(sheet.progress() > 0);
    EXPECT_EQ(sheet.face(), "reading");
    EXPECT_LT(sheet.progress(), 1);

    QObject::connect(&sheet, &StatementImportSheetModel::changed, [&] { ++changedSinceCancel; });
    QElapsedTimer clock;
    clock.start();
    sheet.cancel();
    EXPECT_EQ(dismissed, 1);
    // The worker stops at its next row and the sheet keeps no outcome.
    ASSERT_EVENTUALLY(changedSinceCancel > 0);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(sheet.outcome());
}

TEST_F(StatementReadingTest, TheReadingFaceHasProgressAndCancel)
{
    WarningCollector warnings;
    {
        StatementImportSheetModel sheet(services.get(), "long.csv", longStatement());
        int dismissed = 0;
        QObject::connect(&sheet, &StatementImportSheetModel::dismissRequested, [&] { ++dismissed; });
        OffscreenScene s("import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n required property QtObject sheetModel\n"
                         " StatementImportSheet { model: scene.sheetModel }\n}\n",
                         QUrl("qrc:/filing-test/ReadingScene.qml"), {{"sheetModel", QVariant::fromValue<QObject *>(&sheet)}},
                         QSize(900, 800));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        ASSERT_EVENTUALLY(sheet.progress() > 0);
        s.settle();
        QQuickItem *bar = s.find("statement-reading-progress");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(bar->property("fraction").toDouble(), 0);
        QQuickItem *cancel = s.find("statement-reading-cancel");
        ASSERT_TRUE(cancel);
        ASSERT_TRUE(cancel->isVisible());
        QMetaObject::invokeMethod(cancel, "press");
        EXPECT_EQ(dismissed, 1);
        s.settle();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(StatementReadingTest, AnArchiveThatInflatesPastTheLimitSaysSo)
{
    // A small archive of one statement that inflates past the limit of a statement file.
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("s.zip").toUtf8();
    const QByteArray csv(StatementFile::maxFileSize + 1, '\n');
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(zip);
    zip_source_t *source = zip_source_buffer(zip, csv.constData(), zip_uint64_t(csv.size()), 0);
    ASSERT_GE(zip_file_add(zip, "账单.csv", source, 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    StatementImportSheetModel sheet(services.get(), "s.zip", file.readAll());
    sheet.load();
    ASSERT_EVENTUALLY(sheet.face() != "reading");
    EXPECT_EQ(sheet.face(), "message");
    EXPECT_EQ(sheet.message(), "账单内容太多：解压后超过 64 MB，或表格里的文字太多。请导出较短时间段的账单");
}
