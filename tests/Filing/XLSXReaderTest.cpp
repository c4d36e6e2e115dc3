#include "XLSXReader.h"
#include "ZipFixtures.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace ZipFixtures;

namespace {

const QString kWorkbookTwoSheets = QStringLiteral(
    "<workbook xmlns:r=\"x\"><sheets><sheet name=\"Summary\" sheetId=\"1\" r:id=\"rId7\"/>"
    "<sheet name=\"Details\" sheetId=\"2\" r:id=\"rId1\"/></sheets></workbook>");
const QString kRelationships = QStringLiteral(
    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId7\" Type=\"t\"/>"
    "<Relationship Id=\"rId7\" Target=\"%1\"/></Relationships>");

QString sheetOf(const QString &rows)
{
    return QStringLiteral("<worksheet><sheetData>%1</sheetData></worksheet>").arg(rows);
}

} // namespace

TEST(XLSXReaderTest, ColumnLetters)
{
    EXPECT_EQ(XLSXReader::columnIndex("B3"), 1);
    EXPECT_EQ(XLSXReader::columnIndex("AA10"), 26);
    EXPECT_EQ(XLSXReader::columnIndex("a9"), 0);
    EXPECT_EQ(XLSXReader::columnIndex("XFD1"), 16'383);
    EXPECT_EQ(XLSXReader::columnIndex("XFE1"), std::nullopt);
    EXPECT_EQ(XLSXReader::columnIndex("ZZZZZZZZZZZZZZZZ1"), std::nullopt);
    EXPECT_EQ(XLSXReader::columnIndex("9A"), std::nullopt);
}

TEST(XLSXReaderTest, FindsTheFirstSheetThroughTheRelationships)
{
    const QString details = sheetOf("<row><c t=\"inlineStr\"><is><t>details</t></is></c></row>");
    const QString summary = sheetOf("<row><c t=\"inlineStr\"><is><t>summary</t></is></c></row>");
    for (const QString &target : {QStringLiteral("/xl/worksheets/sheet2.xml"), QStringLiteral("worksheets/sheet2.xml")}) {
        const auto table = XLSXReader::rows(makeWorkbook({{"xl/workbook.xml", kWorkbookTwoSheets},
                                                          {"xl/_rels/workbook.xml.rels", kRelationships.arg(target)},
                                                          {"xl/worksheets/sheet1.xml", details},
                                                          {"xl/worksheets/sheet2.xml", summary}}));
        ASSERT_TRUE(table) << target.toStdString();
        EXPECT_EQ(*table, (CellTable{{"summary"}}));
    }
    // Without relationships the default sheet is read; without that too the workbook is corrupt.
    EXPECT_EQ(XLSXReader::rows(makeWorkbook({{"xl/workbook.xml", kWorkbookTwoSheets}, {"xl/worksheets/sheet1.xml", details}})),
              (CellTable{{"details"}}));
    ZipArchive::Failure failure = ZipArchive::Failure::notZip;
    EXPECT_FALSE(XLSXReader::rows(makeWorkbook({{"xl/workbook.xml", kWorkbookTwoSheets}}), &failure));
    EXPECT_EQ(failure, ZipArchive::Failure::corrupt);
}

TEST(XLSXReaderTest, CellsAndSharedStrings)
{
    const QString shared = QStringLiteral("<sst><si><t>  padded  </t></si><si><r><t>rich</t></r><r><t> text</t></r></si>"
                                          "<si><t>third</t></si></sst>");
    const QString sheet = sheetOf(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>5</v></c><c r=\"B3\" t=\"s\"><v>-1</v></c><c r=\"C3\"><v>45292</v></c>"
        "<c r=\"D3\" t=\"s\"><v>1x</v></c></row>"
        "<row r=\"4\"/>"
        "<x:row><x:c><x:v>prefixed</x:v></x:c></x:row>");
    const auto table = XLSXReader::rows(makeWorkbook(
        {{"xl/sharedStrings.xml", shared}, {"xl/worksheets/sheet1.xml", sheet}}));
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (CellTable{{"padded", "", "rich text", "third"}, {"", "", "45292", ""}, {}}));
}

TEST(XLSXReaderTest, HostileSheetsAreBounded)
{
    // Cut off in the middle: the rows completed before the cut.
    const QString cut = sheetOf("<row><c><v>1</v></c></row><row><c><v>2</v></c></row>").left(60);
    EXPECT_EQ(XLSXReader::parseSheet(cut.toUtf8(), {}), (CellTable{{"1"}}));

    // A reference far past column XFD is dropped instead of padding the row.
    EXPECT_EQ(XLSXReader::parseSheet(sheetOf("<row><c r=\"A1\"><v>a</v></c><c r=\"ZZZZZZ1\"><v>b</v></c></row>").toUtf8(), {}),
              (CellTable{{"a"}}));

    // Each row padded out to XFD: past five million cells the sheet is refused.
    QString wide;
    for (int i = 0; i < 310; ++i)
        wide += QStringLiteral("<row><c r=\"XFD%1\"><v>x</v></c></row>").arg(i + 1);
    ZipArchive::Failure failure = ZipArchive::Failure::notZip;
    EXPECT_FALSE(XLSXReader::parseSheet(sheetOf(wide).toUtf8(), {}, &failure));
    EXPECT_EQ(failure, ZipArchive::Failure::corrupt);

    // More rows than a workbook can have.
    QByteArray tall = "<worksheet><sheetData>";
    tall += QByteArray("<row/>").repeated(XLSXReader::maxRows + 1);
    tall += "</sheetData></worksheet>";
    failure = ZipArchive::Failure::notZip;
    EXPECT_FALSE(XLSXReader::parseSheet(tall, {}, &failure));
    EXPECT_EQ(failure, ZipArchive::Failure::corrupt);

    // Entity expansion stops at the XML reader's limit; what was read before stays.
    const QByteArray laughs =
        "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
        "<worksheet><sheetData><row><c><v>ok</v></c></row><row><c><v>&d;&d;&d;&d;&d;&d;&d;&d;</v></c></row>"
        "</sheetData></worksheet>";
    const auto table = XLSXReader::parseSheet(laughs, {});
    ASSERT_TRUE(table);
    EXPECT_EQ(table->value(0), QStringList{"ok"});
    EXPECT_LE(table->size(), 2);
}

TEST(XLSXReaderTest, ReadsAWorkbookWrittenByAnotherLibrary)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("book.xlsx").toUtf8();
    lxw_workbook *workbook = workbook_new(path.constData());
    workbook_add_worksheet(workbook, "概要");
    lxw_worksheet *details = workbook_add_worksheet(workbook, "明细");
    worksheet_write_string(details, 0, 0, "not first", nullptr);
    lxw_worksheet *first = workbook_get_worksheet_by_name(workbook, "概要");
    worksheet_write_string(first, 0, 0, "交易时间", nullptr);
    worksheet_write_string(first, 0, 2, "金额", nullptr);
    worksheet_write_number(first, 1, 0, 45292, nullptr);
    worksheet_write_number(first, 1, 2, 12.5, nullptr);
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);
    QFile file(QString::fromUtf8(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto table = XLSXReader::rows(file.readAll());
    ASSERT_TRUE(table);
    EXPECT_EQ(*table, (CellTable{{"交易时间", "", "金额"}, {"45292", "", "12.5"}}));
}
