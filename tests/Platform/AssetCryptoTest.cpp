/*
 * Checks the vault's cryptography in layers. The primitives (HKDF, AES-GCM, HMAC, Argon2id,
 * X25519) are held against published vectors or a second library. The formats built on them, the
 * password envelope around the vault key and the sealed field values, are checked by round trips
 * and by damaged input. Most wrong input must end in an empty optional or a thrown error,
 * depending on the function, and the tests fix which of the two it is.
 */
#include "AssetCrypto.h"

#include <argon2.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

namespace {

// Vectors are written as hex text to match their printed form.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Both ends are included: counting(0x00, 0x0c) gives 13 bytes. The counter is an int because a
// byte could never pass 0xff and the loop up to 0xff would not end.
QByteArray counting(int from, int to)
{
    QByteArray out;
    for (int b = from; b <= to; ++b)
        out.append(char(b));
    return out;
}

// The cipher functions take keys as SecureBytes, so a plain vector is copied into one first.
SecureBytes key(const QByteArray &bytes)
{
    return SecureBytes::copyOf(bytes);
}

} // namespace

// RFC 5869, Appendix A, test cases 1 to 3.
// Keys (locked memory) and plain bytes come from the same source: the whole length is filled,
// down to the last bytes, and two draws differ.
TEST(AssetCryptoTest, RandomKeysAndBytesFillTheWholeLength)
{
    // Covers the empty draw, a single byte, a key's usual length and 1 MiB, where a source that
    // fills just part of a large request would show.
    for (const int size : {0, 1, 32, 1 << 20}) {
        SCOPED_TRACE(size);
        const SecureBytes k1 = AssetCrypto::randomKey(size), k2 = AssetCrypto::randomKey(size);
        const QByteArray b1 = AssetCrypto::randomBytes(size), b2 = AssetCrypto::randomBytes(size);
        ASSERT_EQ(k1.size(), std::size_t(size));
        ASSERT_EQ(b1.size(), size);
        // Short draws can be equal by chance: two single bytes match once in 256 times, and two
        // empty ones always do. At 32 bytes a match is out of practical reach.
        if (size < 32)
            continue;
        EXPECT_FALSE(k1 == k2);
        EXPECT_NE(b1, b2);
        const QByteArray zeros(32, '\0');
        // Looks at the end of the buffer, where a draw that stopped early would leave zeros.
        EXPECT_NE(k1.toByteArray().right(32), zeros);
        EXPECT_NE(b1.right(32), zeros);
    }
}

