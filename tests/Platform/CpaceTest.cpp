// CPace over ristretto255 against the CFRG draft's test vectors (appendix B.3), and Ed25519
// through libsodium.
#include "AssetCrypto.h"
#include "Cpace.h"

#include <gtest/gtest.h>

namespace {

// fromHex skips characters that are not hex digits, so a typing slip in a vector shows as a wrong
// value later, not as an error here.
QByteArray cpaceHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// Appendix B.3.8 of draft-irtf-cfrg-cpace.
const QByteArray prs = QByteArray("Password");
const QByteArray ci = cpaceHex("0b415f696e69746961746f720b425f726573706f6e646572");
const QByteArray sid = cpaceHex("7e4b4791d6a8ef019b936c79fb7f2c57");
const QByteArray g = cpaceHex("222b6b195fe84b1652badb6f6a3ae3d24341e7306967f0b8115b40d5698c7e56");
// Given to start as its fourth argument, this and yb take the place of freshly picked scalars, so
// the shares can be compared with fixed values.
const QByteArray ya = cpaceHex("da3d23700a9e5699258aef94dc060dfda5ebb61f02a5ea77fad53f4ff0976d08");
const QByteArray Ya = cpaceHex("d6bac480f2c386c394efc7c47adb9925dcd2630b64f240c50f8d0eec482b9157");
const QByteArray yb = cpaceHex("d2316b454718c35362d83d69df6320f38578ed5984651435e2949762d900b80d");
const QByteArray Yb = cpaceHex("3ea7e0b19560d7c0b0f5734f63b955286dfa8232b5ebe63324e2d9e7433f7258");
const QByteArray K = cpaceHex("80b69a8a76457ab6a4d7f887a4bf6b55a2f80ac19c333f917a05fc9887c8b40f");
const QByteArray iskIR = cpaceHex("b69effbf61b51d56401c0f65601abe428de8206feaaf0e32198896dcae7b35cd"
                             "2b38950a39dfd5d4a79164614c2984f7daa460b588c1e80c3fa2068af7900447");

} // namespace

// Walks one whole run: the generator, a start for each side, the secret from one side's scalar and
// the other's share, then the session key. Each result is compared before the next step uses it,
// so the first failure points at the broken step.
TEST(CpaceTest, MatchesTheDraftsVectors)
{
    EXPECT_EQ(Cpace::generator(prs, ci, sid).toHex(), g.toHex());
    const auto a = Cpace::start(prs, ci, sid, ya);
    const auto b = Cpace::start(prs, ci, sid, yb);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->share.toHex(), Ya.toHex());
    EXPECT_EQ(b->share.toHex(), Yb.toHex());
    const auto ka = Cpace::secret(a->scalar, b->share);
    const auto kb = Cpace::secret(b->scalar, a->share);
    ASSERT_TRUE(ka && kb);
    EXPECT_EQ(ka->toByteArray().toHex(), K.toHex());
    EXPECT_EQ(kb->toByteArray().toHex(), K.toHex());
    // The shares go in as a's, then b's, each followed by its side's associated data. Both sides
    // must keep this order, or equal secrets would give different keys.
    EXPECT_EQ(Cpace::sessionKey(sid, *ka, Ya, "ADa", Yb, "ADb").toByteArray().toHex(), iskIR.toHex());

    // B.3.10: a valid point; B.3.11: an invalid encoding and the identity abort the run.
    const auto s = Cpace::start(prs, ci, sid, cpaceHex("7cd0e075fa7955ba52c02759a6c90dbbfc10e6d40aea8d283e407d88cf538a05"));
    ASSERT_TRUE(s);
    EXPECT_EQ(Cpace::secret(s->scalar, cpaceHex("2c32298394c37c51077a4719150b9fab366504d88bab08800afba63b3b65ee5d"))->toByteArray().toHex(),
              QByteArray("7c13645fe790a468f62c39beb7388e541d8405d1ade69d1778c5fe3e7f6b600e"));
    // Differs from the valid point above in its first byte alone, 2b for 2c. That sets the lowest
    // bit, which a canonical ristretto255 encoding does not allow.
    EXPECT_FALSE(Cpace::secret(s->scalar, cpaceHex("2b3209aadf4390a5938de7f03924d08e9dd1dd28f0c2f8721d4983a132f248ea")));
    EXPECT_FALSE(Cpace::secret(s->scalar, QByteArray(32, '\0')));
    EXPECT_FALSE(Cpace::secret(s->scalar, Ya.left(31)));
}

// Two fresh runs agree with the same code and disagree with any other; shares never repeat.
TEST(CpaceTest, FreshRunsAgreeOnlyOnTheSameCode)
{
    // True if both sides end with the same key. Without a fourth argument start picks its own
    // scalar. The secrets are dereferenced for unequal codes too: a wrong code is no error in
    // secret and shows itself when the keys are compared.
    const auto run = [](const QByteArray &codeA, const QByteArray &codeB) {
        const auto a = Cpace::start(codeA, ci, sid);
        const auto b = Cpace::start(codeB, ci, sid);
        const auto ka = Cpace::secret(a->scalar, b->share);
        const auto kb = Cpace::secret(b->scalar, a->share);
        EXPECT_NE(a->share, b->share);
        return Cpace::sessionKey(sid, *ka, a->share, {}, b->share, {})
            == Cpace::sessionKey(sid, *kb, a->share, {}, b->share, {});
    };
    EXPECT_TRUE(run("K7Q2", "K7Q2"));
    EXPECT_FALSE(run("K7Q2", "K7Q3"));
}

TEST(Ed25519Test, SignsAndVerifiesThroughLibsodium)
{
    // RFC 8032, section 7.1, test 2.
    const QByteArray seed = cpaceHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
    const QByteArray message = cpaceHex("72");
    EXPECT_EQ(AssetCrypto::ed25519PublicKey(seed)->toHex(),
              QByteArray("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"));
    // Ed25519 signing is deterministic, so the whole signature can be compared.
    const auto signature = AssetCrypto::ed25519Sign(seed, message);
    ASSERT_TRUE(signature);
    EXPECT_EQ(signature->toHex(), QByteArray("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                             "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"));
    const QByteArray publicKey = *AssetCrypto::ed25519PublicKey(seed);
    EXPECT_TRUE(AssetCrypto::ed25519Verify(publicKey, message, *signature));
    EXPECT_FALSE(AssetCrypto::ed25519Verify(publicKey, cpaceHex("73"), *signature));
    // One flipped bit in byte 10 of 64 has to make the signature fail.
    QByteArray changed = *signature;
    changed[10] = char(changed[10] ^ 1);
    EXPECT_FALSE(AssetCrypto::ed25519Verify(publicKey, message, changed));
    // libsodium takes bare pointers and reads 32 bytes, so a key or seed of 31 has to be turned
    // away by its length.
    EXPECT_FALSE(AssetCrypto::ed25519Verify(publicKey.left(31), message, *signature));
    EXPECT_FALSE(AssetCrypto::ed25519Sign(seed.left(31), message));
}
