/*
 * Tests StatementFile from its small pieces to the whole: splitting CSV text, reading single
 * numbers and dates, finding the header row and the kind of export, signing amounts, skipping
 * rows, and reading bytes in several containers. The tests of amounts and skip rules run through
 * `parsed`, which feeds splitCSV into parse and keeps just the rows. The container test reads one
 * plain CSV first and holds each successful reading against it. The last test stands apart: it
 * fills an in-memory store and counts event-loop turns while a coroutine reads it back.
 */
#include "DataStore.h"
#include "ExpenseRecord.h"
#include "StatementFile.h"
#include "ZipFixtures.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <qcorotask.h>

#include <unicode/ucnv.h>

using namespace ZipFixtures;
using Case = StatementFile::Outcome::Case;

namespace {

// Dereferences the result of Day::make unchecked, so pass dates that exist in the calendar.
Day statementDay(int y, int m, int d)
{
    return *Day::make(y, m, d);
}

QByteArray gb18030(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray utf8 = text.toUtf8();
    // A GB18030 character takes at most four bytes and comes from at least one byte of UTF-8, so
    // four times the input is enough; the extra 16 leave room for the terminator even when the
    // text is empty.
    QByteArray out(utf8.size() * 4 + 16, '\0');
    const int32_t n = ucnv_convert("GB18030", "UTF-8", out.data(), int32_t(out.size()), utf8.constData(),
                                   int32_t(utf8.size()), &status);
    out.truncate(n);
    return out;
}

// Five lines precede the header, and the fifth holds a comma, so it splits into cells like a table
// row. Of the four rows, one is spending, one income, and two count as neither.
const QString kAlipay = QStringLiteral(
    "支付宝交易记录明细查询\n"
    "账号:[someone@example.com]\n"
    "起始日期:[2024-01-01 00:00:00]    终止日期:[2024-02-01 00:00:00]\n"
    "---------------------------------交易记录明细列表------------------------------------\n"
    "共3笔记录,已收入:0笔 0.00元\n"
    "交易时间,交易分类,交易对方,商品说明,收/支,金额,交易状态,备注\n"
    "2024-01-15 12:30:00,餐饮美食,美团,午餐,支出,¥30.00,交易成功,\n"
    "2024-01-16 09:00:00,转账红包,张三,红包,收入,12.50,交易成功,\n"
    "2024-01-17 10:00:00,日用百货,超市,退货,不计收支,8.00,退款成功,\n"
    "2024-01-18 10:00:00,日用百货,便利店,水,/,3.00,交易成功,\n");

// A parse that finds no statement gives an empty list here, so check the size before indexing.
QList<StatementRow> parsed(const QString &csv, const QList<ExistingExpense> &existing = {})
{
    const auto result = StatementFile::parse(StatementFile::splitCSV(csv), existing);
    return result ? result->rows : QList<StatementRow>{};
}

} // namespace

TEST(StatementFileTest, SplitsCsv)
{
    // A doubled quote inside quotes is one quote, and a comma there is text. The blank line
    // becomes a row with one empty cell, \r\n ends one row and not two, and the final \r adds no
    // row.
    EXPECT_EQ(StatementFile::splitCSV("a,\"b,c\",\"say \"\"hi\"\"\"\n\nx\r\ny , z \r"),
              (CellTable{{"a", "b,c", "say \"hi\""}, {""}, {"x"}, {"y", "z"}}));
    EXPECT_EQ(StatementFile::splitCSV("a\"b,c\"d\ne"), (CellTable{{"ab,cd"}, {"e"}}));
    // An unbalanced quote takes the rest of the text into one cell.
    EXPECT_EQ(StatementFile::splitCSV("a,\"b\nc,d"), (CellTable{{"a", "b\nc,d"}}));
    EXPECT_EQ(StatementFile::splitCSV(""), CellTable{});
}

