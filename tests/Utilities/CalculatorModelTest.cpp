/*
 * Tests CalculatorModel without any interface: settings, commits, the history file, key presses,
 * the tape's actions and the prompt text. Tests that care about storage pass a file path to the
 * model and then read the file back or open a second model on it, which stands for a relaunch. The
 * others build the model without a path. In both the model's history and the file, the newest
 * entry comes first.
 */
#include "CalculatorModel.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Adds a history path inside the test environment's data directory and two helpers that reach the
// file behind the model's back.
class CalculatorModelTest : public OndravaTest
{
protected:
    QString file = QDir(env.dataDirectory()).filePath("calculator-history.json");

    // Gives a null value when the file cannot be opened and a discarded one when its text is not
    // JSON, as exceptions are switched off. Either way the caller's size or type check fails
    // instead of the read throwing.
    nlohmann::json stored() const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::json::parse(f.readAll().toStdString(), nullptr, false);
    }
    // Puts chosen bytes in place before a model is built. The directory is created first because
    // opening a file for writing does not create it.
    void write(const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

// The inner block destroys the first model before the second is built, so the second can know the
// settings only from what was stored.
TEST_F(CalculatorModelTest, FirstLaunchAndSettingsSurviveARelaunch)
{
    {
        CalculatorModel model(file);
        EXPECT_EQ(model.historyCount(), 0);
        EXPECT_TRUE(model.degrees());
        EXPECT_FALSE(model.grouping());
        EXPECT_FALSE(model.scientific());
        model.setInput("sin 90");
        EXPECT_EQ(model.result(), "1");
        // Created after setInput, so it counts only the signals caused by the angle setting.
        QSignalSpy spy(&model, &CalculatorModel::previewChanged);
        model.setDegrees(false);
        EXPECT_EQ(spy.count(), 1);
        EXPECT_EQ(model.result(), "0.893996663601");
        // Setting the value it already has must not signal again, hence the count stays at 1.
        model.setDegrees(false);
        EXPECT_EQ(spy.count(), 1);
        model.setScientific(true);
        model.setGrouping(true);
    }
    EXPECT_EQ(appDefaults().value("calculator.degrees").toString(), "false");
    CalculatorModel again(file);
    EXPECT_FALSE(again.degrees());
    EXPECT_TRUE(again.grouping());
    EXPECT_TRUE(again.scientific());
    // Settings outlive the model, but the expression being typed does not.
    EXPECT_TRUE(again.input().isEmpty());
}

// Follows the rules of a commit: what is refused, what is recorded, what the field holds
// afterwards and what reaches the disk.
TEST_F(CalculatorModelTest, CommitRecordsSavesAndContinuesWithTheResult)
{
    CalculatorModel model(file);
    // Blank, unfinished and failing expressions are all refused, each without touching the
    // history.
    for (const char *nothing : {"", "  ", "3+", "1/0"}) {
        model.setInput(nothing);
        EXPECT_FALSE(model.commit());
    }
    // A refused commit does not even create an empty file.
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(model.input(), "1/0");

    model.setInput(" 12*(3+4)/5 \n");
    const auto entry = model.commit();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->expression, "12*(3+4)/5");
    EXPECT_EQ(entry->result, "16.8");
    EXPECT_EQ(model.input(), "16.8");
    // The result left in the field is itself a valid expression, so a second commit records 16.8
    // as an entry of its own.
    ASSERT_TRUE(model.commit());
    EXPECT_EQ(model.history()[0].expression, "16.8");

    model.setGrouping(true);
    model.setInput("999+1");
    ASSERT_TRUE(model.commit());
    EXPECT_EQ(model.history()[0].result, "1,000");
    // The tape keeps "1,000" as it was shown, while the field gets the number without commas,
    // ready for further typing.
    EXPECT_EQ(model.input(), "1000");

    const nlohmann::json json = stored();
    ASSERT_TRUE(json.is_array());
    ASSERT_EQ(json.size(), 3u);
    EXPECT_EQ(json[0]["result"], "1,000");
    EXPECT_EQ(json[2]["expression"], "12*(3+4)/5");
    const std::string id = json[0]["id"];
    // 36 characters is a UUID with its hyphens and without braces; the next check asks for capital
    // letters.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(QString::fromStdString(id), QString::fromStdString(id).toUpper());
    // Seconds since 2001 with a fraction.
    EXPECT_GT(json[0]["date"].get<double>(), 8e8);

    CalculatorModel reloaded(file);
    // Compares whole entries, so ids and dates must survive the trip through JSON unchanged.
    EXPECT_EQ(reloaded.history(), model.history());
}