TEST(AssetCryptoTest, HkdfMatchesRfc5869)
{
    struct Case
    {
        QByteArray ikm, salt, info;
        // Counted in bytes: 42 stands for 84 hex digits in okm.
        int length;
        const char *okm;
    };
    const Case cases[] = {
        {QByteArray(22, 0x0b), counting(0x00, 0x0c), counting(0xf0, 0xf9), 42,
         "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865"},
        {counting(0x00, 0x4f), counting(0x60, 0xaf), counting(0xb0, 0xff), 82,
         "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e590e09da3275600c2"
         "f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87"},
        {QByteArray(22, 0x0b), QByteArray(), QByteArray(), 42,
         "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.okm);
        EXPECT_EQ(AssetCrypto::hkdfSha256(c.ikm, c.salt, c.info, c.length).toHex(), QByteArray(c.okm));
    }
    // HKDF numbers its blocks with one byte, so SHA-256 can give at most 255 × 32 = 8160 bytes;
    // 8161 must throw and not return a shortened key.
    EXPECT_THROW(AssetCrypto::hkdfSha256("k", {}, {}, 255 * 32 + 1), AssetCrypto::CryptoError);
}

// The published AES-256-GCM test vectors 14 and 16 of McGrew and Viega's GCM paper (96-bit
// IVs, the second with associated data).
TEST(AssetCryptoTest, AesGcmMatchesPublishedVectorsAndRefusesAForgedTag)
{
    const SecureBytes zero = key(QByteArray(32, 0));
    // The sealed box is the ciphertext with the 16-byte tag behind it: 16 bytes of text give 32
    // bytes, the 64 hex digits below.
    const QByteArray c14 = AssetCrypto::sealBytes(zero, QByteArray(12, 0), QByteArray(16, 0), {});
    EXPECT_EQ(c14.toHex(), QByteArray("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));

    const SecureBytes k = key(hex("feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308"));
    const QByteArray iv = hex("cafebabefacedbaddecaf888");
    // 60 bytes, so the last block is not full; the box is 76 bytes with its tag.
    const QByteArray plain = hex("d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e24"
                                 "49a6b525b16aedf5aa0de657ba637b39");
    const QByteArray aad = hex("feedfacedeadbeeffeedfacedeadbeefabaddad2");
    const QByteArray box = AssetCrypto::sealBytes(k, iv, plain, aad);
    EXPECT_EQ(box.toHex(), QByteArray("522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b0"
                                      "8b1056828838c5f61e6393ba7a0abcc9f662"
                                      "76fc6ece0f4e1768cddf8853bb2d551b"));
    EXPECT_EQ(AssetCrypto::openBytes(k, iv, box, aad).toByteArray(), plain);

    QByteArray forged = box;
    // Flips one bit in the last byte, which belongs to the tag; the ciphertext stays as it was.
    forged[forged.size() - 1] = char(forged.at(forged.size() - 1) ^ 1);
    EXPECT_THROW(AssetCrypto::openBytes(k, iv, forged, aad), AssetCrypto::CryptoError);
    // The associated data is not part of the box, yet one added character must make opening fail.
    EXPECT_THROW(AssetCrypto::openBytes(k, iv, box, aad + "x"), AssetCrypto::CryptoError);
    // 15 bytes cannot even hold the tag. This case is expected as WrongPassword, the error the
    // envelope tests expect as well.
    EXPECT_THROW(AssetCrypto::openBytes(k, iv, box.left(15), aad), AssetCrypto::WrongPassword);
}

// Well-known digests; the two-factor codes (checked against RFC 6238 in the vault tests) use HMAC-SHA1.
TEST(AssetCryptoTest, HmacSha1AndSha256)
{
    // The key is the first argument and the message the second; exchanging them would give another
    // digest.
    EXPECT_EQ(AssetCrypto::hmacSha1("key", "The quick brown fox jumps over the lazy dog").toHex(),
              QByteArray("de7c9b85b8b78aa6bc8a7a36f70a90701c9db4d9"));
    EXPECT_EQ(AssetCrypto::hmacSha256("key", "The quick brown fox jumps over the lazy dog").toHex(),
              QByteArray("f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8"));
    EXPECT_EQ(AssetCrypto::sha256("abc").toHex(),
              QByteArray("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

// RFC 9106, section 5.3: needs four lanes, a secret and associated data, which libsodium's
// interface cannot take; the reference library checks it, and then libsodium is checked
// against the reference library for one lane at the limits the vault writes and accepts.
TEST(AssetCryptoTest, Argon2idMatchesRfc9106AndLibsodiumAgrees)
{
    // The context below keeps bare pointers into these arrays, so they must stay alive and
    // unresized until argon2_ctx returns, and each length field must match its array.
    QByteArray out(32, 0);
    QByteArray pwd(32, 0x01), salt(16, 0x02), secret(8, 0x03), ad(12, 0x04);
    // The braces set the fields not named below to zero or null, among them the memory callbacks,
    // for which the library then uses its own allocation.
    argon2_context ctx{};
    ctx.out = reinterpret_cast<uint8_t *>(out.data());
    ctx.outlen = 32;
    ctx.pwd = reinterpret_cast<uint8_t *>(pwd.data());
    ctx.pwdlen = 32;
    ctx.salt = reinterpret_cast<uint8_t *>(salt.data());
    ctx.saltlen = 16;
    ctx.secret = reinterpret_cast<uint8_t *>(secret.data());
    ctx.secretlen = 8;
    ctx.ad = reinterpret_cast<uint8_t *>(ad.data());
    ctx.adlen = 12;
    ctx.t_cost = 3;
    // Counted in KiB, and 32 is the least Argon2 allows for four lanes, 8 for each.
    ctx.m_cost = 32;
    ctx.lanes = 4;
    ctx.threads = 4;
    ctx.version = ARGON2_VERSION_13;
    ASSERT_EQ(argon2_ctx(&ctx, Argon2_id), ARGON2_OK);
    EXPECT_EQ(out.toHex(), QByteArray("0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"));

    const QByteArray saltBytes = hex("000102030405060708090a0b0c0d0e0f");
    // Memory is in bytes here and in KiB for the reference library, so 64 MiB is passed to it as
    // 65536. The first pair equals the limits found in a newly written envelope.
    for (const auto &[ops, mem] : {std::pair<qint64, qint64>{3, 64LL << 20}, {2, 8LL << 20}}) {
        SCOPED_TRACE(ops);
        QByteArray reference(32, 0);
        // 13 is the length of "correct horse" in bytes; the single lane is what makes the two
        // libraries comparable.
        ASSERT_EQ(argon2id_hash_raw(uint32_t(ops), uint32_t(mem / 1024), 1, "correct horse", 13, saltBytes.constData(),
                                    16, reference.data(), 32),
                  ARGON2_OK);
        const auto derived = AssetCrypto::deriveVaultKey(QStringLiteral("correct horse"), saltBytes, ops, mem);
        ASSERT_TRUE(derived);
        EXPECT_EQ(derived->toByteArray().toHex(), reference.toHex());
    }
    // A salt of 15 bytes instead of 16 gives no key and no exception.
    EXPECT_FALSE(AssetCrypto::deriveVaultKey(QStringLiteral("x"), QByteArray(15, 0), 2, 8LL << 20));
}

TEST(AssetCryptoTest, StrictBase64)
{
    EXPECT_EQ(AssetCrypto::fromBase64(QStringLiteral("YWJj")), QByteArray("abc"));
    EXPECT_EQ(AssetCrypto::fromBase64(QStringLiteral("YWI=")), QByteArray("ab"));
    // Empty text is valid and decodes to no bytes, which differs from the refusal below, where the
    // optional is empty.
    EXPECT_EQ(AssetCrypto::fromBase64(QString()), QByteArray());
    // In turn: padding left out, a space inside, a line end, padding too early, padding too many,
    // two texts joined, the URL alphabet and a tab. A lenient decoder would let several of these
    // pass.
    for (const char *bad : {"YWI", "YW I=", "YWI=\n", "Y=I=", "YWJj=", "YW==YWJj", "YW-_", "YWJj\t"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(AssetCrypto::fromBase64(QString::fromLatin1(bad)));
    }
}

TEST(AssetCryptoTest, EnvelopeRoundTripAndFailures)
{
    // Drawn at the default length, which is 32 bytes: the sealed key checked below has 48, and 16
    // of them are the tag.
    const SecureBytes vaultKey = AssetCrypto::randomKey();
    const QString envelope = AssetCrypto::wrapVaultKey(QStringLiteral("0a1b2c3d"), vaultKey, QStringLiteral("Café1234"));
    // Sorted keys, no white space, the fixed limits and sizes.
    EXPECT_TRUE(envelope.startsWith(QStringLiteral("{\"alg\":\"argon2id\",\"c\":\"")));
    EXPECT_FALSE(envelope.contains(QLatin1Char(' ')));
    const auto json = nlohmann::json::parse(envelope.toStdString());
    EXPECT_EQ(json.size(), 7u);
    EXPECT_EQ(json["v"], 1);
    EXPECT_EQ(json["ops"], 3);
    // 64 MiB in bytes, the same limit that was compared with the reference library above.
    EXPECT_EQ(json["mem"], 67108864);
    EXPECT_EQ(AssetCrypto::fromBase64(QString::fromStdString(json["salt"]))->size(), 16);
    EXPECT_EQ(AssetCrypto::fromBase64(QString::fromStdString(json["n"]))->size(), 12);
    EXPECT_EQ(AssetCrypto::fromBase64(QString::fromStdString(json["c"]))->size(), 48);

    // The decomposed accent opens what the composed one wrapped.
    const QString decomposed = QStringLiteral("Cafe\u03011234");
    // Passwords that look alike must count as equal however the accent was typed. The escape takes
    // exactly four hex digits, so the 1234 after it are ordinary characters.
    EXPECT_TRUE(AssetCrypto::unwrapVaultKey(QStringLiteral("0a1b2c3d"), envelope, decomposed) == vaultKey);

    // Edits a fresh copy of the envelope each time, so each row has a single defect.
    auto changed = [&](auto edit) {
        auto copy = json;
        edit(copy);
        return QString::fromStdString(copy.dump());
    };
    // Broken JSON, missing or mistyped members and limits out of range must all end in the same
    // error as a wrong password, so a caller has one failure to handle. The huge limits have to be
    // refused before the derivation starts: 1LL << 40 would ask for 1 TiB of memory.
    const std::pair<const char *, QString> failures[] = {
        {"wrong password", envelope},
        {"short c", changed([](auto &j) {
             // Leaves 47 of the 48 bytes, written again as valid base64, so the length or the tag
             // must give it away and not the decoder.
             auto c = *AssetCrypto::fromBase64(QString::fromStdString(j["c"]));
             j["c"] = AssetCrypto::base64(c.chopped(1)).toStdString();
         })},
        {"no mem", changed([](auto &j) { j.erase("mem"); })},
        {"salt of 15", changed([](auto &j) { j["salt"] = AssetCrypto::base64(QByteArray(15, 1)).toStdString(); })},
        {"ops as text", changed([](auto &j) { j["ops"] = "3"; })},
        {"absurd ops", changed([](auto &j) { j["ops"] = 4000000000LL; })},
        {"absurd mem", changed([](auto &j) { j["mem"] = 1LL << 40; })},
        {"tiny mem", changed([](auto &j) { j["mem"] = 1024; })},
        {"spaced base64", changed([](auto &j) { j["n"] = " " + j["n"].template get<std::string>(); })},
        {"not json", QStringLiteral("{")},
        {"array", QStringLiteral("[]")},
    };
    for (const auto &[name, text] : failures) {
        SCOPED_TRACE(name);
        // The other rows use the right password, so the damage alone must cause their failure.
        const QString password = QString::fromLatin1(name) == QLatin1String("wrong password") ? QStringLiteral("nope")
                                                                                                : decomposed;
        EXPECT_THROW(AssetCrypto::unwrapVaultKey(QStringLiteral("0a1b2c3d"), text, password),
                     AssetCrypto::WrongPassword);
    }
    // The key id is bound to the envelope.
    EXPECT_THROW(AssetCrypto::unwrapVaultKey(QStringLiteral("ffffffff"), envelope, decomposed),
                 AssetCrypto::WrongPassword);
    // An escaped solidus is still the same JSON.
    QString escaped = envelope;
    // Base64 may contain a slash, and JSON allows it to be written with a backslash. The salt,
    // nonce and box vary, so some runs have no slash to replace; the text must open either way.
    escaped.replace(QStringLiteral("/"), QStringLiteral("\\/"));
    EXPECT_TRUE(AssetCrypto::unwrapVaultKey(QStringLiteral("0a1b2c3d"), escaped, decomposed) == vaultKey);
}

TEST(AssetCryptoTest, EnvelopeWrittenWithOtherLimitsOpens)
{
    const SecureBytes vaultKey = AssetCrypto::randomKey();
    const QByteArray salt = AssetCrypto::randomBytes(16), nonce = AssetCrypto::randomBytes(12);
    // Two passes and 8 MiB, less than the 3 and 64 MiB of a new envelope: opening must use the
    // limits stored in the envelope, not those used for writing.
    const auto kek = AssetCrypto::deriveVaultKey(QStringLiteral("pw"), salt, 2, 8LL << 20);
    ASSERT_TRUE(kek);
    // The label joined with the key id is the associated data, so the id passed for opening below
    // has to be the same "00000001".
    const QByteArray box = AssetCrypto::sealBytes(*kek, nonce, vaultKey.toByteArray(),
                                                  QByteArray(AssetCrypto::keyLabel) + "00000001");
    const nlohmann::json envelope = {{"v", 1},
                                     {"alg", "argon2id"},
                                     {"salt", AssetCrypto::base64(salt).toStdString()},
                                     {"ops", 2},
                                     {"mem", 8 << 20},
                                     {"n", AssetCrypto::base64(nonce).toStdString()},
                                     {"c", AssetCrypto::base64(box).toStdString()}};
    EXPECT_TRUE(AssetCrypto::unwrapVaultKey(QStringLiteral("00000001"), QString::fromStdString(envelope.dump()),
                                            QStringLiteral("pw"))
                == vaultKey);
}

TEST(AssetCryptoTest, FieldSealingAndFingerprints)
{
    const SecureBytes k = AssetCrypto::randomKey();
    const auto a = AssetCrypto::sealFieldValue(k, QStringLiteral("0a1b2c3d"), QStringLiteral("uid-1"), QStringLiteral("s3cr€t"));
    const auto b = AssetCrypto::sealFieldValue(k, QStringLiteral("0a1b2c3d"), QStringLiteral("uid-1"), QStringLiteral("s3cr€t"));
    ASSERT_TRUE(a && b);
    // Equal values sealed under one key and uid must still differ, or stored fields would reveal
    // which of them are the same.
    EXPECT_NE(*a, *b);
    // The form is a version, the key id and the base64 box, parted by colons; the id can be read
    // without the key.
    EXPECT_TRUE(a->startsWith(QStringLiteral("pp1:0a1b2c3d:")));
    EXPECT_EQ(AssetCrypto::keyId(*a), QStringLiteral("0a1b2c3d"));
    EXPECT_EQ(AssetCrypto::openFieldValue(k, QStringLiteral("uid-1"), *a), QStringLiteral("s3cr€t"));
    // The uid is bound into the box: a sealed value moved to another record does not open there.
    EXPECT_FALSE(AssetCrypto::openFieldValue(k, QStringLiteral("uid-2"), *a));

    const auto empty = AssetCrypto::sealFieldValue(k, QStringLiteral("0a1b2c3d"), QStringLiteral("u"), QString());
    // Even an empty value has a box: 12 bytes of nonce and 16 of tag make 28.
    EXPECT_EQ(AssetCrypto::fromBase64(empty->section(QLatin1Char(':'), 2))->size(), 28);
    // The result is a present but empty string, which a caller can tell from a failure.
    EXPECT_EQ(AssetCrypto::openFieldValue(k, QStringLiteral("u"), *empty), QString());

    EXPECT_FALSE(AssetCrypto::keyId(QStringLiteral("pp1:a:b:c")));
    EXPECT_FALSE(AssetCrypto::keyId(QStringLiteral("pp2:a:b")));
    // An empty id between the colons is accepted as an id, while a fourth part or another version
    // is not.
    EXPECT_EQ(AssetCrypto::keyId(QStringLiteral("pp1::b")), QString());
    // 12 bytes have room for the nonce but not for a tag.
    EXPECT_FALSE(AssetCrypto::openFieldValue(k, QStringLiteral("u"), QStringLiteral("pp1:x:") + AssetCrypto::base64(QByteArray(12, 1))));
    EXPECT_FALSE(AssetCrypto::openFieldValue(k, QStringLiteral("u"), QStringLiteral("pp1:x:@@@@")));

    // Equal texts give equal fingerprints under one key, so they can be compared without opening
    // the values; another key gives another fingerprint, so they mean nothing across keys.
    const QString fp = AssetCrypto::fingerprint(k, QStringLiteral("hunter2"));
    EXPECT_EQ(fp.size(), 16);
    EXPECT_EQ(fp, fp.toLower());
    EXPECT_EQ(fp, AssetCrypto::fingerprint(k, QStringLiteral("hunter2")));
    EXPECT_NE(fp, AssetCrypto::fingerprint(AssetCrypto::randomKey(), QStringLiteral("hunter2")));
}

TEST(AssetCryptoTest, X25519MatchesRfc7748AndRefusesSmallOrderKeys)
{
    const QByteArray alice = QByteArray::fromHex("77076d0a7318a57d3c16c17251b26645df4c2f87ebc0992ab177fba51db92c2a");
    const QByteArray bob = QByteArray::fromHex("5dab087e624a8a4b79e17f8b83800ee66f3bb1292618b6fd1c2f8b27ff88e0eb");
    const QByteArray alicePublic = QByteArray::fromHex("8520f0098930a754748b7ddcb43ef75a0dbf3a0d26381af4eba4a98eaa9b4e6a");
    const QByteArray bobPublic = QByteArray::fromHex("de9edb7d7b7dc1b4d35b61c2ece435373f8343c85b78674dadfc7e146f882b4f");
    const QByteArray shared = QByteArray::fromHex("4a5d9d5ba4ce2de1728e3bf480350f25e07e21c947d19e3376f09b3c1e161742");
    EXPECT_EQ(AssetCrypto::x25519PublicKey(alice), alicePublic);
    EXPECT_EQ(AssetCrypto::x25519PublicKey(bob), bobPublic);
    // Each side combines its own private key with the other's public key, and both must reach the
    // same secret.
    EXPECT_EQ(AssetCrypto::x25519(alice, bobPublic), shared);
    EXPECT_EQ(AssetCrypto::x25519(bob, alicePublic), shared);

    // Points of small order give an all-zero secret: refused, never a key.
    EXPECT_FALSE(AssetCrypto::x25519(alice, QByteArray(32, 0)));
    // The bytes are little-endian, so setting the first one makes the number 1, another point of
    // small order.
    QByteArray one(32, 0);
    one[0] = 1;
    EXPECT_FALSE(AssetCrypto::x25519(alice, one));
    // One byte too few or too many is refused, neither padded nor cut.
    EXPECT_FALSE(AssetCrypto::x25519(alice, QByteArray(31, 9)));
    EXPECT_FALSE(AssetCrypto::x25519(alice, QByteArray(33, 9)));

    const auto pair = AssetCrypto::x25519KeyPair();
    // The public half must be the one derived from the private half, and a second pair must differ
    // from the first.
    EXPECT_EQ(AssetCrypto::x25519PublicKey(pair.privateKey), pair.publicKey);
    EXPECT_NE(AssetCrypto::x25519KeyPair().publicKey, pair.publicKey);
}