TEST(StatementFileTest, ReadsNumbersAndDates)
{
    // Hexadecimal and exponents are accepted; an inner space, accounting brackets and a leading
    // newline are not. The size limit lies just under 1e12: 999999999999.99 passes and 1e12 does
    // not. 1e-400 is too small for a double and is refused rather than read as zero.
    const struct
    {
        QString text;
        std::optional<double> value;
    } numbers[] = {
        {"¥1,234.50", 1234.5}, {" ￥-8 ", -8}, {"0x10", 16}, {"1e3", 1000}, {"1 234", std::nullopt},
        {"(12.00)", std::nullopt}, {"", std::nullopt}, {"\n5", std::nullopt}, {"inf", std::nullopt},
        {"-Infinity", std::nullopt}, {"nan", std::nullopt}, {"1e300", std::nullopt}, {"1e12", std::nullopt},
        {"999999999999.99", 999999999999.99}, {"1e-400", std::nullopt},
    };
    for (const auto &n : numbers)
        EXPECT_EQ(StatementFile::parseNumber(n.text), n.value) << n.text.toStdString();

    // Eight digits are read as year, month and day, and must name a real day: 20240230 fails.
    // 45292 is a spreadsheet's day number for 1 January 2024; 29999 and 80000 fall outside the
    // accepted range. Nine digits are refused, not cut to eight.
    const struct
    {
        QString text;
        std::optional<Day> value;
    } dates[] = {
        {"2024-01-15 10:30:00", statementDay(2024, 1, 15)}, {"2024/1/5", statementDay(2024, 1, 5)}, {"2024.01.15", statementDay(2024, 1, 15)},
        {"2024年1月5日", statementDay(2024, 1, 5)}, {"交易 2024 - 3 - 9", statementDay(2024, 3, 9)}, {"20240230", std::nullopt},
        {"20240115", statementDay(2024, 1, 15)}, {"2024-13-01", std::nullopt}, {"20241301", std::nullopt},
        {"45292", statementDay(2024, 1, 1)}, {"29999", std::nullopt}, {"80000", std::nullopt}, {"202401151", std::nullopt},
    };
    for (const auto &d : dates)
        EXPECT_EQ(StatementFile::parseDate(d.text), d.value) << d.text.toStdString();
}

TEST(StatementFileTest, FindsTheHeaderAndTheKindOfExport)
{
    const auto alipay = StatementFile::parse(StatementFile::splitCSV(kAlipay), {});
    ASSERT_TRUE(alipay);
    EXPECT_EQ(alipay->source, StatementImport::Source::alipay);
    ASSERT_EQ(alipay->rows.size(), 4);
    const StatementRow &lunch = alipay->rows.at(0);
    EXPECT_EQ(lunch.day, statementDay(2024, 1, 15));
    EXPECT_EQ(lunch.amount, 30);
    EXPECT_EQ(lunch.note, "美团 · 午餐");
    EXPECT_EQ(lunch.category, "餐饮");
    EXPECT_TRUE(lunch.include);
    // Spending is positive and income negative, so 12.50 received becomes -12.5.
    EXPECT_EQ(alipay->rows.at(1).amount, -12.5);
    EXPECT_EQ(alipay->rows.at(1).category, "收入");
    EXPECT_EQ(alipay->rows.at(2).skipReason, "不计收支"); // wins over the refund status
    EXPECT_EQ(alipay->rows.at(3).skipReason, "不计收支"); // a slash for direction
    EXPECT_FALSE(alipay->rows.at(3).include);

    const auto wechat = StatementFile::parse(
        {{"交易时间", "交易类型", "交易对方", "商品", "收/支", "金额(元)", "当前状态"},
         {"2024-01-15", "商户消费", "星巴克", "星巴克", "支出", "¥32", "支付成功"}},
        {});
    ASSERT_TRUE(wechat);
    EXPECT_EQ(wechat->source, StatementImport::Source::wechat);
    EXPECT_EQ(wechat->rows.at(0).note, "星巴克");
    // Sharing two headings with the table above is not enough to make this a wechat export.
    const auto generic = StatementFile::parse({{"交易时间", "交易类型", "Amount"}, {"2024-01-15", "x", "5"}}, {});
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->source, StatementImport::Source::generic);

    EXPECT_FALSE(StatementFile::parse({{"日期", "说明"}, {"2024-01-15", "5"}}, {}));
    // The header is fine, but a zero amount and an unreadable date leave no row, and parse then
    // gives nothing.
    EXPECT_FALSE(StatementFile::parse({{"日期", "金额"}, {"2024-01-15", "0"}, {"bad", "5"}}, {}));
}

