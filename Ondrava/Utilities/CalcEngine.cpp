/*
 * Turns the text of a calculation into a result, with the intermediate texts on the way to it.
 * `compute` drives it: `normalize` and `tokenize` turn the input into tokens, `CalcParser` builds
 * an immutable tree from them, and `CalcNode::steps` folds that tree level by level until one
 * number is left. Numbers stay exact decimals as long as the operations allow, and one approximate
 * operand makes a binary result approximate. Failures travel as thrown `CalcError` values, which
 * `compute` catches and turns into a localised message. Rendering puts back just the parentheses
 * that the parser's precedence rules call for.
 */
#include "CalcEngine.h"

#include "AppLanguage.h"

#include <QRegularExpression>
#include <QSet>
#include <QTextBoundaryFinder>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

constexpr double piValue = 3.141592653589793;
constexpr double eValue = 2.718281828459045;

QString tr(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

// Never returns, so callers such as `parsePrimary` can end a branch with it and give no value.
// Leaving out `text` matters for `unexpected`: `isIncomplete` reads the empty text as input that
// stopped too early.
[[noreturn]] void fail(CalcError::Case kind, const QString &text = {})
{
    throw CalcError{kind, text};
}

bool isIntegral(double v)
{
    // Infinity and NaN are excluded first, because infinity would equal its own rounding.
    return std::isfinite(v) && std::round(v) == v;
}

// Splits a text into user-perceived characters.
QStringList graphemes(const QString &text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // `toNextBoundary` returns -1 past the last boundary, so empty text gives an empty list. A
    // combining mark stays in one piece with its base character.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

} // namespace

QString CalcError::message() const
{
    switch (kind) {
    case Case::unexpected:
        return text.isEmpty() ? tr("算式不完整") : tr("看不懂这里：%1").arg(text);
    case Case::unknownName:
        return tr("不认识「%1」").arg(text);
    // The text of a domain error was already localised where it was thrown, so it goes out
    // unchanged.
    case Case::domain:
        return text;
    case Case::empty:
        return {};
    case Case::missingParen:
        return tr("括号没有配对");
    case Case::divideByZero:
        return tr("不能除以 0");
    case Case::overflow:
        return tr("数字太大，超出了计算范围");
    case Case::tooComplex:
        return tr("算式太长或嵌套太深");
    }
    return {};
}

// The tokenizer stores no text for roots and brackets, so their glyphs are supplied here. All
// bracket shapes share one token kind, so a `[` is named as `(`.
QString CalcToken::displayText() const
{
    switch (kind) {
    case Case::sqrt:
        return QStringLiteral("√");
    case Case::lparen:
        return QStringLiteral("(");
    case Case::rparen:
        return QStringLiteral(")");
    default:
        return text;
    }
}

// ---- Formatting -------------------------------------------------------------------------

QString formatDouble(double value)
{
    // This also catches negative zero, which would otherwise print with a sign.
    if (value == 0)
        return QStringLiteral("0");
    char buffer[64];
    const double magnitude = std::fabs(value);
    // Precision 11 in scientific form means 12 significant digits. 1.5e-10 comes out as
    // `1.50000000000e-10`, and the trimming below shortens it to `1.5e-10`.
    if (magnitude >= 1e15 || magnitude < 1e-9) {
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 11).ptr;
        std::string text(buffer, end);
        const size_t e = text.find('e');
        // Infinity passes the magnitude test but is written without an `e`, so there is no
        // exponent to split off.
        if (e == std::string::npos)
            return QString::fromStdString(text);
        std::string mantissa = text.substr(0, e);
        if (mantissa.find('.') != std::string::npos) {
            while (!mantissa.empty() && mantissa.back() == '0')
                mantissa.pop_back();
            // The point goes only once the zeros behind it are gone: `1.00000000000` becomes `1.`
            // and then `1`.
            if (!mantissa.empty() && mantissa.back() == '.')
                mantissa.pop_back();
        }
        // Going through an integer drops the plus sign and leading zeros, so `e+15` ends up as
        // `e15`.
        return QString::fromStdString(mantissa) + QStringLiteral("e") +
               QString::number(std::stoi(text.substr(e + 1)));
    }
    // General format at 12 digits rounds away binary noise: 0.1 + 0.2 in double precision prints
    // as `0.3`.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12).ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString formatDecimal(const CalcDecimal &value)
{
    if (value.isZero())
        return QStringLiteral("0");
    // The power of ten of the leading digit.
    const auto magnitude = value.mantissa() < 0 ? CalcDecimal::Int(-value.mantissa()) : value.mantissa();
    // Number of digits minus one, plus the exponent: 123.45 as mantissa 12345 and exponent -2
    // gives 5 - 1 - 2 = 2, for the hundreds.
    const int leading = int(magnitude.str().size()) - 1 + value.exponent();
    // The range matches the limits in `formatDouble`, so a value that falls through to it is
    // written in scientific form there too.
    if (leading >= -9 && leading < 15) {
        const int integerDigits = leading >= 0 ? leading + 1 : 0;
        const int shifts = leading >= -1 ? 0 : -1 - leading;
        // Keeps 12 significant digits wherever the point is. 123.45 has 3 integer digits, so 9
        // places remain. 0.00123 has leading power -3, so 2 shifts give 14 places. With 13 to 15
        // integer digits the count would go negative, so it stops at 0 and the integer part is
        // kept whole.
        const QString text = value.roundedToPlaces(std::max(0, 12 + shifts - integerDigits)).toPlainString();
        return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
    }
    return formatDouble(value.toDouble());
}

QString groupThousands(const QString &text)
{
    // Scientific text is left alone, since its digits are not one plain integer part.
    if (text.contains(QLatin1Char('e')))
        return text;
    QString rest = text;
    // The sign is taken off before counting; otherwise `-123` would become `-,123`.
    const bool negative = rest.startsWith(QLatin1Char('-'));
    if (negative)
        rest.remove(0, 1);
    const qsizetype point = rest.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? rest : rest.left(point);
    // Working from the right keeps the remaining positions valid: `1234567` becomes `1234,567` and
    // then `1,234,567`. The test `i > 0` prevents a comma in front of `123`.
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + integer + (point < 0 ? QString() : rest.mid(point));
}

// ---- Tree -------------------------------------------------------------------------------

CalcNodePtr CalcNode::makeNum(const CalcNum &n)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::num;
    node->number = n;
    return node;
}

