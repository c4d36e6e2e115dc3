/*
 * Pins the cryptography under sync to fixed results: the keys derived from a circle's secret,
 * strict hex, the stores that hold the secret, the sealed envelope and the packed batch. Published
 * vectors and a plain zlib inflater stand as outside references, so a change that still agrees
 * with itself but no longer with other devices is noticed. Damaged input must fail with the
 * expected kind of error.
 */
#include "SyncKeys.h"

#include "InMemorySecretStore.h"
#include "TestEnvironment.h"

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray secret00to1f()
{
    QByteArray s;
    for (int i = 0; i < 32; ++i)
        s.append(char(i));
    return s;
}

// Returns why opening failed. If it opens, the test is marked failed and seal is returned, a kind
// that none of the callers expects.
SyncCryptoFailure::Kind openFailure(const QByteArray &envelope, const QByteArray &key)
{
    try {
        openEnvelope(envelope, key);
    } catch (const SyncCryptoFailure &failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "opened";
    return SyncCryptoFailure::Kind::seal;
}

// False stands for a refusal of the decompress kind; another kind fails the test as well.
bool inflates(const QByteArray &bytes, qsizetype max = kMaxInflatedBatch)
{
    try {
        decompressBatch(bytes, max);
        return true;
    } catch (const SyncCryptoFailure &failure) {
        EXPECT_EQ(failure.kind(), SyncCryptoFailure::Kind::decompress);
        return false;
    }
}

} // namespace

TEST(SyncKeysTest, DerivesTheCircleFromItsSecret)
{
    // RFC 5869 test case 3: empty salt and info.
    EXPECT_EQ(hkdfSHA256(QByteArray(22, 0x0b), QString(), 42),
              hex("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8"));

    // The expected texts are constants, because a changed label or salt would put the same secret
    // into another circle.
    const auto keys = SyncKeys::fromSecret(secret00to1f());
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->circleId, QStringLiteral("f9511d02466a7e69f83ae69a66cec296"));
    EXPECT_EQ(keys->authToken, QStringLiteral("2uEGMKbTzZE5UF824Tc-FRLh-iXLr8NJBeZ3TpEnMjv"));
    EXPECT_EQ(keys->encKey, hkdfSHA256(secret00to1f(), QStringLiteral("ondrava/enc"), 32));
    EXPECT_EQ(keys->encKey.size(), 32);

    // Changes just the last byte, from 0x1f to 0x20, to show that the whole secret counts.
    QByteArray other = secret00to1f();
    other[31] = char(0x20);
    EXPECT_EQ(*SyncKeys::fromSecret(secret00to1f()), *keys);
    EXPECT_FALSE(*SyncKeys::fromSecret(other) == *keys);
    EXPECT_FALSE(SyncKeys::fromSecret(QByteArray(31, 1)));
    EXPECT_FALSE(SyncKeys::fromSecret(QByteArray(33, 1)));

    EXPECT_EQ(sha256Hex("abc"), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(randomBytes(12).size(), 12);
    EXPECT_NE(randomBytes(32), randomBytes(32));
}

TEST(SyncKeysTest, ReadsHexStrictly)
{
    // Empty text is valid and gives empty bytes, which differs from the refusal below.
    EXPECT_EQ(dataFromHex(QString()), QByteArray());
    EXPECT_EQ(dataFromHex(QStringLiteral("aBc0")), hex("abc0"));
    EXPECT_FALSE(dataFromHex(QStringLiteral("abc")));
    EXPECT_FALSE(dataFromHex(QStringLiteral("zz")));
    EXPECT_FALSE(dataFromHex(QStringLiteral("0x")));
    // Full-width digits have digit values in Unicode, yet they are refused.
    EXPECT_FALSE(dataFromHex(QStringLiteral("１２")));
}

TEST(SyncKeysTest, SecretStoresTellLockedFromMissing)
{
    TestEnvironment env;
    auto keyring = std::make_shared<InMemorySecretStore>();
    KeyringSyncSecret store(keyring, QStringLiteral("sync_key"));
    EXPECT_EQ(store.load().status, SyncSecretStore::Status::missing);
    ASSERT_TRUE(store.save(secret00to1f()));
    EXPECT_TRUE(store.save(QByteArray(32, 7)));
    auto loaded = store.load();
    EXPECT_EQ(loaded.status, SyncSecretStore::Status::found);
    EXPECT_EQ(loaded.secret, QByteArray(32, 7));
    // The second save replaced the first item instead of adding another.
    EXPECT_EQ(keyring->accounts(KeyringSyncSecret::service())->size(), 1);

    keyring->setLocked(true);
    EXPECT_EQ(store.load().status, SyncSecretStore::Status::unavailable);
    // Even a deletion is refused while locked, and the secret is there again after unlocking.
    EXPECT_FALSE(store.save(std::nullopt));
    keyring->setLocked(false);
    EXPECT_EQ(store.load().secret, QByteArray(32, 7));

    // An item of another length reads as missing and stays.
    keyring->store(KeyringSyncSecret::service(), QStringLiteral("sync_key"), base64Url(QByteArray(31, 1)));
    EXPECT_EQ(store.load().status, SyncSecretStore::Status::missing);
    EXPECT_EQ(keyring->read(KeyringSyncSecret::service(), QStringLiteral("sync_key")).status,
              SecretStore::Status::ok);
    EXPECT_TRUE(store.save(std::nullopt));
    EXPECT_EQ(store.load().status, SyncSecretStore::Status::missing);

    MemorySyncSecret memory;
    EXPECT_EQ(memory.load().status, SyncSecretStore::Status::missing);
    // Unlike the keyring store, this one takes a secret of another length.
    memory.save(QByteArray(5, 1));
    EXPECT_EQ(memory.load().secret, QByteArray(5, 1));
}

