#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// How a money text is written. Every money text of the program goes through formatFen or
// formatYuan with one of these, so amounts read alike whatever the machine's locale.
struct MoneyStyle
{
    // Where a minus goes: "-¥1.00" or "¥-1.00".
    enum class Minus { beforeCurrency, afterCurrency };

    bool currency = true; // "¥" in front
    bool grouping = true; // "1,234" rather than "1234"
    bool wholeWithoutFraction = false; // "12" rather than "12.00"
    Minus minus = Minus::beforeCurrency;

    // "¥1,234.56", "-¥1.00": plans and statements.
    static MoneyStyle standard() { return {}; }
    // "¥1,234", "¥1,234.50", "¥-20": expenses and budgets on screen.
    static MoneyStyle amount() { return {true, true, true, Minus::afterCurrency}; }
    // "3,280", "12.50": amounts inside sentences that already name the currency.
    static MoneyStyle grouped() { return {false, true, true, Minus::beforeCurrency}; }
    // "3280", "12.50", "-0.50": card fields, tool answers and amounts put back into a form.
    static MoneyStyle plain() { return {false, false, true, Minus::beforeCurrency}; }
};

// Money in fen; by default "¥1,234.56", "-¥1.00".
QString formatFen(qint64 fen, const MoneyStyle &style = MoneyStyle::standard());
// Money in yuan, rounded to fen the way printf rounds; a whole amount (below 9.2e18) keeps no
// fraction only when the style says so. An amount that is not finite gives its plain text ("¥nan").
QString formatYuan(double yuan, const MoneyStyle &style);
// An amount in yuan rounded to fen; none when it is not finite or does not fit.
std::optional<qint64> fenOfYuan(double yuan);
