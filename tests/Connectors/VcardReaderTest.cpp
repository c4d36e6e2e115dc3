// Cards as other address books write them, read straight through the parser.
#include "AddressBook.h"

#include <gtest/gtest.h>

namespace {

AddressCard only(const QByteArray &text)
{
    const QList<AddressCard> cards = VcardAddressBook::parse(text);
    EXPECT_EQ(cards.size(), 1);
    return cards.value(0);
}

} // namespace

// NICKNAME is a list split at commas; an escaped comma is part of a name.
TEST(VcardReader, NicknamesAreACommaSeparatedList)
{
    struct Case
    {
        const char *line;
        const char *nicknames;
    };
    const Case cases[] = {
        {"NICKNAME:妈妈,芳姐", "妈妈|芳姐"},
        {"NICKNAME:老周\\,周哥", "老周,周哥"},
        {"NICKNAME:老周\\,周哥,小周", "老周,周哥|小周"},
        {"item1.NICKNAME;LANGUAGE=zh:老周\\,\r\n 周哥", "老周,周哥"},
        {"NICKNAME:C:\\\\,小王", "C:\\|小王"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const AddressCard card =
            only(QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王芳\r\n") + c.line + "\r\nEND:VCARD\r\n");
        EXPECT_EQ(card.nicknames.join(u'|').toStdString(), c.nicknames);
    }
}

TEST(VcardReader, QuotedTypeListsKeepEveryType)
{
    const AddressCard card = only("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:王芳\r\n"
                                  "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+86-138-0000-0000\r\n"
                                  "TEL;TYPE=\"home,voice\";PREF=1:tel:+86-10-1234\r\nEND:VCARD\r\n");
    ASSERT_EQ(card.phones.size(), 2);
    EXPECT_EQ(card.phones[0].label, u"cell");
    EXPECT_EQ(card.phones[0].value, u"+86-138-0000-0000");
    EXPECT_EQ(card.phones[1].label, u"home");
}

// Labels that only start like the address book's own ones are kept as written, and never
// cut past their length.
TEST(VcardReader, ShortOwnLabels)
{
    struct Case
    {
        const char *label;
        const char *expected;
    };
    for (const Case &c : {Case{"_$!<x", "x"}, Case{"_$!<", ""}, Case{"_$!<Mobile>!$_", "cell"}, Case{"_$!<>!$_", ""},
                          Case{"_$!<Other>!$_", "Other"}, Case{"爸爸", "爸爸"}}) {
        SCOPED_TRACE(c.label);
        const QByteArray text = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nitem1.TEL:123\r\nitem1.X-ABLabel:") + c.label
                                + "\r\nEND:VCARD\r\n";
        const QList<AddressCard> cards = VcardAddressBook::parse(text);
        ASSERT_EQ(cards.size(), 1);
        ASSERT_EQ(cards[0].phones.size(), 1);
        EXPECT_EQ(cards[0].phones[0].label, QString::fromUtf8(c.expected));
    }
}
