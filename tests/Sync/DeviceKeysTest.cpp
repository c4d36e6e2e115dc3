/*
 * Checks a device's key pairs and what is built on them: keys kept in a vault, secrets sealed to a
 * public key, link addresses that carry such keys, and the name a device shows. Stores live in
 * memory and the few files in temporary folders, so nothing outlives a test. Because a key object
 * keeps what it has computed, the tests make a fresh one over the same vault wherever they mean to
 * see what was stored. Refusals are mostly tables of rows, each changing one thing in an input
 * that otherwise works.
 */
#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "DeviceIdentity.h"
#include "DeviceKeys.h"
#include "FamilyVault.h"
#include "InMemorySecretStore.h"
#include "LinkPairing.h"
#include "SealedBox.h"
#include "SealedKeyBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs work and gives the kind of the SealedKeyBox failure it throws; an exception of another type
// passes through and fails the test.
SealedKeyBox::Failure::Kind failureOf(const std::function<void()> &work)
{
    try {
        work();
    } catch (const SealedKeyBox::Failure &failure) {
        return failure.kind();
    }
    // Needed because the value returned below is a real kind: without this mark a row that expects
    // badKey would pass even when nothing was thrown.
    ADD_FAILURE() << "no failure";
    return SealedKeyBox::Failure::Kind::badKey;
}

} // namespace

// Two key objects over one vault must agree, and the stored item must be the raw 32-byte private
// key.
TEST(DeviceKeysTest, KeyIsMadeOnceAndSharedThroughTheVault)
{
    auto keyring = std::make_shared<InMemorySecretStore>();
    auto vault = std::make_shared<KeyringFamilyVault>(keyring);
    DeviceKeys first(vault);
    const auto pk = first.publicKey();
    ASSERT_TRUE(pk);
    // 32 bytes are 256 bits, which at 6 bits a character take 43 characters once the padding is
    // left off. The next check holds the text to the URL form of base64, so it can stand in a link
    // unescaped.
    EXPECT_EQ(pk->size(), 43);
    EXPECT_FALSE(pk->contains(u'+') || pk->contains(u'/') || pk->contains(u'='));
    EXPECT_EQ(vault->load(QStringLiteral("dsk")).bytes.size(), 32);

    DeviceKeys second(vault);
    EXPECT_EQ(second.privateKey(), first.privateKey());
    EXPECT_EQ(second.publicKey(), pk);

    // Kept once computed: a locked keyring later does not change or hide it.
    keyring->setLocked(true);
    EXPECT_EQ(first.publicKey(), pk);
}

TEST(DeviceKeysTest, UnusableItemIsReplacedButALockedOrRefusingVaultMakesNoKey)
{
    auto vault = std::make_shared<MemoryFamilyVault>();
    // One byte short of a private key, so the item reads well but cannot be used. No record is
    // passed to DeviceKeys here, so nothing says a key was had before and a new one may take its
    // place.
    vault->save(QStringLiteral("dsk"), QByteArray(31, 7));
    DeviceKeys keys(vault);
    const auto replaced = keys.privateKey();
    ASSERT_TRUE(replaced);
    EXPECT_EQ(replaced->size(), 32);
    EXPECT_EQ(vault->load(QStringLiteral("dsk")).bytes, *replaced);

    // A locked keyring: no new key over the one locked away, nothing written.
    auto keyring = std::make_shared<InMemorySecretStore>();
    auto locked = std::make_shared<KeyringFamilyVault>(keyring);
    DeviceKeys stored(locked);
    const auto original = stored.privateKey();
    keyring->setLocked(true);
    // A fresh object is needed, since stored already holds its key in memory and would answer
    // despite the lock.
    DeviceKeys whileLocked(locked);
    EXPECT_FALSE(whileLocked.privateKey());
    EXPECT_FALSE(whileLocked.publicKey());
    keyring->setLocked(false);
    // The same object that failed while locked now reads the original, so a failed read is not
    // remembered and the lock caused no overwrite.
    EXPECT_EQ(whileLocked.privateKey(), original);

    // A key that could not be stored is not handed out.
    struct Refusing : MemoryFamilyVault
    {
        // Loading still works and finds nothing, so a key gets made and only the storing of it
        // fails.
        bool save(const QString &, const std::optional<QByteArray> &) override { return false; }
    };
    DeviceKeys refused(std::make_shared<Refusing>());
    EXPECT_FALSE(refused.privateKey());
}