CalcNodePtr CalcNode::makeConstant(const QString &name)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::constant;
    node->name = name;
    return node;
}

CalcNodePtr CalcNode::makeNeg(CalcNodePtr child)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::neg;
    node->left = std::move(child);
    return node;
}

// `op` must not be empty: `applyBinary`, `renderPrecedence` and `renderInto` read its first
// character without checking.
CalcNodePtr CalcNode::makeBinary(const QString &op, CalcNodePtr l, CalcNodePtr r)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::binary;
    node->name = op;
    node->left = std::move(l);
    node->right = std::move(r);
    return node;
}

CalcNodePtr CalcNode::makePostfix(const QString &mark, CalcNodePtr child)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::postfix;
    node->name = mark;
    node->left = std::move(child);
    return node;
}

CalcNodePtr CalcNode::makeFunction(const QString &name, CalcNodePtr argument)
{
    auto node = std::make_shared<CalcNode>();
    node->kind = Case::function;
    node->name = name;
    node->left = std::move(argument);
    return node;
}

// Compares structure and ignores the cached texts. Numbers must agree in kind too, so an exact 2
// differs from an approximate 2.
bool operator==(const CalcNode &a, const CalcNode &b)
{
    if (a.kind != b.kind || a.name != b.name)
        return false;
    if (a.kind == CalcNode::Case::num)
        return a.number == b.number;
    // The pointer test comes first: it settles shared subtrees at once and makes two missing
    // children equal, while one missing child makes the nodes differ.
    const auto same = [](const CalcNodePtr &x, const CalcNodePtr &y) { return x == y || (x && y && *x == *y); };
    return same(a.left, b.left) && same(a.right, b.right);
}

// Searches the whole subtree, because `applyFunction` must know whether its argument already holds
// radians. The mark is lost once its node has been folded into a number, so this has to be asked
// of a tree that is not yet reduced.
bool CalcNode::hasDegreeMark() const
{
    switch (kind) {
    case Case::postfix:
        return name == QStringLiteral("°") || left->hasDegreeMark();
    case Case::neg:
    case Case::function:
        return left->hasDegreeMark();
    case Case::binary:
        return left->hasDegreeMark() || right->hasDegreeMark();
    default:
        return false;
    }
}

