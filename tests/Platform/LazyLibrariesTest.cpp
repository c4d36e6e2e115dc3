#include "AddressBook.h"
#include "LoadedLibraries.h"
#include "OwnerAuthenticator.h"
#include "SealedBox.h"
#include "XInputEscWatch.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

// The contacts library and the forty libraries it pulls in cost every start; the program opens
// them on the first card it reads, and the call then behaves as a direct one.
TEST(LazyLibrariesTest, TheContactsLibraryOpensOnTheFirstCardRead)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    if (ranInFreshProcess())
        return;
    EXPECT_FALSE(isLibraryLoaded("libebook-contacts"));
    const QList<AddressCard> cards = VcardAddressBook::parse(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:张;三;;;\r\nFN:张三\r\nTEL;TYPE=CELL:138 0000 0000\r\n"
        "BDAY:1990-02-03\r\nEND:VCARD\r\n");
    EXPECT_TRUE(isLibraryLoaded("libebook-contacts"));
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].fullName, QStringLiteral("张三"));
    EXPECT_EQ(cards[0].familyName, QStringLiteral("张"));
    ASSERT_EQ(cards[0].phones.size(), 1);
    EXPECT_EQ(cards[0].birthYear, 1990);
    EXPECT_EQ(cards[0].birthDay, 3);
}

// OpenSSL's crypto library opens on the first seal; random bytes come from the system and
// open nothing.
TEST(LazyLibrariesTest, TheCryptoLibraryOpensOnTheFirstSeal)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    if (ranInFreshProcess())
        return;
    EXPECT_FALSE(isLibraryLoaded("/libcrypto.so"));
    const QByteArray key = SealedBox::randomBytes(SealedBox::keySize);
    EXPECT_FALSE(isLibraryLoaded("/libcrypto.so"));
    const std::optional<QByteArray> box = SealedBox::seal(key, "secret");
    EXPECT_TRUE(isLibraryLoaded("/libcrypto.so"));
    ASSERT_TRUE(box);
    EXPECT_EQ(SealedBox::open(key, *box), QByteArray("secret"));
    EXPECT_FALSE(SealedBox::open(SealedBox::randomBytes(SealedBox::keySize), *box));
}

// PAM and the audit and capability libraries it needs open at the first password check.
TEST(LazyLibrariesTest, PamOpensOnTheFirstPasswordCheck)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto &[service, rule] : {std::pair{"ondrava", "auth required pam_permit.so\n"},
                                        std::pair{"ondrava-deny", "auth required pam_deny.so\n"}}) {
        QFile file(dir.filePath(QString::fromLatin1(service)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(rule);
    }
    EXPECT_FALSE(isLibraryLoaded("/libpam.so"));
    QByteArray password("secret");
    EXPECT_TRUE(PamPasswordCheck(QStringLiteral("ondrava"), dir.path()).verify(password));
    EXPECT_TRUE(isLibraryLoaded("/libpam.so"));
    password = "secret";
    EXPECT_FALSE(PamPasswordCheck(QStringLiteral("ondrava-deny"), dir.path()).verify(password));
}

// XInput opens when a computer-use run first asks for the escape watch, and then answers as a
// direct call would.
TEST(LazyLibrariesTest, XInputOpensOnTheFirstEscapeWatchCheck)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "no X display";
    EXPECT_FALSE(isLibraryLoaded("/libXi.so"));
    EXPECT_TRUE(XInputEscWatch::isAvailable(display));
    EXPECT_TRUE(isLibraryLoaded("/libXi.so"));
    XCloseDisplay(display);
}