// Once a key was made or read, an item that went missing or stopped reading is lost, not made
// anew; renewing makes only what is gone and keeps the key that is still there.
TEST(DeviceKeysTest, AKeyOnceHadIsLostWhenItsItemGoesAndRenewedOnlyOnRequest)
{
    QTemporaryDir dir;
    // The record is kept apart from the vault: it still tells that a key existed after the vault's
    // item is gone. DeviceKeys gets a plain pointer to it, and here it outlives each object that
    // uses it.
    AppDefaults record(dir.filePath(QStringLiteral("defaults.ini")));
    auto vault = std::make_shared<MemoryFamilyVault>();
    const auto first = DeviceKeys(vault, &record).signingPublicKey();
    ASSERT_TRUE(first);
    const auto privateKey = DeviceKeys(vault, &record).privateKey();
    ASSERT_TRUE(privateKey);

    // Seven bytes are no usable signing key. Without a record such an item would be replaced, as
    // the test before shows; with one it counts as lost.
    vault->save(QStringLiteral("dsig"), QByteArray(7, 1));
    DeviceKeys keys(vault, &record);
    EXPECT_FALSE(keys.signingPublicKey());
    EXPECT_FALSE(keys.sign("x"));
    EXPECT_TRUE(keys.lost());
    // The damaged item is left as it was: asking for a key, signing and asking whether it is lost
    // write nothing over it.
    EXPECT_EQ(vault->load(QStringLiteral("dsig")).bytes, QByteArray(7, 1));
    // The two keys are judged apart, so the private key stays usable while lost() is true because
    // of the signing key.
    EXPECT_EQ(keys.privateKey(), privateKey);

    ASSERT_TRUE(keys.renew());
    EXPECT_FALSE(keys.lost());
    const auto renewed = keys.signingPublicKey();
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, *first);
    EXPECT_EQ(keys.privateKey(), privateKey);
    // A new object reads the renewed key back, so renewing stored it and did not just keep it in
    // memory.
    EXPECT_EQ(DeviceKeys(vault, &record).signingPublicKey(), renewed);

    // Saving no value removes the item. This is the other way to lose a key: gone altogether,
    // where the signing key was unreadable.
    vault->save(QStringLiteral("dsk"), std::nullopt);
    DeviceKeys again(vault, &record);
    EXPECT_FALSE(again.privateKey());
    EXPECT_FALSE(again.publicKey());
    EXPECT_TRUE(again.lost());
    // Still missing after the reads above, so none of them made a new key behind the caller's
    // back.
    EXPECT_EQ(vault->load(QStringLiteral("dsk")).status, FamilyVault::Status::missing);
}

