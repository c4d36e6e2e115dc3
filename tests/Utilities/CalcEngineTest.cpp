/*
 * Runs expressions through CalcEngine::compute and checks the result, error and steps it returns,
 * first from one large table and then in smaller tests for step text, tokens, limits, timing and
 * locale. Each table row is tried in both angle modes and with thousands grouping on and off. The
 * last tests go below the engine to CalcDecimal, comparing its arithmetic with a fixture file and
 * its parser with well-formed and malformed text. The locale test changes process-wide settings,
 * so it must put them back before it ends.
 */
#include "CalcEngine.h"
#include "TestPaths.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

namespace {

// One expression with its outcome in degrees and, where that differs, its outcome in radians. A
// row with `error` set and `radians` filled fails only in degrees: "tan 90" is undefined there but
// gives -1.99520041221 in radians.
struct Row
{
    const char *input;
    // A result text, or the error message when `error` is set.
    const char *expected;
    // Aggregate initialisation goes by position, so a row that needs `radians` has to spell out
    // `false` here first, as "sin 30" does.
    bool error = false;
    // The answer in radians where it differs.
    const char *radians = nullptr;
};

// Several rows pin down choices of grammar. "1/2pi" is (1/2)·pi = 1.5707…, because implied
// multiplication binds no tighter than division; "100-10%" is 100 - 0.1, not 90; "2^3^2" is 2^9 =
// 512, grouped from the right. Number style also depends on the path taken: "0.0001*0.1" prints
// 0.00001, while "e^0*0.00001" prints 1e-05.
const Row rows[] = {
    {"12*(3+4)/5", "16.8"},
    {"0.1+0.2", "0.3"},
    {"2^10", "1024"},
    {"-1234567.5", "-1234567.5"},
    {"1/3", "0.333333333333"},
    {"2/3", "0.666666666667"},
    {"√2", "1.41421356237"},
    {"2pi", "6.28318530718"},
    {"1/2pi", "1.57079632679"},
    {"sin 30", "0.5", false, "-0.988031624093"},
    {"sin(30°)", "0.5"},
    {"sin 180", "1.22464679915e-16", false, "-0.801152635734"},
    {"tan 90", "tan 在这里没有定义", true, "-1.99520041221"},
    {"acos 0.5", "60", false, "1.0471975512"},
    {"asin 2", "asin 的参数要在 -1 到 1 之间", true},
    {"5!", "120"},
    {"30!", "2.65252859812e32"},
    {"31!", "8.22283865418e33"},
    {"171!", "数字太大，超出了计算范围", true},
    {"0.5!", "阶乘只能算 0 和正整数", true},
    {"(-1)!", "阶乘只能算 0 和正整数", true},
    {"1/0", "不能除以 0", true},
    // Two failures: the one met first from the left names it, whichever the steps reach first.
    {"1/(2-2-(1-1))+√(-4)", "不能除以 0", true},
    {"0^-1", "不能除以 0", true},
    {"(-8)^(1/3)", "负数不能开非整数次方", true},
    {"exp(1000)", "数字太大，超出了计算范围", true},
    {"10^500", "数字太大，超出了计算范围", true},
    {"2^1000", "1.07150860719e301"},
    {"100-10%", "99.9"},
    {"50%", "0.5"},
    {"-3^2", "-9"},
    {"(-3)^2", "9"},
    {"2^3^2", "512"},
    {"2^-1", "0.5"},
    {"3²", "9"},
    {"2³!", "40320"},
    {"3x4", "12"},
    {"3 X 4", "12"},
    {"3×4", "12"},
    {"3·4", "12"},
    {"3乘4", "12"},
    {"３＊４", "12"},
    {"1,234+1", "1235"},
    {"1,23", "看不懂这里：,", true},
    {"1e3", "1000"},
    {"2e", "5.43656365692"},
    {"1.5E-3", "0.0015"},
    {"1.2.3", "看不懂这里：.3", true},
    {"3+", "算式不完整", true},
    {"(", "算式不完整", true},
    {"sin", "算式不完整", true},
    {"(2+3", "括号没有配对", true},
    {"2+3)", "括号没有配对", true},
    {"foo", "不认识「foo」", true},
    {"2x", "不认识「x」", true},
    {"2 3", "看不懂这里：3", true},
    {"*3", "看不懂这里：*", true},
    {"0.0001*0.1", "0.00001"},
    {"e^0*0.00001", "1e-05"},
    {"10^14", "100000000000000"},
    {"10^15", "1e15"},
    {"1/10^10", "1e-10"},
    {"√√16", "2"},
    {"√4^2", "4"},
    {"sin -30", "看不懂这里：-", true},
    {"SIN(30°)+1", "1.5"},
    // An exact result, or a number typed, beyond the decimal's range (a 38-digit mantissa,
    // exponents -128 to 127) is overflow; powers above 400 go through double precision.
    {"9^200", "数字太大，超出了计算范围", true},
    {"0.1^200", "数字太大，超出了计算范围", true},
    {"10^200", "数字太大，超出了计算范围", true},
    {"1e100*1e100", "数字太大，超出了计算范围", true},
    {"2^400", "2.58224987809e120"},
    {"2^400*2^400", "数字太大，超出了计算范围", true},
    {"1e-300*1e-300", "数字太大，超出了计算范围", true},
    {"1e-100*1e-100", "数字太大，超出了计算范围", true},
    {"1e-127%", "数字太大，超出了计算范围", true},
    {"1e200", "数字太大，超出了计算范围", true},
    {"1e400", "数字太大，超出了计算范围", true},
    {"2^1000*2", "2.14301721437e301"},
    {"10^401", "数字太大，超出了计算范围", true},
    // Inside the range down to 10^-128, with fewer digits where they fall below it.
    {"1/3*1e-100", "3.33333333333e-101"},
    {"1e-64*5e-65", "1e-128"},
    {"1e-64*4e-65", "数字太大，超出了计算范围", true},
    {"10^127*10^37", "1e164"},
    {"10^127*10^38", "数字太大，超出了计算范围", true},
};

TEST(CalcEngine, EdgeCasesInBothAngleModesWithAndWithoutGrouping)
{
    // The modes are crossed with the whole table, so a row that names no angle must give the same
    // answer in both.
    for (const bool degrees : {true, false}) {
        for (const bool grouping : {false, true}) {
            for (const Row &row : rows) {
                SCOPED_TRACE(QStringLiteral("%1 degrees=%2 grouping=%3")
                                 .arg(QString::fromUtf8(row.input))
                                 .arg(degrees)
                                 .arg(grouping)
                                 .toStdString());
                // In radians a filled `radians` turns an error row into a success; without it the
                // error is expected in both modes.
                const bool error = row.error && (degrees || !row.radians);
                const QString expected = QString::fromUtf8(!degrees && row.radians ? row.radians : row.expected);
                const CalcPreview p = CalcEngine::compute(QString::fromUtf8(row.input), degrees, grouping);
                if (error) {
                    // A failure carries the message alone: no partial result and no steps may come
                    // with it.
                    EXPECT_FALSE(p.result.has_value());
                    EXPECT_TRUE(p.steps.isEmpty());
                    // value_or turns a missing error into an ordinary mismatch, where value()
                    // would throw and end the whole table at this row.
                    EXPECT_EQ(p.error.value_or(QString()).toStdString(), expected.toStdString());
                } else {
                    EXPECT_FALSE(p.error.has_value()) << p.error.value_or(QString()).toStdString();
                    // The table holds ungrouped text, so the expected text is grouped with
                    // groupThousands here. Literal expectations with commas are in the next test.
                    const QString shown = grouping ? groupThousands(expected) : expected;
                    EXPECT_EQ(p.result.value_or(QString()).toStdString(), shown.toStdString());
                    // Has to stop the test on failure, since last() on an empty list is undefined.
                    ASSERT_FALSE(p.steps.isEmpty());
                    // The steps end in exactly the text shown as the result, grouping included.
                    EXPECT_EQ(p.steps.last().toStdString(), shown.toStdString());
                }
            }
        }
    }
}

// Checks grouping against literal text, then the two states that need care in an interface: blank
// input, which is neither a result nor an error, and input that is merely unfinished.
TEST(CalcEngine, GroupingAndBlankInput)
{
    EXPECT_EQ(CalcEngine::compute("2^10", true, true).result.value(), "1,024");
    EXPECT_EQ(CalcEngine::compute("-1234567.5", true, true).result.value(), "-1,234,567.5");
    for (const char *blank : {"", "   ", " \n\t "}) {
        const CalcPreview p = CalcEngine::compute(blank, true, false);
        // Whitespace of any of these kinds counts as blank, so an empty field shows no error.
        EXPECT_FALSE(p.result || p.error);
        EXPECT_TRUE(p.steps.isEmpty());
    }
    // `incomplete` separates text that more typing could finish, such as "3+", from text that is
    // already wrong, such as a closing bracket with no partner.
    EXPECT_TRUE(CalcEngine::compute("3+", true, false).incomplete);
    EXPECT_FALSE(CalcEngine::compute("2+3)", true, false).incomplete);
}

// Pins the exact text of every step. The first step is the expression rewritten in display form,
// and each later one replaces a part by its value: 12 × (3 + 4) ÷ 5, then 12 × 7 ÷ 5, then 84 ÷ 5,
// then 16.8.
TEST(CalcEngine, Steps)
{
    const struct
    {
        const char *input;
        QStringList steps;
        // Set to false in one case only: "sin(30°)" must still give 0.5 in radians, because the
        // degree sign overrides the mode.
        bool degrees = true;
    } cases[] = {
        {"12*(3+4)/5", {"12 × (3 + 4) ÷ 5", "12 × 7 ÷ 5", "84 ÷ 5", "16.8"}},
        {"sin(30°)", {"sin(30°)", "0.5"}},
        {"sin(30°)", {"sin(30°)", "0.5"}, false},
        {"3²", {"3^2", "9"}},
        {"2³!", {"(2^3)!", "8!", "40320"}},
        {"-(2+3)", {"-(2 + 3)", "-5"}},
        {"8-(2-1)", {"8 - (2 - 1)", "8 - 1", "7"}},
        {"8/(4/2)", {"8 ÷ (4 ÷ 2)", "8 ÷ 2", "4"}},
        {"2*-3", {"2 × (-3)", "-6"}},
        {"√(2+2)", {"√(2 + 2)", "√4", "2"}},
        {"(2^3)^2", {"(2^3)^2", "8^2", "64"}},
        {"(-3)^2", {"(-3)^2", "9"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.input);
        // Whole lists are compared, so a missing, extra or reordered step fails as well as a wrong
        // one. Brackets count too: "2*-3" has to show as 2 × (-3), and "2³!" as (2^3)!.
        EXPECT_EQ(CalcEngine::compute(QString::fromUtf8(c.input), c.degrees, false).steps, c.steps);
    }
    // Grouping applies to the operands inside a step, not just to the final number.
    EXPECT_EQ(CalcEngine::compute("1000*2", true, true).steps, QStringList({"1,000 × 2", "2,000"}));
}

// Checks the two stages that come before evaluation on their own, where a wrong split or
// substitution is easier to place than in a final result.
TEST(CalcEngine, TokensAndNormalisation)
{
    using T = CalcToken::Case;
    // An e after digits belongs to the number only when an exponent follows it. In "1e" nothing
    // does, so it splits into 1 and the identifier e, which is how "2e" in the table becomes 2 ×
    // 2.718….
    EXPECT_EQ(CalcEngine::tokenize("1.5e-3+1e"),
              QList<CalcToken>({{T::number, "1.5e-3"}, {T::op, "+"}, {T::number, "1"}, {T::ident, "e"}}));
    // Letters and digits never share a token, so log10 arrives as a name followed by a number.
    EXPECT_EQ(CalcEngine::tokenize("log10"), QList<CalcToken>({{T::ident, "log"}, {T::number, "10"}}));
    // Square brackets give the same tokens as round ones, and brackets and the root sign carry no
    // text.
    EXPECT_EQ(CalcEngine::tokenize("[2]√"), QList<CalcToken>({{T::lparen, {}}, {T::number, "2"}, {T::rparen, {}}, {T::sqrt, {}}}));
    EXPECT_EQ(CalcEngine::normalize("1,234,567"), "1234567");
    // The letter x counts as a multiplication sign here between two brackets; in "2x", with
    // nothing after it, the table expects an unknown name.
    EXPECT_EQ(CalcEngine::normalize("(2)x(3)"), "(2)*(3)");
    EXPECT_EQ(CalcEngine::normalize("10除以2减π"), "10/2-pi");
    // The full-width digit becomes an ASCII one, but the superscript is left as it is.
    EXPECT_EQ(CalcEngine::normalize("３²"), "3²");
}

// A pasted text of any size or depth answers with one error, never by exhausting the stack.
TEST(CalcEngine, BoundsLengthAndNesting)
{
    const QString tooComplex = QStringLiteral("算式太长或嵌套太深");
    // A lone "(" is reported as incomplete, so for this input the limit has to win over the
    // ordinary syntax error.
    EXPECT_EQ(CalcEngine::compute(QString(5000, '('), true, false).error.value(), tooComplex);
    // 300 balanced levels are refused and the 150 checked further down are accepted; the nesting
    // limit lies between them.
    EXPECT_EQ(CalcEngine::compute(QString(300, '(') + "1" + QString(300, ')'), true, false).error.value(), tooComplex);
    // Signs, roots and function names nest without any brackets, so counting brackets alone would
    // let this and the next two inputs through.
    EXPECT_EQ(CalcEngine::compute(QString(1500, '-') + "1", true, false).error.value(), tooComplex);
    EXPECT_EQ(CalcEngine::compute(QString(1500, QChar(0x221A)) + "16", true, false).error.value(), tooComplex);
    EXPECT_EQ(CalcEngine::compute(QString("sin ").repeated(400) + "1", true, false).error.value(), tooComplex);
    // Flat, with no nesting at all: 1500 × 2 + 1 = 3001 characters.
    EXPECT_EQ(CalcEngine::compute(QString("1+").repeated(1500) + "1", true, false).error.value(), tooComplex);
    EXPECT_EQ(CalcEngine::compute(QString(150, '(') + "1" + QString(150, ')'), true, false).result.value(), "1");
    // Control characters and stray surrogates end in one error.
    EXPECT_TRUE(CalcEngine::compute(QString::fromUtf8("1+\x01") + QChar(0xD800), true, false).error.has_value());
}

// The figure itself is measured in bench/Utilities on an optimised build; this unoptimised
// one only shows the time stays bounded.
TEST(CalcEngine, LongExpressionWithStepsIsBounded)
{
    // The pattern has 13 characters, so 150 copies and the closing 1 make 1951. That 1 also gives
    // the last minus its right operand.
    const QString input = QString("12.5*(3+4)/7-").repeated(150).left(1999) + "1";
    QElapsedTimer timer;
    timer.start();
    const CalcPreview p = CalcEngine::compute(input, true, true);
    // Either outcome will do; the point is that an answer comes back, and within the second
    // allowed below.
    EXPECT_TRUE(p.result || p.error);
    EXPECT_LT(timer.elapsed(), 1000);
}

// Number text never follows the process locale.
TEST(CalcEngine, ProcessLocaleDoesNotChangeNumbers)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const char *previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because the pointer from setlocale may refer to storage that the next
    // setlocale call overwrites.
    const std::string saved = previous ? previous : "C";
    // Where this locale is not installed the call changes nothing, and the German QLocale default
    // set above still applies.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Mixes plain arithmetic, a function and an exponent. The sum 16.8 + 0.5 + 1.5e20 shows as
    // 1.5e20, since the small terms fall outside the twelve digits displayed.
    const CalcPreview p = CalcEngine::compute("12*(3+4)/5+sin 30+1e20*1.5", true, true);
    // Both locales go back before the first check, so a value() that throws cannot leave later
    // tests running in German.
    std::setlocale(LC_ALL, saved.c_str());
    QLocale::setDefault(before);
    EXPECT_EQ(p.result.value_or("none"), "1.5e20");
    EXPECT_EQ(CalcEngine::compute("12*(3+4)/5", true, true).result.value(), "16.8");
    EXPECT_EQ(formatDouble(16.8), "16.8");
}

// Every operation against results computed once with Python's decimal module at 38 digits,
// rounding half away from zero.
TEST(CalcDecimal, MatchesReferenceResults)
{
    QFile file(TestPaths::source(u"tests/Utilities/fixtures/decimal-cases.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int count = 0;
    while (!file.atEnd()) {
        // A case is four fields: operator, left operand, right operand and expected text. Lines
        // with any other number of fields are skipped.
        const QStringList f = QString::fromLatin1(file.readLine()).trimmed().split(' ');
        if (f.size() != 4)
            continue;
        SCOPED_TRACE(f.join(' ').toStdString());
        const CalcDecimal a = CalcDecimal::parse(f[1]).value();
        CalcDecimal r;
        if (f[0] == "^") {
            // The exponent is read as an integer, since power takes a whole number and not a
            // second decimal.
            r = a.power(f[2].toLongLong());
        } else {
            const CalcDecimal b = CalcDecimal::parse(f[2]).value();
            r = f[0] == "+" ? a + b : f[0] == "-" ? a - b : f[0] == "*" ? a * b : a / b;
        }
        EXPECT_EQ(r.toCanonicalString().toStdString(), f[3].toStdString());
        ++count;
    }
    // Without this a fixture that is empty or laid out differently would skip every line and still
    // pass.
    EXPECT_GT(count, 500);
}

// Separates the two ways a text can fail. Malformed text gives no value at all, while a
// well-formed number that is out of range gives a value that is NaN.
TEST(CalcDecimal, ReadsAndRefusesTexts)
{
    EXPECT_EQ(CalcDecimal::parse("0.000").value(), CalcDecimal(0));
    EXPECT_EQ(CalcDecimal::parse("7.").value(), CalcDecimal(7));
    EXPECT_EQ(CalcDecimal::parse(".5").value().toPlainString(), "0.5");
    EXPECT_EQ(CalcDecimal::parse("1e-3").value().toPlainString(), "0.001");
    // The exponent itself is far too large, in either direction; a tiny number is not quietly
    // turned into zero.
    EXPECT_TRUE(CalcDecimal::parse("1e99999999999").value().isNaN());
    EXPECT_EQ(CalcDecimal::parse("1e-99999999999").value().isNaN(), true);
    // "1,5" is refused here although the engine accepts "1,234", because normalize removes
    // grouping commas before a number is parsed.
    for (const char *bad : {"", ".", "1e", "1e+", "1,5", "1.2.3", "x"})
        EXPECT_FALSE(CalcDecimal::parse(bad).has_value()) << bad;
    // A tie at the last place, which rounding half to even would take to 1.2. The negative case
    // shows that ties go away from zero and not upwards.
    EXPECT_EQ(CalcDecimal::parse("1.25").value().roundedToPlaces(1).toPlainString(), "1.3");
    EXPECT_EQ(CalcDecimal::parse("-1.25").value().roundedToPlaces(1).toPlainString(), "-1.3");
}

} // namespace