namespace {

// Double precision for a power, with its checks.
CalcNum approxPower(double base, double exponent)
{
    // Without this check `std::pow` would give NaN, and the failure would be reported as an
    // overflow. (-8)^3 passes, (-8)^0.5 does not.
    if (base < 0 && !isIntegral(exponent))
        fail(CalcError::Case::domain, tr("负数不能开非整数次方"));
    // `std::pow` would give infinity here; checking first names the failure as a division by zero.
    if (base == 0 && exponent < 0)
        fail(CalcError::Case::divideByZero);
    const double r = std::pow(base, exponent);
    if (!std::isfinite(r))
        fail(CalcError::Case::overflow);
    return CalcNum::approx(r);
}

CalcNum approxBinary(const QString &op, double a, double b)
{
    double r = 0;
    switch (op.at(0).unicode()) {
    case '+': r = a + b; break;
    case '-': r = a - b; break;
    case '*': r = a * b; break;
    case '/':
        if (b == 0)
            fail(CalcError::Case::divideByZero);
        r = a / b;
        break;
    // Any operator other than the four above is taken as a power, which does its own checks.
    default:
        return approxPower(a, b);
    }
    if (!std::isfinite(r))
        fail(CalcError::Case::overflow);
    return CalcNum::approx(r);
}

// An exact result out of the decimal's range is out of the calculator's: double precision
// would give a number of another kind (1e-300 × 1e-300 is no 0).
CalcNum exactOrOverflow(const CalcDecimal &result)
{
    // NaN is how the decimal type reports a result outside its range.
    if (result.isNaN())
        fail(CalcError::Case::overflow);
    return CalcNum::exact(result);
}

CalcNum applyBinary(const QString &op, const CalcNum &l, const CalcNum &r)
{
    // A single approximate operand moves the whole operation to double precision.
    if (!l.isExact() || !r.isExact())
        return approxBinary(op, l.toDouble(), r.toDouble());
    const CalcDecimal &a = l.decimal;
    const CalcDecimal &b = r.decimal;
    switch (op.at(0).unicode()) {
    case '+': return exactOrOverflow(a + b);
    case '-': return exactOrOverflow(a - b);
    case '*': return exactOrOverflow(a * b);
    case '/':
        if (b.isZero())
            fail(CalcError::Case::divideByZero);
        return exactOrOverflow(a / b);
    default:
        break;
    }
    const double exponent = b.toDouble();
    // The bound lies just below the limit of a 64-bit integer and must be tested before the cast,
    // which is undefined beyond it. The comparison with `b` rejects an exponent that only became
    // whole when rounded to a double.
    const bool integer = isIntegral(exponent) && std::fabs(exponent) < 9.2e18 &&
                         CalcDecimal(std::int64_t(exponent)) == b;
    // Whole exponents up to 400 either way stay exact, so 2^10 is an exact 1024. Larger or
    // fractional ones, such as 2^0.5, go to double precision below.
    if (integer && std::fabs(exponent) <= 400) {
        const auto n = std::int64_t(exponent);
        if (n < 0 && a.isZero())
            fail(CalcError::Case::divideByZero);
        return exactOrOverflow(a.power(n));
    }
    return approxPower(a.toDouble(), exponent);
}

// A percent sign divides its own operand by 100 and knows nothing of what surrounds it, so 200 +
// 10% is 200.1.
CalcNum applyPostfix(const QString &mark, const CalcNum &value)
{
    if (mark == QStringLiteral("%")) {
        if (value.isExact())
            return exactOrOverflow(value.decimal / CalcDecimal(100));
        return CalcNum::approx(value.toDouble() / 100);
    }
    // The mark converts to radians whatever the angle mode is: 180° is about 3.14159.
    if (mark == QStringLiteral("°"))
        return CalcNum::approx(value.toDouble() * piValue / 180);
    const double v = value.toDouble();
    // Written as a negated comparison so that NaN is refused as well.
    if (!(v >= 0) || !isIntegral(v))
        fail(CalcError::Case::domain, tr("阶乘只能算 0 和正整数"));
    if (v <= 30) {
        // The product starts at 1 and the loop at 2, so 0! and 1! are 1 without a pass, and 5!
        // multiplies up to 120.
        CalcDecimal product(1);
        for (int i = 2; i <= int(v); ++i)
            product = product * CalcDecimal(i);
        return CalcNum::exact(product);
    }
    // 170! is the largest factorial a double can hold.
    if (v > 170)
        fail(CalcError::Case::overflow);
    // The gamma function is shifted by one against the factorial: gamma(v + 1) is v!.
    const double r = std::tgamma(v + 1);
    if (!std::isfinite(r))
        fail(CalcError::Case::overflow);
    return CalcNum::approx(r);
}

// `argumentTree` serves only to look for a degree mark; the value used is `argument`. In both
// angle modes the trigonometric functions work in radians and the inverse ones produce them, with
// factors to convert.
CalcNum applyFunction(const QString &name, const CalcNode &argumentTree, const CalcNum &argument, bool degrees)
{
    const double x = argument.toDouble();
    // In degree mode sin(30) scales 30 to about 0.5236 first. In sin(30°) the mark has done that
    // already, so the factor is 1; scaling again would convert twice. One mark anywhere in the
    // argument turns the scaling off for all of it.
    const double h = degrees && !argumentTree.hasDegreeMark() ? 0.017453292519943295 : 1.0;
    const double toDegrees = degrees ? 180 / piValue : 1.0;
    if (name == QStringLiteral("sin"))
        return CalcNum::approx(std::sin(h * x));
    if (name == QStringLiteral("cos"))
        return CalcNum::approx(std::cos(h * x));
    if (name == QStringLiteral("tan")) {
        // The cosine of 90 degrees comes out near 6e-17 instead of 0, so a tolerance is needed;
        // without it the tangent would be a huge finite number.
        if (std::fabs(std::cos(h * x)) < 1e-12)
            fail(CalcError::Case::domain, tr("tan 在这里没有定义"));
        return CalcNum::approx(std::tan(h * x));
    }
    if (name == QStringLiteral("asin") || name == QStringLiteral("acos")) {
        if (!(std::fabs(x) <= 1))
            fail(CalcError::Case::domain, tr("%1 的参数要在 -1 到 1 之间").arg(name));
        return CalcNum::approx((name == QStringLiteral("asin") ? std::asin(x) : std::acos(x)) * toDegrees);
    }
    if (name == QStringLiteral("atan"))
        return CalcNum::approx(std::atan(x) * toDegrees);
    if (name == QStringLiteral("ln") || name == QStringLiteral("log")) {
        if (!(x > 0))
            fail(CalcError::Case::domain, tr("对数的参数必须大于 0"));
        return CalcNum::approx(name == QStringLiteral("ln") ? std::log(x) : std::log10(x));
    }
    if (name == QStringLiteral("sqrt")) {
        if (!(x >= 0))
            fail(CalcError::Case::domain, tr("负数不能开平方"));
        const double s = std::sqrt(x);
        // Perfect squares stay exact: 144 gives 12. The bound keeps the cast within range, and
        // multiplying back in decimal rejects an argument that is a perfect square only after
        // rounding to a double.
        if (argument.isExact() && s < 1e9 && isIntegral(s)) {
            const CalcDecimal root(static_cast<std::int64_t>(s));
            if (root * root == argument.decimal)
                return CalcNum::exact(root);
        }
        return CalcNum::approx(s);
    }
    if (name == QStringLiteral("abs"))
        return argument.isExact() ? CalcNum::exact(argument.decimal.abs()) : CalcNum::approx(std::fabs(x));
    // Reached by every name not handled above. `isFunctionName` lets only `exp` get this far, so a
    // name added there needs its own branch before this line.
    const double r = std::exp(x);
    if (!std::isfinite(r))
        fail(CalcError::Case::overflow);
    return CalcNum::approx(r);
}

} // namespace