// One good box is made first; the refusals below vary its bytes, its length, the key, the salt or
// the label, and each must fail with its own kind.
TEST(SealedKeyBoxTest, SealsForOneKeyAndRefusesEveryOtherOpening)
{
    const auto recipient = AssetCrypto::x25519KeyPair();
    const QByteArray secret = AssetCrypto::randomBytes(32);
    const QByteArray salt = AssetCrypto::randomBytes(16);
    const QByteArray label(CryptoLabels::circleRekey);
    const QByteArray box = SealedKeyBox::seal(secret, recipient.publicKey, salt, label);
    // One version byte, the 32-byte one-time public key and the sealed part of 60 bytes, which is
    // the 32-byte secret and 28 bytes of sealing overhead: 1 + 32 + 60 = 93.
    ASSERT_EQ(box.size(), 93);
    EXPECT_EQ(SealedKeyBox::open(box, recipient.privateKey, salt, label), secret);
    const QString text = SealedKeyBox::toText(box);
    // 93 bytes are 31 groups of three, each written as four characters: 31 * 4 = 124, with no
    // padding needed. Padding added by another writer is still accepted, but a character of the
    // plain base64 alphabet such as + is not.
    EXPECT_EQ(text.size(), 124);
    EXPECT_EQ(SealedKeyBox::fromText(text), box);
    EXPECT_EQ(SealedKeyBox::fromText(text + QStringLiteral("==")), box);
    EXPECT_FALSE(SealedKeyBox::fromText(text.left(60) + u'+' + text.mid(61)));

    using Kind = SealedKeyBox::Failure::Kind;
    EXPECT_EQ(box.at(0), SealedKeyBox::version2);
    QByteArray version3 = box;
    version3[0] = 3;
    // A peer that sealed 16 bytes: refused by its length before anything is opened.
    const auto ephemeral = AssetCrypto::x25519KeyPair();
    // The sender's half of the agreement. The recipient reaches the same secret from its private
    // key and the one-time public key in the box, which is why boxes built by hand from it can be
    // opened.
    const auto shared = AssetCrypto::x25519(ephemeral.privateKey, recipient.publicKey);
    // mid(1) drops the leading byte that SealedBox writes, since the box has its own version byte
    // in front. The total is 1 + 32 + 44 = 77 bytes, not 93.
    const QByteArray shortBox = QByteArray(1, 1) + ephemeral.publicKey
        + SealedBox::seal(SealedKeyBox::deriveKey(*shared, salt, label), QByteArray(16, 3))->mid(1);
    // X25519 ignores the top bit of a public key: the same box under another spelling of its
    // one-time key agrees the same secret, and only a key bound to both public keys tells.
    QByteArray respelled = box;
    // The key fills bytes 1 to 32 after the version byte, in little-endian order, so its top bit
    // sits in byte 32.
    respelled[32] = char(respelled.at(32) ^ 0x80);
    // As version 1 sealed, with the label alone as HKDF info.
    const QByteArray version1 = QByteArray(1, SealedKeyBox::version1) + ephemeral.publicKey
        + SealedBox::seal(SealedKeyBox::deriveKey(*shared, salt, label), secret)->mid(1);
    EXPECT_EQ(SealedKeyBox::open(version1, recipient.privateKey, salt, label), secret);
    QByteArray version1AsVersion2 = version1;
    // The length and all other bytes stay right and the version is a supported one, so only the
    // different key derivation can make the opening fail.
    version1AsVersion2[0] = SealedKeyBox::version2;
    const struct
    {
        const char *name;
        std::function<void()> work;
        Kind kind;
    } cases[] = {
        {"92 bytes", [&] { SealedKeyBox::open(box.left(92), recipient.privateKey, salt, label); }, Kind::badSealed},
        {"94 bytes", [&] { SealedKeyBox::open(box + "x", recipient.privateKey, salt, label); }, Kind::badSealed},
        {"version 3", [&] { SealedKeyBox::open(version3, recipient.privateKey, salt, label); }, Kind::unsupportedVersion},
        {"one-time key respelled", [&] { SealedKeyBox::open(respelled, recipient.privateKey, salt, label); },
         Kind::authentication},
        {"version 1 read as 2", [&] { SealedKeyBox::open(version1AsVersion2, recipient.privateKey, salt, label); },
         Kind::authentication},
        {"other salt", [&] { SealedKeyBox::open(box, recipient.privateKey, QByteArray(16, 0), label); },
         Kind::authentication},
        {"other label", [&] { SealedKeyBox::open(box, recipient.privateKey, salt, CryptoLabels::familyRekey); },
         Kind::authentication},
        {"other key", [&] { SealedKeyBox::open(box, AssetCrypto::x25519KeyPair().privateKey, salt, label); },
         Kind::authentication},
        {"16-byte secret", [&] { SealedKeyBox::open(shortBox, recipient.privateKey, salt, label); }, Kind::badSealed},
        {"all-zero shared secret", [&] { SealedKeyBox::deriveKey(QByteArray(32, 0), salt, label); }, Kind::badKey},
        {"low-order key", [&] { SealedKeyBox::seal(secret, QByteArray(32, 0), salt, label); }, Kind::badKey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf(c.work), c.kind) << c.name;
    // Deriving must depend on its inputs alone, or the two sides would not arrive at the same key.
    EXPECT_EQ(SealedKeyBox::deriveKey(*shared, salt, label), SealedKeyBox::deriveKey(*shared, salt, label));
}

TEST(LinkRequestTest, ParsesOnlyWellFormedDeviceLinks)
{
    const QByteArray key = AssetCrypto::x25519KeyPair().publicKey;
    const QByteArray signingKey = AssetCrypto::randomBytes(32);
    const QString p = SealedKeyBox::toText(key);
    const QString s = SealedKeyBox::toText(signingKey);
    const QString c = QStringLiteral("00112233445566778899aabbccddeeff");
    // The identity part is kept apart from the rest so that rows below can leave it out or replace
    // it.
    const QString id = QStringLiteral("&s=%1&d=a1b2c3d4").arg(s);
    const QString good = QStringLiteral("ondrava://link?v=2&c=%1&p=%2&t=1700000000").arg(c, p) + id;

    // White space around the link, as pasting may leave it, is ignored.
    const auto plain = LinkRequest::parse(QStringLiteral("  \n") + good + QStringLiteral("\t\n"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->channel.toHex(), c.toLatin1());
    EXPECT_EQ(plain->peerKey, key);
    EXPECT_EQ(plain->signingKey, signingKey);
    EXPECT_EQ(plain->device, QStringLiteral("a1b2c3d4"));
    EXPECT_FALSE(plain->outdated);
    EXPECT_TRUE(plain->deviceName.isEmpty());
    ASSERT_TRUE(plain->issuedAt);
    // The link gives seconds and issuedAt is compared in milliseconds; the half second in the next
    // link must survive as 500.
    EXPECT_EQ(plain->issuedAt->toMSecsSinceEpoch(), 1700000000000);

    // The optional name is percent-encoded UTF-8. It is appended after arg() has run, so arg()
    // does not take its percent signs for placeholders.
    const auto full = LinkRequest::parse(QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c, p) + id
                                         + QStringLiteral("&n=%E4%B9%A6%E6%88%BF&t=1700000000.5&v=1"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->deviceName, QStringLiteral("书房"));
    EXPECT_EQ(full->issuedAt->toMSecsSinceEpoch(), 1700000000500);

    // A link of the version before devices signed is read only to say that device is too old.
    const auto old = LinkRequest::parse(QStringLiteral("ondrava://link?v=1&c=%1&p=%2&t=1700000000").arg(c, p));
    // It carries no signing key and no device id, which a version 2 link may not lack, and still
    // parses.
    ASSERT_TRUE(old);
    EXPECT_TRUE(old->outdated);

    const QString t = QStringLiteral("&t=1700000000");
    // Holds neither time nor identity, so a row adds just the parts it is about. The last row
    // joins them all and parses, which shows that the other rows fail for what they change.
    const QString base = QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c, p);
    const struct
    {
        QString text;
        bool parses;
    } cases[] = {
        // Without its time a link would never grow old.
        {base + id, false},
        {QStringLiteral("ondrava://link?v=1&c=%1&p=%2").arg(c, p), false},
        {base + id + QStringLiteral("&t=abc"), false},
        {base + id + QStringLiteral("&t=nan"), false},
        {base + id + QStringLiteral("&t=inf"), false},
        {base + id + QStringLiteral("&t=1e400"), false},
        {base + id + QStringLiteral("&t=%201700000000"), false},
        {QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c.toUpper(), p) + id + t, false},
        {QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c.left(30), p) + id + t, false},
        {QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c + QStringLiteral("00"), p) + id + t, false},
        {QStringLiteral("ondrava://link?v=2&c=%1&p=%2").arg(c, SealedKeyBox::toText(key.left(31))) + id + t, false},
        // The device's signing key and id are what the other side pins.
        {base + t, false},
        {base + t + QStringLiteral("&d=a1b2c3d4"), false},
        {base + t + QStringLiteral("&s=%1").arg(s), false},
        {base + t + QStringLiteral("&s=%1&d=a1b2c3d4").arg(SealedKeyBox::toText(signingKey.left(31))), false},
        {base + t + QStringLiteral("&s=%1&d=").arg(s), false},
        {base + t + QStringLiteral("&s=%1&d=a%20b").arg(s), false},
        {base + t + QStringLiteral("&s=%1&d=%2").arg(s, QString(65, u'a')), false},
        {QStringLiteral("ondrava://link?v=3&c=%1&p=%2").arg(c, p) + id + t, false},
        {QStringLiteral("ondrava://link?c=%1&p=%2").arg(c, p) + id + t, false},
        {QStringLiteral("Ondrava://link?v=2&c=%1&p=%2").arg(c, p) + id + t, false},
        {QStringLiteral("ondrava://LINK?v=2&c=%1&p=%2").arg(c, p) + id + t, false},
        {QStringLiteral("ondrava://pair?v=2&c=%1&p=%2").arg(c, p) + id + t, false},
        {QStringLiteral("ondrava://link?v=2&c=%1").arg(c) + id + t, false},
        {base + id + t, true},
    };
    for (const auto &item : cases)
        EXPECT_EQ(LinkRequest::parse(item.text).has_value(), item.parses) << item.text.toStdString();

    // A name is shown as given, without control characters and at most 40 characters long.
    const auto named = LinkRequest::parse(good + QStringLiteral("&n=a%0Ab%1B") + QString(60, u'x'));
    ASSERT_TRUE(named);
    // The line break and the escape character are removed before the name is cut: 2 letters and 38
    // of the 60 x make 40. Cutting first would leave only 36 x.
    EXPECT_EQ(named->deviceName, QStringLiteral("ab") + QString(38, u'x'));
}