TEST_F(CalculatorModelTest, KeepsTwoHundredEntries)
{
    CalculatorModel model(file);
    // Commits 0 to 200, one more than is kept. Entry "0" drops off the end, leaving "200" first
    // and "1" last.
    for (int i = 0; i < 201; ++i) {
        model.setInput(QString::number(i));
        ASSERT_TRUE(model.commit());
    }
    EXPECT_EQ(model.historyCount(), 200);
    EXPECT_EQ(model.history().first().expression, "200");
    EXPECT_EQ(model.history().last().expression, "1");
    EXPECT_EQ(stored().size(), 200u);
}

TEST_F(CalculatorModelTest, DamagedFilesLoadEmptyAndAreReplaced)
{
    // In order: not JSON, an object instead of an array, no date, a number where the result text
    // belongs, and an id that is no UUID.
    const QByteArray files[] = {
        "not json",
        "{}",
        R"([{"id":"0B0C1C2E-6A10-4F4B-9E47-9A1C8C1F2A55","expression":"1","result":"1"}])",
        R"([{"id":"0B0C1C2E-6A10-4F4B-9E47-9A1C8C1F2A55","expression":"1","result":1,"date":1}])",
        R"([{"id":"x","expression":"1","result":"1","date":1}])",
    };
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.toStdString());
        write(bytes);
        CalculatorModel model(file);
        EXPECT_EQ(model.historyCount(), 0);
        model.setInput("2+2");
        ASSERT_TRUE(model.commit());
        // One entry on disk means the damaged content was replaced and not added to.
        EXPECT_EQ(stored().size(), 1u);
    }
    // An unknown key does not spoil an entry. The date 1.5 is one and a half seconds after the
    // start of 2001 in UTC, so the fraction must be kept as 500 milliseconds.
    write(R"([{"id":"0B0C1C2E-6A10-4F4B-9E47-9A1C8C1F2A55","expression":"1+1","result":"2","date":1.5,"extra":true}])");
    CalculatorModel model(file);
    ASSERT_EQ(model.historyCount(), 1);
    EXPECT_EQ(model.history()[0].date, QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC));
}

// Covers the keypad's text rules, above all what a single backspace removes.
TEST_F(CalculatorModelTest, KeysEditTheInput)
{
    CalculatorModel model;
    // Backspace on an empty field does nothing.
    model.press("⌫");
    EXPECT_EQ(model.input(), "");
    for (const char *key : {"sin(", "3", "0", ")"})
        model.press(QString::fromUtf8(key));
    EXPECT_EQ(model.input(), "sin(30)");
    model.press("²");
    model.press("⌫");
    EXPECT_EQ(model.input(), "sin(30)");
    // The emoji is two code points and four UTF-16 units, yet one backspace must remove all of it
    // and leave "1+".
    model.setInput("1+👍🏽");
    model.press("⌫");
    EXPECT_EQ(model.input(), "1+");
    model.press("C");
    EXPECT_EQ(model.input(), "");
}

TEST_F(CalculatorModelTest, TypedEqualsCommits)
{
    CalculatorModel model;
    // The trailing equals sign acts as the commit key and is not part of the recorded expression.
    model.editInput("1+2=");
    EXPECT_EQ(model.input(), "3");
    ASSERT_EQ(model.historyCount(), 1);
    EXPECT_EQ(model.history()[0].expression, "1+2");
    // When the commit is refused the equals sign is still dropped, and the rest stays for the user
    // to finish.
    model.editInput("3+=");
    EXPECT_EQ(model.input(), "3+");
    EXPECT_EQ(model.historyCount(), 1);
    EXPECT_TRUE(model.incomplete());
}

