#include "HorizontalSpace.h"

#include <gtest/gtest.h>

// What counts as padding at a value's ends: every kind of space and the tab, never a line
// break, and nothing inside the value.
TEST(HorizontalSpaceTest, TrimsSpacesAndTabsAtTheEndsOnly)
{
    const struct
    {
        const char16_t *text;
        const char16_t *trimmed;
    } cases[] = {
        {u"", u""},
        {u" \t ", u""},
        {u"  12.5\t", u"12.5"},
        {u"\u00a0\u3000十二\u2009", u"十二"}, // no-break, ideographic and thin spaces
        {u" 1 2 ", u"1 2"},
        {u"\n12 ", u"\n12"},
        {u"12\r\n", u"12\r\n"},
        {u"\u200b12", u"\u200b12"}, // a zero-width space is a format character, not a space
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(trimmedHorizontalSpace(text), QString::fromUtf16(c.trimmed));
    }
}