// Each row is one machine's firmware folder. The rows show LENOVO's version text preferred over
// its product name when there is one, text from a bracket on dropped, and a general name given
// when only blanks or placeholders remain.
TEST(DeviceIdentityTest, ModelComesFromTheFirmwareWithoutPlaceholders)
{
    const struct
    {
        const char *vendor;
        const char *product;
        const char *version;
        const char *model;
    } cases[] = {
        {"Dell Inc.", "XPS 13 9310", "", "XPS 13 9310"},
        {"Apple Inc.", "MacBook Pro (14-inch, 2023)", "", "MacBook Pro"},
        {"LENOVO", "20XW0026GE", "ThinkPad X1 Carbon Gen 9", "ThinkPad X1 Carbon Gen 9"},
        {"LENOVO", "82A2", "", "82A2"},
        {"System manufacturer", "System Product Name", "System Version", "Linux PC"},
        {"Default", "To be filled by O.E.M.", "", "Linux PC"},
        {"x", "   ", "", "Linux PC"},
        {"x", "  (rev 2", "", "Linux PC"},
        {"x", "(Board) Box", "", "Board) Box"},
        {nullptr, nullptr, nullptr, "Linux PC"},
    };
    for (const auto &c : cases) {
        QTemporaryDir dir;
        // A null text writes no file, which stands for firmware that lacks the entry. ASSERT_TRUE
        // leaves only this lambda, and it compiles here because the lambda returns nothing.
        auto write = [&](const char *name, const char *text) {
            if (!text)
                return;
            QFile file(dir.filePath(QLatin1String(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(text) + "\n");
        };
        write("sys_vendor", c.vendor);
        write("product_name", c.product);
        write("product_version", c.version);
        EXPECT_EQ(DeviceIdentity::modelName(dir.path()), QString::fromUtf8(c.model)) << (c.product ? c.product : "none");
    }
    // The first name that is set wins, in the order of the arguments, with blanks around it
    // trimmed; the model is the last resort.
    EXPECT_EQ(DeviceIdentity::computerName(QStringLiteral(" 书房电脑 "), QStringLiteral("host"), QStringLiteral("m")),
              QStringLiteral("书房电脑"));
    EXPECT_EQ(DeviceIdentity::computerName(QString(), QStringLiteral("host"), QStringLiteral("m")), QStringLiteral("host"));
    EXPECT_EQ(DeviceIdentity::computerName(QString(), QString(), QStringLiteral("ThinkPad")), QStringLiteral("ThinkPad"));
}