TEST(StatementFileTest, AmountsAndTheirDirection)
{
    auto amounts = [](const QString &csv) {
        QList<double> out;
        for (const auto &row : parsed(csv))
            out << row.amount;
        return out;
    };
    EXPECT_EQ(amounts("日期,金额\n2024-01-01,10\n2024-01-02,20\n2024-01-03,-5\n"), (QList<double>{10, 20, -5}));
    // With no direction column the commoner sign is taken as spending: two of three amounts are
    // negative here, so all signs flip. A tie, as in the next case, leaves them as read.
    EXPECT_EQ(amounts("日期,金额\n2024-01-01,-10\n2024-01-02,-20\n2024-01-03,5\n"), (QList<double>{10, 20, -5}));
    EXPECT_EQ(amounts("日期,金额\n2024-01-01,10\n2024-01-02,-20\n"), (QList<double>{10, -20}));
    // A zero amount drops the row whatever the other columns say; an infinite one is no number.
    EXPECT_EQ(amounts("日期,金额,支出\n2024-01-01,0,5\n2024-01-02,inf,7\n"), (QList<double>{7}));
    // With a column for each direction, the income column is negated, and a row with both cells
    // empty is dropped.
    for (const QString &header : {QStringLiteral("日期,支出,收入"), QStringLiteral("日期,支出金额,收入金额")})
        EXPECT_EQ(amounts(header + "\n2024-01-01,50.00,\n2024-01-02,,20\n2024-01-03,,\n"), (QList<double>{50, -20}))
            << header.toStdString();
}

TEST(StatementFileTest, SkipRulesAndDuplicates)
{
    const QString csv = QStringLiteral("交易时间,交易对方,商品说明,金额,交易状态\n"
                                       "2024-01-15,瑞幸,咖啡,15.004,交易成功\n"
                                       "2024-01-15,瑞幸,咖啡,15.01,交易成功\n"
                                       "2024-01-16,滴滴,打车,20,交易关闭\n"
                                       "2024-01-16,滴滴,打车,20,退款成功\n"
                                       "2024-01-17,,%1,9,交易成功\n")
                            .arg(QString(100, u'说'));
    // Stored notes need not equal the row's note: the last has an extra x in front. Amounts may
    // differ by a fraction of a cent, so 15.004 matches 15, but 15.01 does not.
    const QList<ExistingExpense> existing = {{statementDay(2024, 1, 14), 15, "瑞幸咖啡"},
                                             {statementDay(2024, 1, 15), 15, "早上的瑞幸咖啡"},
                                             {statementDay(2024, 1, 17), 9, "x" + QString(100, u'说')}};
    const auto rows = parsed(csv, existing);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.at(0).skipReason, "已记过");
    EXPECT_TRUE(rows.at(1).include);
    EXPECT_EQ(rows.at(2).skipReason, "交易未成功");
    EXPECT_EQ(rows.at(3).skipReason, "退款");
    EXPECT_EQ(rows.at(4).note.size(), 60);
    EXPECT_EQ(rows.at(4).skipReason, "已记过"); // the full note is the key
    EXPECT_EQ(rows.at(4).id, 4);
}

TEST(StatementFileTest, Categories)
{
    // The first text names both a merchant and a taxi ride, and the merchant's category wins. Text
    // that matches nothing gets 其他 rather than an empty category.
    const struct
    {
        QString text;
        QString category;
    } cases[] = {{"美团 打车", "餐饮"}, {"etc 通行费", "交通"}, {"携程 机票", "旅行"}, {"ktv", "娱乐"},
                 {"超市", "购物"}, {"什么也不是", "其他"}};
    for (const auto &c : cases)
        EXPECT_EQ(StatementFile::categorize(c.text, false), c.category) << c.text.toStdString();
    EXPECT_EQ(StatementFile::categorize("美团", true), "收入");
}

