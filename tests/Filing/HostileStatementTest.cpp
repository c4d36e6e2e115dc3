#include "StatementFile.h"
#include "XLSXReader.h"
#include "ZipFixtures.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <sys/resource.h>

using namespace ZipFixtures;
using Case = StatementFile::Outcome::Case;

// Statement files made to cost time or memory out of all proportion to their size. The bounds
// asserted are loose: each fault cost many times more.
namespace {

// The most memory this process has held, in MB.
qint64 peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) / 1024;
}

// A workbook whose first row is a header and whose other rows use one shared string in
// `columns` cells each.
QByteArray workbookOfSharedString(const QString &shared, int rows, const QStringList &header, int dateColumn)
{
    QString sheet = QStringLiteral("<worksheet><sheetData><row>");
    for (const QString &name : header)
        sheet += QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(name);
    sheet += QStringLiteral("</row>");
    for (int r = 0; r < rows; ++r) {
        sheet += QStringLiteral("<row>");
        for (int c = 0; c < header.size(); ++c) {
            if (c == dateColumn)
                sheet += QStringLiteral("<c><v>%1</v></c>").arg(45292 + r);
            else if (c == dateColumn + 1)
                sheet += QStringLiteral("<c><v>%1</v></c>").arg(r + 1);
            else
                sheet += QStringLiteral("<c t=\"s\"><v>0</v></c>");
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    const QString strings = QStringLiteral("<sst><si><t xml:space=\"preserve\">%1</t></si></sst>").arg(shared);
    return makeWorkbook({{"xl/sharedStrings.xml", strings}, {"xl/worksheets/sheet1.xml", sheet}});
}

} // namespace

TEST(HostileStatementTest, APaddedSharedStringInThousandsOfCellsIsRefusedWithoutCopies)
{
    // 4,000 cells of one 200,000-character string: a trimmed copy per cell held 1.6 GB.
    const QString padded = u' ' + QString(200'000, u'x') + u' ';
    const QByteArray workbook =
        workbookOfSharedString(padded, 800, {"交易时间", "金额", "交易对方", "商品说明", "备注", "a", "b"}, 0);
    ASSERT_LT(workbook.size(), 100'000);
    const qint64 before = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    ZipArchive::Failure failure = ZipArchive::Failure::notZip;
    EXPECT_FALSE(XLSXReader::rows(workbook, &failure));
    EXPECT_EQ(failure, ZipArchive::Failure::tooLarge);
    EXPECT_EQ(StatementFile::read(workbook, "a.xlsx", {}, {}).kind, Case::tooLarge);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_LT(peakMegabytes() - before, 400);

    // Within the bound the cells share the trimmed string.
    const auto table = XLSXReader::rows(workbookOfSharedString(u' ' + QString(1000, u'y') + u' ', 100,
                                                               {"交易时间", "金额", "交易对方"}, 0));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->size(), 101);
    EXPECT_EQ(table->at(1).at(2), QString(1000, u'y'));
    EXPECT_EQ(table->at(1).at(2).constData(), table->at(2).at(2).constData());
}

TEST(HostileStatementTest, LongCellsAreCategorisedInOnePass)
{
    // Twenty rows of three 250,000-character cells: a search per keyword took over a minute.
    const QByteArray workbook = workbookOfSharedString(QString(250'000, u'x') + QStringLiteral("打车"), 20,
                                                       {"交易时间", "金额", "交易对方", "商品说明", "备注"}, 0);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = StatementFile::read(workbook, "a.xlsx", {}, {});
    ASSERT_EQ(outcome.kind, Case::statement);
    ASSERT_EQ(outcome.statement.rows.size(), 20);
    EXPECT_EQ(outcome.statement.rows.front().category, QStringLiteral("交通"));
    EXPECT_LT(clock.elapsed(), 8000);

    // The earliest category named anywhere wins, whatever comes first in the text.
    const QString text = QString(500'000, u'y') + QStringLiteral("打车") + QString(500'000, u'z') + QStringLiteral("美团");
    EXPECT_EQ(StatementFile::categorize(text, false), QStringLiteral("餐饮"));
    EXPECT_EQ(StatementFile::categorize(QString(1'000'000, u'q') + QStringLiteral("kTv"), false), QStringLiteral("娱乐"));
    EXPECT_EQ(StatementFile::categorize(QStringLiteral("美团打车"), false), QStringLiteral("餐饮"));
    EXPECT_EQ(StatementFile::categorize(QStringLiteral("滴滴出行到酒店"), false), QStringLiteral("交通"));
    EXPECT_EQ(StatementFile::categorize(QStringLiteral("牛肉面馆"), false), QStringLiteral("餐饮"));

    // One walk over the text, not one search per keyword: a hundred searches of two
    // million characters ten times over took seconds.
    const QString plain = QString(2'000'000, u'q') + QStringLiteral("超市");
    clock.restart();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(StatementFile::categorize(plain, false), QStringLiteral("购物"));
    EXPECT_LT(clock.elapsed(), 1500);
}

TEST(HostileStatementTest, AHeaderOfMillionsOfEmptyCellsIsReadQuickly)
{
    // Cells past the last column a workbook can have are dropped as the line is read.
    const QByteArray csv = QByteArray(10'000'000, ',') + "\n交易时间,金额\n2024-01-15,30\n";
    QElapsedTimer clock;
    clock.start();
    const qint64 before = peakMegabytes();
    const auto outcome = StatementFile::read(csv, "a.csv", {}, {});
    ASSERT_EQ(outcome.kind, Case::statement);
    EXPECT_EQ(outcome.statement.rows.size(), 1);
    EXPECT_LT(clock.elapsed(), 8000);
    // A list of ten million empty cells held 240 MB.
    EXPECT_LT(peakMegabytes() - before, 150);

    CellTable wide;
    StatementFile::splitCSV(QStringView(QString(20'000, u',')), [&wide](const QStringList &row, double done) {
        wide.append(row);
        EXPECT_EQ(done, 1.0);
        return true;
    });
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(wide.front().size(), XLSXReader::maxColumns);
}

TEST(HostileStatementTest, AnArchiveThatInflatesPastTheLimitIsTooLarge)
{
    // A few hundred kilobytes that inflate past the limit of a statement file.
    const QByteArray bomb = makeZip({{"账单.csv", QByteArray(StatementFile::maxFileSize + 1, '\n')}});
    ASSERT_LT(bomb.size(), 200'000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(StatementFile::read(bomb, "a.zip", {}, {}).kind, Case::tooLarge);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST(HostileStatementTest, AReadReportsProgressAndStopsWhenCancelled)
{
    QByteArray csv = "交易时间,交易对方,金额\n";
    for (int i = 0; i < 200'000; ++i)
        csv += "2024-01-15,美团外卖 第" + QByteArray::number(i) + "单,30\n";
    StatementProgress progress;
    QFuture<StatementFile::Outcome> reading =
        QtConcurrent::run([&csv, &progress] { return StatementFile::read(csv, "a.csv", {}, {}, &progress); });
    QElapsedTimer clock;
    clock.start();
    while (progress.fraction() == 0 && !reading.isFinished() && clock.elapsed() < 10'000)
        QThread::msleep(1);
    ASSERT_GT(progress.fraction(), 0);
    ASSERT_LT(progress.fraction(), 1);
    progress.cancel();
    clock.restart();
    reading.waitForFinished();
    EXPECT_EQ(reading.result().kind, Case::cancelled);
    EXPECT_LT(clock.elapsed(), 1000);

    // Read to the end, the progress is whole.
    StatementProgress whole;
    EXPECT_EQ(StatementFile::read(csv.left(csv.indexOf('\n', 2000) + 1), "a.csv", {}, {}, &whole).kind, Case::statement);
    EXPECT_EQ(whole.fraction(), 1.0);
}