TEST(SyncKeysTest, EnvelopeMatchesTheGcmVectorsAndRefusesDamage)
{
    // AES-256 cases 13 and 14 of the GCM paper: zero key and nonce.
    const QByteArray key(32, 0);
    const QByteArray nonce(12, 0);
    EXPECT_EQ(sealEnvelope({}, key, nonce), hex("01000000000000000000000000530f8afbc74536b9a963b4f1c4cb738b"));
    const QByteArray case14 = sealEnvelope(QByteArray(16, 0), key, nonce);
    EXPECT_EQ(case14, QByteArray(1, 1) + nonce + hex("cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"));
    EXPECT_EQ(openEnvelope(case14, key), QByteArray(16, 0));

    const QByteArray k = randomBytes(32);
    // Without a given nonce a fresh one is drawn, so sealing the same text twice gives different
    // bytes.
    const QByteArray a = sealEnvelope("batch", k);
    const QByteArray b = sealEnvelope("batch", k);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 5 + kEnvelopeOverhead);
    EXPECT_EQ(openEnvelope(b, k), QByteArray("batch"));
    // A slice from inside a larger buffer must open as well.
    const QByteArray larger = QByteArray("xyz") + a;
    EXPECT_EQ(openEnvelope(larger.mid(3), k), QByteArray("batch"));

    // The smallest envelope has 29 bytes: 1 for the version, 12 for the nonce and 16 for the tag.
    // One byte less is refused as malformed.
    EXPECT_EQ(openFailure(QByteArray(28, 1), k), SyncCryptoFailure::Kind::badEnvelope);
    QByteArray wrongVersion(29, 0);
    wrongVersion[0] = 2;
    EXPECT_EQ(openFailure(wrongVersion, k), SyncCryptoFailure::Kind::unsupportedVersion);
    // The same bytes under a known version get as far as the tag check and fail there.
    wrongVersion[0] = 1;
    EXPECT_EQ(openFailure(wrongVersion, k), SyncCryptoFailure::Kind::authentication);
    EXPECT_EQ(openFailure(a, randomBytes(32)), SyncCryptoFailure::Kind::authentication);
    // Starts at bit 8, as a damaged version byte gives another error. Steps of 7 move through the
    // bit positions: 8 is bit 0 of byte 1, 15 is bit 7 of byte 1, 22 is bit 6 of byte 2.
    for (int bit = 8; bit < a.size() * 8; bit += 7) {
        QByteArray flipped = a;
        flipped[bit / 8] = char(flipped[bit / 8] ^ (1 << (bit % 8)));
        EXPECT_EQ(openFailure(flipped, k), SyncCryptoFailure::Kind::authentication) << bit;
    }
}

TEST(SyncKeysTest, RawDeflateOnlyAndBounded)
{
    EXPECT_EQ(compressBatch({}), QByteArray("\x03\x00", 2));
    EXPECT_EQ(decompressBatch(compressBatch({})), QByteArray());

    const QByteArray text = QByteArray("{\"v\":1,\"ops\":[]}").repeated(500);
    const QByteArray packed = compressBatch(text);
    // A standard raw inflater restores it.
    QByteArray restored(text.size(), Qt::Uninitialized);
    z_stream s{};
    // Negative window bits select raw deflate, with no zlib header or checksum.
    inflateInit2(&s, -15);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    s.avail_in = uInt(packed.size());
    s.next_out = reinterpret_cast<Bytef *>(restored.data());
    s.avail_out = uInt(restored.size());
    EXPECT_EQ(inflate(&s, Z_FINISH), Z_STREAM_END);
    inflateEnd(&s);
    EXPECT_EQ(restored, text);
    EXPECT_EQ(decompressBatch(packed), text);

    // A zlib stream (header and trailer), a truncated stream, trailing bytes, garbage.
    EXPECT_FALSE(inflates(qCompress(text).mid(4)));
    EXPECT_FALSE(inflates(packed.left(packed.size() / 2)));
    // A complete stream with one byte after it is refused too, so a batch has to end where its
    // stream ends.
    EXPECT_FALSE(inflates(packed + "x"));
    EXPECT_FALSE(inflates("not deflate at all"));
    // A bomb: a megabyte of zeros packs into a kilobyte, refused past the bound.
    const QByteArray bomb = compressBatch(QByteArray(4 * 1024 * 1024, 0));
    EXPECT_LT(bomb.size(), 8 * 1024);
    EXPECT_FALSE(inflates(bomb, 1024 * 1024));
    // The bound is inclusive: exactly 4 MiB passes.
    EXPECT_TRUE(inflates(bomb, 4 * 1024 * 1024));
}