TEST(StatementFileTest, ReadsEveryContainer)
{
    const QString csv = QStringLiteral("交易时间,金额\n2024-01-15,30\n");
    const StatementFile::Outcome expected = StatementFile::read(csv.toUtf8(), "a.csv", {}, {});
    ASSERT_EQ(expected.kind, Case::statement);
    const QByteArray workbook = workbookOfRows({{"交易时间", "金额"}, {"2024-01-15", "30"}});
    // The first two entries must be passed over, and the encrypted CSV chosen. Since later.csv is
    // readable without a password, a reader that fell through to it would not report
    // needsPassword.
    const QByteArray encrypted = makeZip({{"__MACOSX/账单/._明细.csv", "junk"}, {"账单/", ""},
                                          {"账单/明细.csv", csv.toUtf8(), true, Cipher::aes256, "123456"},
                                          {"later.csv", "never read"}});
    // An empty password asks again instead of counting as wrong. In a ZIP the first CSV decides,
    // even when a later one holds a statement. The name can rule a file out: the .xls case has
    // readable CSV bytes and is still unsupported.
    const struct
    {
        const char *what;
        QByteArray bytes;
        QString name;
        std::optional<QString> password;
        Case expected;
    } cases[] = {
        {"GB18030", gb18030(csv), "a.csv", {}, Case::statement},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + csv.toUtf8(), "a.CSV", {}, Case::statement},
        {"text file", csv.toUtf8(), "data.txt", {}, Case::statement},
        {"workbook without extension", workbook, "statement", {}, Case::statement},
        {"workbook in a ZIP", makeZip({{"x.xlsx", workbook}}), "a.zip", {}, Case::statement},
        {"encrypted, no password", encrypted, "a.zip", {}, Case::needsPassword},
        {"encrypted, empty password", encrypted, "a.zip", QString(""), Case::needsPassword},
        {"encrypted, wrong password", encrypted, "a.zip", QString("654321"), Case::wrongPassword},
        {"encrypted, right password", encrypted, "a.zip", QString("123456"), Case::statement},
        {"ZIP of a PDF", makeZip({{"__MACOSX/a.csv", csv.toUtf8()}, {"a.pdf", "%PDF"}}), "statement.zip", {},
         Case::unsupported},
        {"first CSV holds no statement", makeZip({{"a.csv", "hello"}, {"b.csv", csv.toUtf8()}}), "s.zip", {},
         Case::notStatement},
        {"no header row", "a,b\n1,2\n", "a.csv", {}, Case::notStatement},
        {"undecodable text", "\x81\x30\xff\xff", "a.csv", {}, Case::notStatement},
        {"old workbook", csv.toUtf8(), "data.xls", {}, Case::unsupported},
        {"ZIP name without an archive", csv.toUtf8(), "a.zip", {}, Case::unsupported},
        {"damaged workbook", workbook.left(workbook.size() / 2), "a.xlsx", {}, Case::unsupported},
        {"NUL bytes", QByteArray("交易时间,金额\n2024-01-15,3\0\0\n", 30), "a.csv", {}, Case::notStatement},
    };
    for (const auto &c : cases) {
        const auto outcome = StatementFile::read(c.bytes, c.name, c.password, {});
        EXPECT_EQ(outcome.kind, c.expected) << c.what;
        if (c.expected == Case::statement) {
            EXPECT_EQ(outcome, expected) << c.what;
        }
    }
}

TEST(StatementFileTest, ExistingExpensesAreReadInPagesThatLetTheEventLoopRun)
{
    auto store = DataStore::inMemory();
    const Day first = *Day::make(2024, 1, 1);
    // Saved out of id order: pages follow the ids, not the order of the rows.
    for (int i = 1050; i >= 1; --i)
        store->context().insert(std::make_shared<ExpenseRecord>(i, i / 4.0, QStringLiteral("餐饮"),
                                                                QStringLiteral("第%1笔").arg(i), first.adding(i % 40),
                                                                QDateTime::currentDateTime()));
    ASSERT_TRUE(store->save());

    int turns = 0;
    // A zero-interval timer fires once per pass of the event loop, so `turns` counts the passes.
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    turn.start();
    // waitFor runs an event loop until the coroutine ends, which lets the timer fire. With pages
    // of 100, the 1050 records make ten full pages and one of 50.
    const QList<ExistingExpense> read = QCoro::waitFor(StatementFile::existingEntries(store.get(), 100));
    turn.stop();

    ASSERT_EQ(read.size(), 1050);
    for (int i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].note, QStringLiteral("第%1笔").arg(i + 1));
        // Quarters are exact in binary, so plain equality holds for the doubles. Index 2 is id 3,
        // with the amount 0.75.
        EXPECT_EQ(read[i].amount, (i + 1) / 4.0);
        EXPECT_EQ(read[i].day, first.adding((i + 1) % 40));
    }
    // Ten full pages, each followed by a turn of the event loop.
    EXPECT_GE(turns, 10);

    // A store that is gone reads as empty.
    store.reset();
    EXPECT_TRUE(QCoro::waitFor(StatementFile::existingEntries(nullptr)).isEmpty());
}