CalcNum CalcNode::evaluate(bool degrees) const
{
    switch (kind) {
    case Case::num:
        return number;
    case Case::constant:
        return CalcNum::approx(name == QStringLiteral("pi") ? piValue : eValue);
    case Case::neg: {
        const CalcNum v = left->evaluate(degrees);
        return v.isExact() ? CalcNum::exact(-v.decimal) : CalcNum::approx(-v.value);
    }
    case Case::binary: {
        // Left comes before right, so when both sides fail the error of the left one is reported.
        const CalcNum l = left->evaluate(degrees);
        const CalcNum r = right->evaluate(degrees);
        return applyBinary(name, l, r);
    }
    case Case::postfix:
        return applyPostfix(name, left->evaluate(degrees));
    case Case::function:
        // The argument is handed over as a tree as well as a value, since the value no longer
        // shows a degree mark.
        return applyFunction(name, *left, left->evaluate(degrees), degrees);
    }
    return number;
}

// Folds every operation whose operands are already numbers, all in one pass. 1 + 2 × 3 + 4 × 5
// becomes 1 + 6 + 20, then 7 + 20, then 27. Nodes are immutable, so changed ones are rebuilt,
// while numbers not yet used are shared and keep their cached text.
CalcNodePtr CalcNode::reduceStep(const CalcNodePtr &node, bool degrees)
{
    const auto isNum = [](const CalcNodePtr &n) { return n->kind == Case::num; };
    switch (node->kind) {
    case Case::num:
        return node;
    case Case::constant:
        return makeNum(node->evaluate(degrees));
    case Case::neg:
    case Case::postfix:
        if (isNum(node->left))
            return makeNum(node->evaluate(degrees));
        return node->kind == Case::neg ? makeNeg(reduceStep(node->left, degrees))
                                       : makePostfix(node->name, reduceStep(node->left, degrees));
    case Case::binary:
        if (isNum(node->left) && isNum(node->right))
            return makeNum(node->evaluate(degrees));
        return makeBinary(node->name, isNum(node->left) ? node->left : reduceStep(node->left, degrees),
                          isNum(node->right) ? node->right : reduceStep(node->right, degrees));
    case Case::function:
        // An argument with a degree mark is evaluated in one go together with its function.
        // Reducing it first would leave a bare number in radians, which degree mode would scale
        // once more.
        if (isNum(node->left) || node->left->hasDegreeMark())
            return makeNum(node->evaluate(degrees));
        return makeFunction(node->name, reduceStep(node->left, degrees));
    }
    return node;
}

