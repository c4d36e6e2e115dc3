#include "AddressBook.h"

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

namespace {

bool isLoaded(const char *name)
{
    struct Probe
    {
        const char *name;
        bool found = false;
    } probe{name};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *probe = static_cast<Probe *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, probe->name))
                probe->found = true;
            return 0;
        },
        &probe);
    return probe.found;
}

} // namespace

// The contacts library and the forty libraries it pulls in cost every start; the program opens
// them on the first card it reads, and the call then behaves as a direct one.
TEST(LazyLibrariesTest, TheContactsLibraryOpensOnTheFirstCardRead)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    EXPECT_FALSE(isLoaded("libebook-contacts"));
    const QList<AddressCard> cards = VcardAddressBook::parse(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\nTEL;TYPE=CELL:138 0000 0000\r\n"
        "BDAY:1990-02-03\r\nEND:VCARD\r\n");
    EXPECT_TRUE(isLoaded("libebook-contacts"));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].fullName, QStringLiteral("张三"));
    EXPECT_EQ(cards[0].familyName, QStringLiteral("张"));
    ASSERT_EQ(cards[0].phones.size(), 1);
    EXPECT_EQ(cards[0].birthYear, 1990);
    EXPECT_EQ(cards[0].birthDay, 3);
}
