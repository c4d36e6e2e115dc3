/*
 * Runs isSignedDigits and the regular expression over the same table, so neither can drift from
 * the other unnoticed.
 */
#include "SignedDigits.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Accepts what "^[+-]?[0-9]+$" accepts, its final line end included, and nothing more.
TEST(SignedDigitsTest, AcceptsWhatThePatternAccepts)
{
    const struct
    {
        const char16_t *text;
        bool accepted;
    } cases[] = {
        {u"2026", true},      {u"+7", true},       {u"-0", true},        {u"12\n", true},
        {u"", false},         {u"+", false},       {u"-", false},        {u"\n", false},
        {u"+\n", false},      {u"12\n\n", false},  {u"12\r\n", false},   {u"12\r", false},
        {u"\n12", false},     {u" 12", false},     {u"12 ", false},      {u"+-1", false},
        {u"1+2", false},      {u"1.5", false},     {u"１２", false},     {u"١٢", false},
        {u"12\u2028", false}, {u"12\u0085", false},
    };
    // Here $ also matches just before one final line feed, so "12\n" passes while "12\n\n" and
    // "12\r\n" fail. The range [0-9] keeps out full-width and Arabic digits.
    const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        // Hex makes invisible differences readable in a failure: "12\n" shows as 31320a.
        SCOPED_TRACE(text.toUtf8().toHex().toStdString());
        EXPECT_EQ(isSignedDigits(text), c.accepted);
        EXPECT_EQ(pattern.match(text).hasMatch(), c.accepted);
    }
}
