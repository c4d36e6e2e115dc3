/*
 * Checks that fillPlaceholders takes its values from left to right, whichever of the two
 * placeholder kinds comes next.
 */
#include "PlaceholderText.h"

#include <gtest/gtest.h>

TEST(PlaceholderTextTest, FillsEachPlaceholderOnceInOrder)
{
    struct Case
    {
        const char *format;
        QStringList values;
        const char *expected;
    };
    // A value may itself contain %@. Were the result scanned again from its start, 熊家 would land
    // inside the first name and the second placeholder would stay unfilled.
    const Case cases[] = {
        {"『%@』已加入家庭『%@』", {"小明", "熊家"}, "『小明』已加入家庭『熊家』"},
        // Inserted text is never read again.
        {"『%@』请求加入家庭『%@』", {"%@", "熊家"}, "『%@』请求加入家庭『熊家』"},
        {"『%@』请求加入家庭『%@』", {"%1 %2", "%@%lld"}, "『%1 %2』请求加入家庭『%@%lld』"},
        {"你名下的 %lld 份证件", {"3"}, "你名下的 3 份证件"},
        {"%lld of %@", {"2", "x"}, "2 of x"},
        // Too few values leave the rest; too many are dropped.
        {"%@ and %@", {"a"}, "a and %@"},
        {"%@", {"a", "b"}, "a"},
        {"加入家庭『%@』？", {""}, "加入家庭『』？"},
        {"no placeholder", {"a"}, "no placeholder"},
        {"%1 stays", {"a"}, "%1 stays"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(fillPlaceholders(QString::fromUtf8(c.format), c.values), QString::fromUtf8(c.expected));
    }
}
