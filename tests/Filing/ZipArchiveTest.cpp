#include "ZipArchive.h"
#include "ZipFixtures.h"

#include <gtest/gtest.h>

using namespace ZipFixtures;
using Failure = ZipArchive::Failure;

namespace {

const QByteArray kText = QByteArrayLiteral("日期,金额\n2024-01-15,30\n");

std::optional<Failure> openFailure(const QByteArray &bytes)
{
    Failure failure = Failure::corrupt;
    return ZipArchive::open(bytes, &failure) ? std::nullopt : std::optional(failure);
}

// The one entry's bytes, or the failure.
std::variant<QByteArray, Failure> extractOnly(const QByteArray &zip, const std::optional<QString> &password)
{
    Failure failure = Failure::corrupt;
    const auto archive = ZipArchive::open(zip, &failure);
    if (!archive)
        return failure;
    const auto bytes = archive->extract(archive->entries().first(), password, &failure);
    if (!bytes)
        return failure;
    return *bytes;
}

qsizetype endRecord(const QByteArray &zip)
{
    return zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
}

} // namespace

TEST(ZipArchiveTest, OpensEntriesInDirectoryOrderAndFindsTheFirstOfAName)
{
    // libzip writes no two entries of one name: the third is renamed afterwards.
    QByteArray zip = makeZip({{"a.csv", kText}, {"b.txt", "plain", false}, {"x.csv", "second"}}, QByteArray(100, 'c'));
    zip.replace("x.csv", "a.csv");
    const auto archive = ZipArchive::open(zip);
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->entries().size(), 3);
    EXPECT_EQ(archive->entries().at(1).name, "b.txt");
    EXPECT_EQ(archive->entries().at(1).method, 0);
    const ZipArchive::Entry *first = archive->entry("a.csv");
    ASSERT_TRUE(first);
    EXPECT_EQ(archive->extract(*first, std::nullopt), kText);
    EXPECT_EQ(archive->extract(archive->entries().at(1), std::nullopt), "plain");
    EXPECT_EQ(archive->extract(archive->entries().at(2), std::nullopt), "second");
    EXPECT_FALSE(archive->entry("A.csv"));
}