QStringList CalcNode::steps(const CalcNodePtr &tree, bool grouping, bool degrees, CalcNodePtr *reduced)
{
    QStringList list{tree->render(grouping)};
    CalcNodePtr current = tree;
    // The limit can end the loop before a number is reached: a sum of 50 ones needs 49 reductions.
    // `reduced` is then still an expression, and the caller has to evaluate it.
    for (int i = 0; i < 40 && current->kind != Case::num; ++i) {
        current = reduceStep(current, degrees);
        QString text;
        text.reserve(list.last().size() + 16);
        current->renderInto(text, grouping);
        // A reduction may leave the text as it was: negating 5 and the number -5 both read `-5`,
        // so the repeat is skipped.
        if (text != list.last())
            list << text;
    }
    if (reduced)
        *reduced = current;
    return list;
}

// Higher binds tighter: sums 1, products 2, minus signs 3, powers 4, postfix marks 5, and
// everything that stands alone 6. The order mirrors the parser, so a change in one needs the same
// change in the other.
int CalcNode::renderPrecedence() const
{
    switch (kind) {
    case Case::binary:
        // Operators are one character: a switch instead of text comparisons, which a long
        // chain paid for at every node of every step.
        switch (name.front().unicode()) {
        case '+':
        case '-':
            return 1;
        case '*':
        case '/':
            return 2;
        default:
            return 4;
        }
    case Case::neg:
        return 3;
    case Case::num:
        // A negative number prints with a minus sign, so it ranks with negation. That is what puts
        // the parentheses into (-2)^2.
        return number.isNegative() ? 3 : 6;
    case Case::postfix:
        return 5;
    default:
        return 6;
    }
}

QString CalcNode::render(bool grouping) const
{
    QString out;
    out.reserve(64);
    renderInto(out, grouping);
    return out;
}

void CalcNode::renderInto(QString &out, bool grouping) const
{
    const auto wrapped = [&out, grouping](const CalcNode &node, bool parens) {
        if (parens)
            out += u'(';
        node.renderInto(out, grouping);
        if (parens)
            out += u')';
    };
    switch (kind) {
    case Case::num: {
        // The text is built on first use and kept in the node, even through a const pointer.
        // Rendering one tree from two threads at once would therefore need a lock.
        std::optional<QString> &cached = numberText[grouping ? 1 : 0];
        if (!cached) {
            const QString text = number.isExact() ? formatDecimal(number.decimal) : formatDouble(number.value);
            cached = grouping ? groupThousands(text) : text;
        }
        out += *cached;
        return;
    }
    case Case::constant:
        out += name == QStringLiteral("pi") ? QStringLiteral("π") : name;
        return;
    case Case::neg:
        out += u'-';
        wrapped(*left, left->renderPrecedence() <= 2);
        return;
    case Case::postfix:
        // Powers and everything looser are wrapped, since a mark binds tighter: (2^3)! would
        // otherwise read as 2^(3!).
        wrapped(*left, left->renderPrecedence() <= 4);
        out += name;
        return;
    case Case::function:
        if (name == QStringLiteral("sqrt")) {
            out += u'√';
            // The root sign takes just the next primary when parsed, so even a postfix argument
            // needs parentheses: √(5!) is not (√5)!.
            wrapped(*left, left->renderPrecedence() != 6);
            return;
        }
        out += name;
        wrapped(*left, true);
        return;
    case Case::binary: {
        const int p = renderPrecedence();
        const char16_t symbol = name.front().unicode();
        const bool power = symbol == u'^';
        // Powers group to the right, so a power as the base is wrapped too: (2^3)^2 without
        // parentheses would mean 2^9.
        const bool leftParens = left->renderPrecedence() < (power ? 5 : p);
        bool rightParens = false;
        const int rp = right->renderPrecedence();
        // A negative right operand is wrapped after any operator, which avoids two signs in a row
        // as in 3 - (-2).
        if (right->kind == Case::neg || (right->kind == Case::num && right->number.isNegative()))
            rightParens = true;
        else if (power)
            rightParens = rp < 3;
        else
            rightParens = rp < p || (rp == p && (symbol == u'-' || symbol == u'/'));
        const QChar op = symbol == u'*' ? QChar(u'×') : symbol == u'/' ? QChar(u'÷') : QChar(symbol);
        wrapped(*left, leftParens);
        if (power) {
            out += op;
        } else {
            out += u' ';
            out += op;
            out += u' ';
        }
        wrapped(*right, rightParens);
        return;
    }
    }
}

// ---- Text to tree -------------------------------------------------------------------------