TEST_F(CalculatorModelTest, TapeActions)
{
    CalculatorModel model(file);
    model.setGrouping(true);
    model.setInput("6/3*2");
    model.commit();
    model.setInput("617*2");
    model.commit();
    // Index 1 is the older entry, so `first` is 6/3*2 and `second` is 617*2.
    const QString first = model.history()[1].id.toString(QUuid::WithoutBraces);
    const QString second = model.history()[0].id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(model.history()[0].result, "1,234");
    EXPECT_EQ(model.historyList()->index(1).data(CalcHistoryList::ShownExpressionRole).toString(), "6÷3×2");

    model.setInput("10+");
    // After an operator the result is appended, and without its comma: 10+ and 1,234 give 10+1234.
    model.useResult(second);
    EXPECT_EQ(model.input(), "10+1234");
    // Replaces the whole input, and with the characters that were typed, not the ÷ and × shown on
    // the tape.
    model.reuseExpression(first);
    EXPECT_EQ(model.input(), "6/3*2");

    model.copyEntryResult(second);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1,234");
    model.copyExpressionAndResult(second);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "617*2 = 1,234");
    model.setInput("1000+234");
    // The live result is copied without commas even with grouping on, whereas copying an entry
    // above gave its text as displayed.
    EXPECT_TRUE(model.copyResult());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1234");
    model.setInput("");
    EXPECT_FALSE(model.copyResult());

    model.deleteEntry(second);
    EXPECT_EQ(model.historyCount(), 1);
    EXPECT_EQ(stored().size(), 1u);
    model.clearHistory();
    EXPECT_EQ(model.historyCount(), 0);
    // Clearing leaves a file with an empty array in it; the file is not removed.
    EXPECT_EQ(stored(), nlohmann::json::array());
}

// The prompt has three shapes: with steps, the last one marked by an equals sign; with the error
// message; and for a bare number the expression alone, since its only step would repeat it.
TEST_F(CalculatorModelTest, AskPrompt)
{
    CalculatorModel model;
    model.setInput("1+2");
    EXPECT_EQ(model.askPrompt(), "帮我看看这个计算：\n算式：1+2\n计算过程：\n1 + 2\n= 3");
    model.setInput("3+");
    EXPECT_EQ(model.askPrompt(), "帮我看看这个计算：\n算式：3+\n报错：算式不完整");
    model.setInput("7");
    EXPECT_EQ(model.askPrompt(), "帮我看看这个计算：\n算式：7");
}

} // namespace

// The history writes its times as the rest of the interface does, in either language.
TEST_F(CalculatorModelTest, HistoryTimesAreWrittenAsTheInterfaceWritesThem)
{
    // Built in local time and converted to seconds from 2001 in UTC, so the expected clock time is
    // the same in whatever zone the test runs.
    const QDateTime evening(QDate(2025, 12, 31), QTime(17, 49), Qt::LocalTime);
    const double seconds = double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(evening));
    write(QByteArray(R"([{"id":"0B0C1C2E-6A10-4F4B-9E47-9A1C8C1F2A55","expression":"1+1","result":"2","date":)")
          + QByteArray::number(seconds, 'f', 0) + "}]");
    for (const auto &[language, expected] : {std::pair{"en", "Dec 31, 5:49 PM"}, {"zh", "12月31日 17:49"}}) {
        SCOPED_TRACE(language);
        LanguageOverride shown{QString::fromLatin1(language)};
        CalculatorModel model(file);
        ASSERT_EQ(model.historyCount(), 1);
        CalcHistoryList &rows = *model.historyList();
        // The role is looked up by its name, so the test does not depend on the role's number.
        const QString text = rows.data(rows.index(0), rows.roleNames().key("dateText")).toString();
        EXPECT_EQ(text, QString::fromUtf8(expected));
    }
}
