#pragma once

#include "CalcDecimal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A number of the calculator: exact in decimal, or computed in double precision.
struct CalcNum
{
    enum class Kind { exact, approx };
    Kind kind = Kind::exact;
    CalcDecimal decimal;
    double value = 0;

    static CalcNum exact(const CalcDecimal &d) { return {Kind::exact, d, 0}; }
    static CalcNum approx(double v) { return {Kind::approx, {}, v}; }
    bool isExact() const { return kind == Kind::exact; }
    double toDouble() const { return isExact() ? decimal.toDouble() : value; }
    bool isNegative() const { return isExact() ? decimal.isNegative() : value < 0; }
    friend bool operator==(const CalcNum &a, const CalcNum &b)
    {
        return a.kind == b.kind && (a.isExact() ? a.decimal == b.decimal : a.value == b.value);
    }
};

struct CalcError
{
    // `tooComplex` bounds what one input may cost: its length and how deep it nests.
    enum class Case { unexpected, unknownName, domain, empty, missingParen, divideByZero, overflow, tooComplex };
    Case kind = Case::empty;
    QString text;

    // The localised message; empty for `empty`.
    QString message() const;
    // An expression that stops where an operand is due.
    bool isIncomplete() const { return kind == Case::unexpected && text.isEmpty(); }
    friend bool operator==(const CalcError &a, const CalcError &b) { return a.kind == b.kind && a.text == b.text; }
};

struct CalcToken
{
    enum class Case { number, ident, op, postfix, sqrt, lparen, rparen };
    Case kind = Case::number;
    QString text;

    // The token as an error names it.
    QString displayText() const;
    friend bool operator==(const CalcToken &a, const CalcToken &b) { return a.kind == b.kind && a.text == b.text; }
};

struct CalcNode;
using CalcNodePtr = std::shared_ptr<const CalcNode>;

// The expression tree; children are immutable and may be shared.
struct CalcNode
{
    enum class Case { num, constant, neg, binary, postfix, function };
    Case kind = Case::num;
    CalcNum number;
    // The constant's name, the operator, the postfix mark or the function name.
    QString name;
    // The only child of neg, postfix and function; the left operand of binary.
    CalcNodePtr left;
    CalcNodePtr right;
    // A number's text, without and with grouping: the steps render unchanged numbers again.
    mutable std::optional<QString> numberText[2];

    static CalcNodePtr makeNum(const CalcNum &n);
    static CalcNodePtr makeConstant(const QString &name);
    static CalcNodePtr makeNeg(CalcNodePtr child);
    static CalcNodePtr makeBinary(const QString &op, CalcNodePtr l, CalcNodePtr r);
    static CalcNodePtr makePostfix(const QString &mark, CalcNodePtr child);
    static CalcNodePtr makeFunction(const QString &name, CalcNodePtr argument);

    // Throw CalcError.
    CalcNum evaluate(bool degrees) const;
    // The texts from the tree down to its value (at most 40 reductions); `reduced`, when
    // given, receives the last tree, a number when the steps reached the value.
    static QStringList steps(const CalcNodePtr &tree, bool grouping, bool degrees, CalcNodePtr *reduced = nullptr);
    static CalcNodePtr reduceStep(const CalcNodePtr &node, bool degrees);

    QString render(bool grouping) const;
    // Appends to one text: concatenating each level's text would copy a long chain once per level.
    void renderInto(QString &out, bool grouping) const;
    int renderPrecedence() const;
    bool hasDegreeMark() const;

    friend bool operator==(const CalcNode &a, const CalcNode &b);
};

// The answer for one input.
struct CalcPreview
{
    std::optional<QString> result;
    QStringList steps;
    std::optional<QString> error;
    bool incomplete = false;
};

namespace CalcEngine {

// Longest input and deepest nesting one computation takes on.
constexpr int maxInputLength = 2000;
constexpr int maxNesting = 200;

CalcPreview compute(const QString &input, bool degrees, bool grouping);
QString normalize(const QString &text);
// Throw CalcError.
QList<CalcToken> tokenize(const QString &text);
CalcNodePtr parse(const QString &text);

bool isFunctionName(const QString &name);
bool isConstantName(const QString &name);

} // namespace CalcEngine

QString formatDouble(double value);
QString formatDecimal(const CalcDecimal &value);
QString groupThousands(const QString &text);