TEST(ZipArchiveTest, RefusesWhatIsNoArchiveOrPointsOutsideIt)
{
    const QByteArray zip = makeZip({{"a.csv", kText}});
    QByteArray emptyArchive = QByteArrayLiteral("PK\x05\x06") + QByteArray(18, '\0');
    ASSERT_EQ(emptyArchive.size(), 22);
    const auto empty = ZipArchive::open(emptyArchive);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->entries().isEmpty());

    QByteArray directoryPastEnd = zip;
    put32(directoryPastEnd, endRecord(zip) + 16, uint32_t(zip.size() + 1000));
    QByteArray recordSignatureBroken = zip;
    recordSignatureBroken[centralOffset(zip) + 2] = 'X';

    const struct
    {
        const char *what;
        QByteArray bytes;
        std::optional<Failure> expected;
    } cases[] = {
        {"21 bytes", emptyArchive.left(21), Failure::notZip},
        {"text", QByteArray(4000, 'x'), Failure::notZip},
        {"end record buried under 70,000 bytes", zip + QByteArray(70'000, '\0'), Failure::notZip},
        {"directory past the end", directoryPastEnd, Failure::corrupt},
        {"central record without its signature", recordSignatureBroken, Failure::corrupt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(openFailure(c.bytes), c.expected) << c.what;
}

TEST(ZipArchiveTest, NamesReadAsUtf8ThenGb18030AndAreOnlyCompared)
{
    const QByteArray gbName = QByteArray::fromHex("d5cbb5a5") + ".csv"; // 账单.csv in GB18030
    const QByteArray zip = makeZip({{gbName, kText}, {"明细/表.csv", kText}, {"../../etc/x.csv", kText},
                                    {QByteArray("bad\xff\xfe.csv"), kText}});
    const auto archive = ZipArchive::open(zip);
    ASSERT_TRUE(archive);
    QStringList names;
    for (const auto &entry : archive->entries())
        names << entry.name;
    EXPECT_EQ(names.at(0), QStringLiteral("账单.csv"));
    EXPECT_EQ(names.at(1), QStringLiteral("明细/表.csv"));
    EXPECT_EQ(names.at(2), QStringLiteral("../../etc/x.csv"));
    EXPECT_TRUE(names.at(3).startsWith("bad") && names.at(3).endsWith(".csv"));
}

TEST(ZipArchiveTest, EncryptedEntriesAskForTheRightPasswordAndStayReadableAfterAWrongOne)
{
    for (const Cipher cipher : {Cipher::traditional, Cipher::aes128, Cipher::aes256}) {
        SCOPED_TRACE(int(cipher));
        const QByteArray zip = makeZip({{"a.csv", kText, true, cipher, "密码123"}});
        const auto archive = ZipArchive::open(zip);
        ASSERT_TRUE(archive);
        const ZipArchive::Entry &entry = archive->entries().first();
        EXPECT_TRUE(entry.encrypted);
        EXPECT_EQ(entry.method, 8);
        Failure failure = Failure::corrupt;
        EXPECT_FALSE(archive->extract(entry, std::nullopt, &failure));
        EXPECT_EQ(failure, Failure::needsPassword);
        EXPECT_FALSE(archive->extract(entry, QString(), &failure));
        EXPECT_EQ(failure, Failure::needsPassword);
        EXPECT_FALSE(archive->extract(entry, QStringLiteral("wrong"), &failure));
        EXPECT_EQ(failure, Failure::wrongPassword);
        EXPECT_EQ(archive->extract(entry, QStringLiteral("密码123")), kText);
    }
}

TEST(ZipArchiveTest, AWrongTraditionalPasswordNeverPassesAsDataOrCorruption)
{
    // About one wrong password in 256 passes the one-byte check; inflating or the CRC must catch it.
    const QByteArray zip = makeZip({{"a.csv", kText.repeated(20), true, Cipher::traditional, "right"}});
    const auto archive = ZipArchive::open(zip);
    ASSERT_TRUE(archive);
    for (int i = 0; i < 1500; ++i) {
        Failure failure = Failure::corrupt;
        ASSERT_FALSE(archive->extract(archive->entries().first(), QStringLiteral("p%1").arg(i), &failure)) << i;
        ASSERT_EQ(failure, Failure::wrongPassword) << i;
    }
}

TEST(ZipArchiveTest, ReadsArchivesOfOtherTools)
{
    const QByteArray data = kText.repeated(50);
    const struct
    {
        const char *what;
        QString program;
        QStringList arguments;
        QByteArray stdinData;
    } tools[] = {
        {"Info-ZIP", "zip", {"-q", "-P", "secret", "out.zip", "data.csv"}, {}},
        {"Info-ZIP streamed, with a data descriptor", "zip", {"-q", "-P", "secret", "out.zip", "-"}, data},
        {"7-Zip AES-128", "7zz", {"a", "-bso0", "-tzip", "-mem=AES128", "-psecret", "out.zip", "data.csv"}, {}},
        {"7-Zip AES-256", "7zz", {"a", "-bso0", "-tzip", "-mem=AES256", "-psecret", "out.zip", "data.csv"}, {}},
    };
    for (const auto &tool : tools) {
        SCOPED_TRACE(tool.what);
        const QByteArray zip = runArchiver(tool.program, tool.arguments, "data.csv", data, tool.stdinData);
        if (zip.isEmpty()) {
            ADD_FAILURE() << tool.program.toStdString() << " is not installed (scripts/install-deps.sh adds it)";
            continue;
        }
        EXPECT_EQ(extractOnly(zip, QStringLiteral("secret")), (std::variant<QByteArray, Failure>(data)));
        EXPECT_EQ(extractOnly(zip, QStringLiteral("Secret")), (std::variant<QByteArray, Failure>(Failure::wrongPassword)));
        EXPECT_EQ(extractOnly(zip, std::nullopt), (std::variant<QByteArray, Failure>(Failure::needsPassword)));
    }
}

TEST(ZipArchiveTest, DamagedOrHostileEntriesFailWithTheirReason)
{
    using Result = std::variant<QByteArray, Failure>;
    const QByteArray plain = makeZip({{"a.csv", kText, false}});
    const qsizetype central = centralOffset(plain);

    QByteArray flippedData = plain;
    flippedData[30 + 5 + 3] = char(flippedData[30 + 5 + 3] ^ 0x55); // inside the stored bytes of "a.csv"

    QByteArray bzip2 = makeZip({{"a.csv", kText}});
    put16(bzip2, 8, 12);
    put16(bzip2, centralOffset(bzip2) + 10, 12);
    QByteArray bzip2Encrypted = makeZip({{"a.csv", kText, true, Cipher::aes256, "pw"}});
    put16(bzip2Encrypted, centralOffset(bzip2Encrypted) + 10, 12);

    QByteArray localPastEnd = plain;
    put32(localPastEnd, central + 42, uint32_t(plain.size() + 10));

    // A megabyte of zeros that claims to be a thousand bytes.
    QByteArray lyingSize = makeZip({{"zeros.csv", QByteArray(1 << 20, '0')}});
    put32(lyingSize, 22, 1000);
    put32(lyingSize, centralOffset(lyingSize) + 24, 1000);

    QByteArray aesStrength = makeZip({{"a.csv", kText, true, Cipher::aes256, "pw"}});
    const qsizetype aesField = aesStrength.indexOf(QByteArray::fromHex("0199"), centralOffset(aesStrength));
    ASSERT_GT(aesField, 0);
    aesStrength[aesField + 4 + 4] = 7;

    QByteArray aesTampered = makeZip({{"a.csv", kText.repeated(10), true, Cipher::aes256, "pw"}});
    aesTampered[30 + 5 + 11 + 16 + 2 + 4] = char(aesTampered[30 + 5 + 11 + 16 + 2 + 4] ^ 1);

    const struct
    {
        const char *what;
        QByteArray zip;
        std::optional<QString> password;
        Result expected;
    } cases[] = {
        {"stored bytes changed", flippedData, std::nullopt, Failure::corrupt},
        {"bzip2", bzip2, std::nullopt, Failure::unsupported},
        {"encrypted bzip2 without a password", bzip2Encrypted, std::nullopt, Failure::needsPassword},
        {"encrypted bzip2 with one", bzip2Encrypted, QStringLiteral("pw"), Failure::unsupported},
        {"local header past the end", localPastEnd, std::nullopt, Failure::corrupt},
        {"inflates past its declared size", lyingSize, std::nullopt, Failure::corrupt},
        // libzip refuses the whole archive when it opens it; the statement reader says unsupported.
        {"AES strength 7", aesStrength, QStringLiteral("pw"), Failure::corrupt},
        {"AES data changed", aesTampered, QStringLiteral("pw"), Failure::wrongPassword},
    };
    for (const auto &c : cases)
        EXPECT_EQ(extractOnly(c.zip, c.password), c.expected) << c.what;
}

TEST(ZipArchiveTest, InflatingStopsAtTheEntryLimit)
{
    const QByteArray bomb = makeZip({{"bomb.csv", QByteArray(ZipArchive::maxEntrySize + 1, '\0')}});
    ASSERT_LT(bomb.size(), 200'000);
    EXPECT_EQ(extractOnly(bomb, std::nullopt), (std::variant<QByteArray, Failure>(Failure::tooLarge)));
}