namespace CalcEngine {

// Expects lower case, which `tokenize` produces. A name listed here also needs a branch in
// `applyFunction`.
bool isFunctionName(const QString &name)
{
    static const QSet<QString> names{"sin", "cos", "tan", "asin", "acos", "atan", "ln", "log", "sqrt", "abs", "exp"};
    return names.contains(name);
}

bool isConstantName(const QString &name)
{
    return name == QStringLiteral("pi") || name == QStringLiteral("e");
}

// Reduces the many ways of writing an operator or digit to ASCII, so that `tokenize` has few
// cases. Compatibility folding also turns full-width digits into plain ones.
QString normalize(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QString &c : graphemes(text)) {
        // ASCII is its own compatibility form.
        if (c.size() == 1 && c.at(0).unicode() < 0x80)
            out += c;
        else if (c == QStringLiteral("²") || c == QStringLiteral("³"))
            out += c;
        else
            out += c.normalized(QString::NormalizationForm_KC);
    }
    // The pairs are applied in order, so a longer word must stand before the shorter one it begins
    // with: replacing 除 before 除以 would leave a stray 以.
    static const std::pair<const char *, const char *> replacements[] = {
        {"×", "*"}, {"÷", "/"}, {"−", "-"}, {"–", "-"}, {"—", "-"}, {"·", "*"}, {"∙", "*"},
        {"除以", "/"}, {"乘以", "*"}, {"加", "+"}, {"减", "-"}, {"乘", "*"}, {"除", "/"},
        {"π", "pi"}, {"（", "("}, {"）", ")"}, {"＾", "^"}, {"。", "."}};
    for (const auto &[from, to] : replacements)
        out.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    // Removes a comma only between a digit and exactly three digits, so `1,234,567` becomes
    // `1234567`, while the comma in `1,23` stays and is refused by `tokenize`.
    static const QRegularExpression separators(QStringLiteral("(?<=\\d),(?=\\d{3}(\\D|$))"),
                                               QRegularExpression::UseUnicodePropertiesOption);
    // An `x` counts as multiplication only between operands, which leaves the one in `exp` alone.
    // The lookarounds consume no operand, so both signs in `2x3x4` match.
    static const QRegularExpression times(QStringLiteral("(?<=[\\d)])\\s*[xX]\\s*(?=[\\d(√])"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    out.replace(separators, QString());
    out.replace(times, QStringLiteral("*"));
    return out;
}

QList<CalcToken> tokenize(const QString &text)
{
    const QStringList chars = graphemes(normalize(text));
    QList<CalcToken> tokens;
    // Checks the range too, so the exponent test below can look two places ahead near the end of
    // the text.
    const auto isAsciiDigit = [&](qsizetype i) {
        return i < chars.size() && chars[i].size() == 1 && chars[i].at(0) >= '0' && chars[i].at(0) <= '9';
    };
    const auto is = [&](qsizetype i, const char *s) { return i < chars.size() && chars[i] == QLatin1String(s); };
    qsizetype i = 0;
    while (i < chars.size()) {
        const QString &c = chars[i];
        const char32_t first = c.toUcs4().value(0);
        if (c.trimmed().isEmpty()) {
            ++i;
        } else if (isAsciiDigit(i) || c == QStringLiteral(".")) {
            QString number;
            bool point = false, exponent = false;
            while (i < chars.size()) {
                if (isAsciiDigit(i)) {
                    number += chars[i++];
                } else if (is(i, ".") && !point && !exponent) {
                    // A second point, or one after an exponent, ends the number. `1.2.3` becomes
                    // `1.2` and `.3`, and the parser then refuses the second number.
                    point = true;
                    number += chars[i++];
                } else if ((is(i, "e") || is(i, "E")) && !exponent &&
                           (isAsciiDigit(i + 1) || ((is(i + 1, "+") || is(i + 1, "-")) && isAsciiDigit(i + 2)))) {
                    exponent = true;
                    number += chars[i++];
                    // The condition above allows only a digit or a sign here, so this takes the
                    // sign.
                    if (!isAsciiDigit(i))
                        number += chars[i++];
                } else {
                    break;
                }
            }
            if (number == QStringLiteral("."))
                fail(CalcError::Case::unexpected, number);
            tokens << CalcToken{CalcToken::Case::number, number};
        } else if (QChar::isLetter(first)) {
            QString name;
            // Takes the longest run of letters, so `2pi` splits after the digit, but `pie` is one
            // unknown name.
            while (i < chars.size() && QChar::isLetter(chars[i].toUcs4().value(0)))
                name += chars[i++];
            tokens << CalcToken{CalcToken::Case::ident, name.toLower()};
        } else if (QStringLiteral("+-*/^").contains(c) && c.size() == 1) {
            tokens << CalcToken{CalcToken::Case::op, c};
            ++i;
        } else if (c == QStringLiteral("%") || c == QStringLiteral("!") || c == QStringLiteral("°") ||
                   c == QStringLiteral("²") || c == QStringLiteral("³")) {
            tokens << CalcToken{CalcToken::Case::postfix, c};
            ++i;
        } else if (c == QStringLiteral("√")) {
            tokens << CalcToken{CalcToken::Case::sqrt, {}};
            ++i;
        } else if (c == QStringLiteral("(") || c == QStringLiteral("[") || c == QStringLiteral("{")) {
            tokens << CalcToken{CalcToken::Case::lparen, {}};
            ++i;
        } else if (c == QStringLiteral(")") || c == QStringLiteral("]") || c == QStringLiteral("}")) {
            tokens << CalcToken{CalcToken::Case::rparen, {}};
            ++i;
        } else {
            fail(CalcError::Case::unexpected, c);
        }
    }
    return tokens;
}

namespace {

// A recursive descent parser with one method per precedence level, each calling the next tighter
// one. All of them share `m_pos`, which only moves forward, so an instance parses its tokens once.
class CalcParser
{
public:
    explicit CalcParser(QList<CalcToken> tokens) : m_tokens(std::move(tokens)) {}

    CalcNodePtr parseAll()
    {
        CalcNodePtr tree = parseExpression();
        if (m_pos < m_tokens.size()) {
            // Leftover tokens mean the expression ended early: a `)` that was never opened, or a
            // second number as in `2 3`.
            const CalcToken &t = m_tokens[m_pos];
            if (t.kind == CalcToken::Case::rparen)
                fail(CalcError::Case::missingParen);
            fail(CalcError::Case::unexpected, t.displayText());
        }
        return tree;
    }

private:
    // Counts the recursion of one nesting level; too deep a text is refused before the stack is.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d)
        {
            // One counter serves all the recursive methods, so signs, powers, roots, functions and
            // parentheses add up to the same limit. If this throws, the destructor does not run
            // and the count stays raised, but the exception ends the parse anyway.
            if (++depth > CalcEngine::maxNesting)
                fail(CalcError::Case::tooComplex);
        }
        ~Depth() { --depth; }
    };

    const CalcToken *peek() const { return m_pos < m_tokens.size() ? &m_tokens[m_pos] : nullptr; }
    bool peekOp(const char *op) const
    {
        const CalcToken *t = peek();
        return t && t->kind == CalcToken::Case::op && t->text == QLatin1String(op);
    }

    CalcNodePtr parseExpression()
    {
        CalcNodePtr node = parseTerm();
        while (peekOp("+") || peekOp("-")) {
            const QString op = m_tokens[m_pos++].text;
            // Wrapping the tree so far as the left operand makes 8 - 3 - 2 mean (8 - 3) - 2. A
            // long chain deepens the tree without counting as nesting; what bounds it is the input
            // length that `compute` checks.
            node = CalcNode::makeBinary(op, node, parseTerm());
        }
        return node;
    }

    CalcNodePtr parseTerm()
    {
        CalcNodePtr node = parseUnary();
        while (true) {
            if (peekOp("*") || peekOp("/")) {
                const QString op = m_tokens[m_pos++].text;
                node = CalcNode::makeBinary(op, node, parseUnary());
                continue;
            }
            const CalcToken *t = peek();
            // Multiplication without a sign, as in 2(3 + 4) or 2pi. It has the rank of a written
            // one, so 1/2pi is (1/2) × pi. A number does not start it.
            if (t && (t->kind == CalcToken::Case::ident || t->kind == CalcToken::Case::sqrt ||
                      t->kind == CalcToken::Case::lparen)) {
                node = CalcNode::makeBinary(QStringLiteral("*"), node, parseUnary());
                continue;
            }
            return node;
        }
    }

    CalcNodePtr parseUnary()
    {
        if (peekOp("-")) {
            ++m_pos;
            Depth guard(m_depth);
            // The power is parsed beneath the minus, so -2^2 is -(2^2) = -4.
            return CalcNode::makeNeg(parseUnary());
        }
        if (peekOp("+")) {
            ++m_pos;
            Depth guard(m_depth);
            return parseUnary();
        }
        return parsePower();
    }

    CalcNodePtr parsePower()
    {
        CalcNodePtr base = parsePostfix();
        if (peekOp("^")) {
            ++m_pos;
            Depth guard(m_depth);
            // Going back to the unary level allows 2^-1 and groups to the right: 2^3^2 is 2^9 =
            // 512.
            return CalcNode::makeBinary(QStringLiteral("^"), base, parseUnary());
        }
        return base;
    }

    CalcNodePtr parsePostfix()
    {
        CalcNodePtr node = parseRoot();
        // Marks stack from the inside out: 3!! is (3!)! = 720.
        while (const CalcToken *t = peek()) {
            if (t->kind != CalcToken::Case::postfix)
                break;
            const QString mark = t->text;
            ++m_pos;
            if (mark == QStringLiteral("²") || mark == QStringLiteral("³"))
                node = CalcNode::makeBinary(QStringLiteral("^"), node,
                                            CalcNode::makeNum(CalcNum::exact(mark == QStringLiteral("²") ? 2 : 3)));
            else
                node = CalcNode::makePostfix(mark, node);
        }
        return node;
    }

    CalcNodePtr parseRoot()
    {
        const CalcToken *t = peek();
        // A root takes only the next primary or another root, leaving marks to the caller: √9² is
        // (√9)² = 9, and √√16 is 2.
        if (!t || t->kind != CalcToken::Case::sqrt)
            return parsePrimary();
        ++m_pos;
        Depth guard(m_depth);
        if (peekOp("-")) {
            ++m_pos;
            // A minus sign is accepted here so that √-4 fails in evaluation with the message about
            // negative roots and not as a syntax error.
            return CalcNode::makeFunction(QStringLiteral("sqrt"), CalcNode::makeNeg(parseRoot()));
        }
        return CalcNode::makeFunction(QStringLiteral("sqrt"), parseRoot());
    }

    CalcNodePtr parsePrimary()
    {
        const CalcToken *t = peek();
        // The tokens ran out where an operand was due, as in `1+`. Passing no text is what marks
        // the input as incomplete.
        if (!t)
            fail(CalcError::Case::unexpected);
        const CalcToken token = *t;
        ++m_pos;
        switch (token.kind) {
        case CalcToken::Case::number: {
            const std::optional<CalcDecimal> d = CalcDecimal::parse(token.text);
            if (!d)
                fail(CalcError::Case::unexpected, token.text);
            // A number beyond the decimal's range (1e200, 1e-300) is beyond the calculator's.
            if (d->isNaN())
                fail(CalcError::Case::overflow);
            return CalcNode::makeNum(CalcNum::exact(*d));
        }
        case CalcToken::Case::ident:
            if (isConstantName(token.text))
                return CalcNode::makeConstant(token.text);
            if (isFunctionName(token.text)) {
                Depth guard(m_depth);
                // Parsing the argument at the postfix level keeps the mark in `sin 30°` inside the
                // function. A `^` is left to the caller, so sin 2^3 is (sin 2)^3.
                return CalcNode::makeFunction(token.text, parsePostfix());
            }
            fail(CalcError::Case::unknownName, token.text);
        case CalcToken::Case::lparen: {
            Depth guard(m_depth);
            CalcNodePtr inner = parseExpression();
            const CalcToken *close = peek();
            if (!close)
                fail(CalcError::Case::missingParen);
            // Something other than `)` follows a finished expression, such as the second number in
            // `(2 3)`.
            if (close->kind != CalcToken::Case::rparen)
                fail(CalcError::Case::unexpected, close->displayText());
            ++m_pos;
            return inner;
        }
        case CalcToken::Case::rparen:
            fail(CalcError::Case::missingParen);
        default:
            fail(CalcError::Case::unexpected, token.displayText());
        }
    }

    QList<CalcToken> m_tokens;
    qsizetype m_pos = 0;
    int m_depth = 0;
};

} // namespace

CalcNodePtr parse(const QString &text)
{
    QList<CalcToken> tokens = tokenize(text);
    if (tokens.isEmpty())
        fail(CalcError::Case::empty);
    return CalcParser(std::move(tokens)).parseAll();
}

CalcPreview compute(const QString &input, bool degrees, bool grouping)
{
    const QString text = input.trimmed();
    // Blank input returns this untouched: no result, no steps and no error.
    CalcPreview preview;
    if (text.isEmpty())
        return preview;
    try {
        // Checked before parsing, so that overlong text costs no work.
        if (text.size() > maxInputLength)
            fail(CalcError::Case::tooComplex);
        const CalcNodePtr tree = parse(text);
        // The steps compute every node once on their way down to one number: that number is
        // the value, without evaluating the tree a second time. Their order of work differs
        // from the evaluation's, so a failure is named by the evaluation, as without steps.
        QStringList steps;
        CalcNodePtr reduced;
        // In √(0-1) + 1/0 the first reduction already meets the division by zero, while evaluation
        // from the left meets the negative root first. Evaluating again reports the latter.
        try {
            steps = CalcNode::steps(tree, grouping, degrees, &reduced);
        } catch (const CalcError &) {
            (void)tree->evaluate(degrees);
            // Reached only if the evaluation succeeds although a reduction failed; the first error
            // is then passed on.
            throw;
        }
        // The tree is evaluated only when the step limit ended the reductions early.
        const CalcNum value = reduced->kind == CalcNode::Case::num ? reduced->number : tree->evaluate(degrees);
        const QString result = value.isExact() ? formatDecimal(value.decimal) : formatDouble(value.value);
        preview.result = grouping ? groupThousands(result) : result;
        // Result and steps are filled in once nothing can fail any more, so an error never comes
        // with a partial answer.
        preview.steps = steps;
    } catch (const CalcError &error) {
        const QString message = error.message();
        if (!message.isEmpty())
            preview.error = message;
        // Set in addition to the message, so a caller can tell an unfinished `1+` from a real
        // mistake.
        preview.incomplete = error.isIncomplete();
    }
    return preview;
}

} // namespace CalcEngine
