/*
 * Pins the text form and order of uids and the counters that number records by type. The uid tests
 * call plain functions, while the counter tests use the fixture because the counters live in
 * appDefaults(), under "seq." followed by the type's name, where the tests also read and set them
 * directly.
 */
#include "RecordNumbers.h"
#include "Uid.h"

#include "AppDefaults.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <limits>

TEST(UidTest, KeyedUidsMatchIndependentlyComputedVectors)
{
    // Expected texts computed outside the program from SHA-256("ondrava:<ns>:<key>").
    const struct
    {
        // Joined to the key by a colon, so "a:b" with "c" and "a" with "b:c" both hash
        // "ondrava:a:b:c" and share one uid, as the last two rows expect.
        const char *nameSpace;
        const char *key;
        // Not the bare hash: the third group starts with version digit 8 and the fourth with a
        // variant digit from 8 to b.
        const char *uid;
    } cases[] = {
        {"cards", "finance", "8255ae67-e235-8c3e-8a4e-10827e5ac3c7"},
        {"profile", "city", "6f5685cf-1680-8ad7-a627-6bea5e5427be"},
        {"family", "meta", "f85d4d14-55c1-844e-91ea-d3b7c559c2a5"},
        {"assetVault", "main", "fddfb9cc-8e76-887f-a936-bd2ca6c2f8fc"},
        {"familyDevices", "a1b2c3d4", "2cf766e5-f9aa-8576-ad19-677e07c27b49"},
        {"profile", "姓名", "34f50bd5-1060-8ae0-ac3c-b8bae0dcb627"},
        {"devices", "0a1b2c3d", "8d3670ea-21b1-8297-8d18-1c79f9833e87"},
        {"x", "", "f45d3f27-0c40-8507-bb37-ff36f8a6f44e"},
        {"a:b", "c", "5621e328-fa23-8a87-bf94-da6d6b6e6749"},
        {"a", "b:c", "5621e328-fa23-8a87-bf94-da6d6b6e6749"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(stableUid(QString::fromUtf8(c.nameSpace), QString::fromUtf8(c.key)), QLatin1String(c.uid));
    }
}

TEST(UidTest, UuidTextWritesGroupsOfLowerCaseHex)
{
    QByteArray bytes;
    for (int i = 0; i < 16; ++i)
        bytes.append(char(i));
    EXPECT_EQ(uuidText(bytes), QLatin1String("00010203-0405-0607-0809-0a0b0c0d0e0f"));
    EXPECT_EQ(uuidText(QByteArray(16, char(0xff))), QLatin1String("ffffffff-ffff-ffff-ffff-ffffffffffff"));
    // The time fills the first 48 bits, twelve hex digits, followed by version 7. Fifteen
    // characters stop right there, before the random digits begin.
    EXPECT_EQ(newUid(0x0123456789abull).left(15), QLatin1String("01234567-89ab-7"));
}

TEST(UidTest, FreshUidsCarryTheMillisecondsVersionAndVariant)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        // The same millisecond each time, so the 50 different uids counted below can come only
        // from the random part.
        const QString uid = newUid(1700000000123ull);
        EXPECT_TRUE(form.match(uid).hasMatch()) << uid.toStdString();
        // 1700000000123 = 0x018bcfe5687b, most significant byte first.
        EXPECT_TRUE(uid.startsWith(QLatin1String("018bcfe5-687b-7"))) << uid.toStdString();
        seen.insert(uid);
    }
    EXPECT_EQ(seen.size(), 50);

    // Later milliseconds sort after earlier ones as text, whatever the random part.
    for (quint64 ms : {0ull, 255ull, 1700000000000ull, 0xffffffffffffull - 1}) {
        SCOPED_TRACE(ms);
        // Fixed-width lower-case hex sorts as text in number order. Going from 255 to 256 carries
        // into the next byte, 00ff to 0100, and the last pair ends at the largest 48-bit time.
        EXPECT_LT(newUid(ms), newUid(ms + 1));
    }
}

class RecordNumbersTest : public OndravaTest
{
};

TEST_F(RecordNumbersTest, CountersStartAtOneAndAreNeverLowered)
{
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Memory")), 1);
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Memory")), 2);
    // The default holds the last number given, not the next one to give.
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Memory")), 2);
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Note")), 1);

    // 1 is below the stored 2, so nothing changes and 3 follows; raising to 40 makes the next
    // number 41.
    raiseRecordCounter(QStringLiteral("Memory"), 1);
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Memory")), 3);
    raiseRecordCounter(QStringLiteral("Memory"), 40);
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Memory")), 41);
}

TEST_F(RecordNumbersTest, AnExhaustedCounterGivesNoNumberAndStaysPut)
{
    const qint64 largest = std::numeric_limits<qint64>::max();
    appDefaults().setValue(QStringLiteral("seq.Note"), largest);
    // One more would overflow qint64, so 0 stands for no number and the stored value is left as it
    // was.
    EXPECT_EQ(nextRecordNumber(QStringLiteral("Note")), 0);
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Note")), largest);
}
