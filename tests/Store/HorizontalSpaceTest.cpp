#include "HorizontalSpace.h"

#include <gtest/gtest.h>

// What counts as padding at a value's ends: every kind of space and the tab, never a line
// break, and nothing inside the value. A value is blank when padding is all it holds.
TEST(HorizontalSpaceTest, TrimsSpacesAndTabsAtTheEndsOnly)
{
    const struct
    {
        const char16_t *text;
        const char16_t *trimmed;
    } cases[] = {
        {u"", u""},
        {u" \t ", u""},
        {u"\u3000\t\u00a0", u""},
        {u"  12.5\t", u"12.5"},
        {u"\u00a0\u3000十二\u2009", u"十二"}, // no-break, ideographic and thin spaces
        {u" 1 2 ", u"1 2"},
        {u"\n12 ", u"\n12"},
        {u" \n ", u"\n"},
        {u"12\r\n", u"12\r\n"},
        {u"\u200b12", u"\u200b12"}, // a zero-width space is a format character, not a space
        {u"\u200b", u"\u200b"},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const QString trimmed = QString::fromUtf16(c.trimmed);
        EXPECT_EQ(trimmedHorizontalSpace(text), trimmed);
        EXPECT_EQ(isHorizontalSpaceOnly(text), trimmed.isEmpty());
    }
}
