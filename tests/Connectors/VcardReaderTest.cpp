// Cards as other address books write them, read straight through the parser.
#include "AddressBook.h"

#include <gtest/gtest.h>

namespace {

AddressCard only(const char *text)
{
    const QList<AddressCard> cards = VcardAddressBook::parse(QByteArray(text));
    EXPECT_EQ(cards.size(), 1);
    return cards.value(0);
}

} // namespace

TEST(VcardReader, NicknamesAreACommaSeparatedList)
{
    const AddressCard card = only("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:王芳\r\nNICKNAME:妈妈,芳姐\r\nEND:VCARD\r\n");
    EXPECT_EQ(card.nicknames, (QStringList{QStringLiteral("妈妈"), QStringLiteral("芳姐")}));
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
