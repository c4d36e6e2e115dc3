/*
 * Turns passwords, keys and byte strings into derived, sealed, hashed, signed or agreed results
 * through OpenSSL and libsodium. AES-GCM work runs through sealRaw and openInto, which tie a label
 * to the ciphertext, so a box opens only with the key, nonce and label it was sealed with. A
 * password takes one more step: deriveVaultKey makes a key from it, and that key wraps or unwraps
 * the vault key in a JSON envelope. The byte-level functions throw on failure, while the envelope
 * and field functions on top of them turn failures into WrongPassword or an empty optional.
 * Sha256Stream alone keeps state between calls: add any number of pieces, then finish once.
 */
#include "AssetCrypto.h"

#include "SealedBox.h"

#include <QStringList>

#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

using AssetCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *assetBytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// data() detaches an implicitly shared array first, so writing through this pointer does not
// change other copies of the same QByteArray.
unsigned char *assetBytes(QByteArray &data)
{
    return reinterpret_cast<unsigned char *>(data.data());
}

// Builds the associated data for a seal: with keyLabel and the suffix "k1" the result is
// "ondrava.vault.key.v1:k1". Sealing and opening must build it from the same two parts, or the tag
// check fails.
QByteArray labelled(const char *label, const QString &suffix)
{
    return QByteArray(label) + suffix.toUtf8();
}

// Leaves out "=", which fromBase64 handles by position. The URL-safe "-" and "_" are not accepted
// either.
bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// A missing member, one that is not a string and one with malformed base64 all give none, so the
// caller has a single case to test.
std::optional<QByteArray> base64Member(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return AssetCrypto::fromBase64(QString::fromStdString(it->get<std::string>()));
}

// Reads whole numbers only: a value written as 3.0 is a floating-point number to the parser and
// gives none.
std::optional<qint64> integerMember(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    // The unsigned test must come first, because is_number_integer is true for unsigned values
    // too. Above the qint64 maximum the conversion would wrap: 9223372036854775808 would become a
    // negative number.
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    if (it->is_number_integer())
        return it->get<std::int64_t>();
    return std::nullopt;
}

} // namespace

namespace AssetCrypto {

// Rethrows the source's std::runtime_error as CryptoError, the type that sealFieldValue catches.
QByteArray randomBytes(int count)
{
    try {
        return SealedBox::randomBytes(count);
    } catch (const std::runtime_error &error) {
        throw CryptoError(error.what());
    }
}

SecureBytes randomKey(int count)
{
    // A negative count becomes 0 here; converted straight to std::size_t, -1 would ask for an
    // enormous buffer.
    SecureBytes key{std::size_t(std::max(count, 0))};
    try {
        SealedBox::fillRandom(key.data(), key.size());
    } catch (const std::runtime_error &error) {
        throw CryptoError(error.what());
    }
    return key;
}

QString hexString(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex());
}

QString base64(const QByteArray &data)
{
    return QString::fromLatin1(data.toBase64());
}

std::optional<QByteArray> fromBase64(const QString &text)
{
    const qsizetype n = text.size();
    // Padded base64 comes in groups of four characters. Empty text passes and decodes to an empty
    // array, which is not the same as none.
    if (n % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        // Must come before the narrowing to char: U+0141 cut to one byte would be 0x41 and pass as
        // "A".
        if (ch.unicode() > 0x7f)
            return std::nullopt;
        const char c = char(ch.unicode());
        // "QQ==" has its padding at indexes 2 and 3 of 4 and decodes to one byte. "Q===" fails
        // because index 1 is less than 2, and "QQ=A" fails because a letter follows padding.
        if (c == '=') {
            // Padding only in the last two places, and nothing but padding after it.
            if (i < n - 2)
                return std::nullopt;
            ++padding;
        } else if (padding > 0 || !isBase64Char(c)) {
            return std::nullopt;
        }
    }
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

QByteArray sha256(const QByteArray &data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), std::size_t(data.size()), assetBytes(out), &size, EVP_sha256(), nullptr) != 1)
        throw CryptoError("SHA-256 failed");
    return out;
}

static QByteArray hmac(const EVP_MD *md, const void *key, std::size_t keyLength, const QByteArray &data)
{
    // The buffer starts at the largest digest size OpenSSL knows and is cut to what HMAC reports:
    // 32 bytes for SHA-256, 20 for SHA-1.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (!HMAC(md, key, int(keyLength), assetBytes(data), std::size_t(data.size()), assetBytes(out), &size))
        throw CryptoError("HMAC failed");
    out.resize(size);
    return out;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &data)
{
    return hmac(EVP_sha256(), key.constData(), std::size_t(key.size()), data);
}

QByteArray hmacSha1(const QByteArray &key, const QByteArray &data)
{
    return hmac(EVP_sha1(), key.constData(), std::size_t(key.size()), data);
}

QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info, int length)
{
    // The upper limit is 8160 bytes. The lower one also keeps a zero or negative length away from
    // the output buffer's constructor.
    if (length <= 0 || length > 255 * 32)
        throw CryptoError("HKDF output length out of range");
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr), &EVP_KDF_free);
    if (!kdf)
        throw CryptoError("HKDF is unavailable");
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> ctx(EVP_KDF_CTX_new(kdf.get()), &EVP_KDF_CTX_free);
    char digest[] = "SHA256";
    // OSSL_PARAM takes non-const pointers, and data() detaches each copy from the caller's array.
    // Wiping ikmCopy below therefore leaves the caller's ikm as it was.
    QByteArray ikmCopy = ikm, saltCopy = salt, infoCopy = info;
    OSSL_PARAM params[5];
    int p = 0;
    params[p++] = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    params[p++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, ikmCopy.data(), std::size_t(ikmCopy.size()));
    // An empty salt is left out, which HKDF treats as 32 zero bytes. The end marker then lands at
    // index 3 instead of 4, so it is placed by p and not by a fixed index.
    if (!saltCopy.isEmpty())
        params[p++] =
            OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, saltCopy.data(), std::size_t(saltCopy.size()));
    params[p++] = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, infoCopy.data(), std::size_t(infoCopy.size()));
    params[p] = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    // A context that could not be made takes the same path as a failed derivation, so ikmCopy is
    // wiped before either one throws.
    const bool ok = ctx && EVP_KDF_derive(ctx.get(), assetBytes(out), std::size_t(length), params) == 1;
    SecureBytes::wipe(ikmCopy);
    if (!ok)
        throw CryptoError("HKDF failed");
    return out;
}

std::optional<SecureBytes> deriveVaultKey(const QString &password, const QByteArray &salt, qint64 ops, qint64 mem)
{
    // The lower bound on mem is tested first, so mem is known not to be negative when it is cast
    // to quint64 for the upper bound. The salt size matters because crypto_pwhash reads a fixed 16
    // bytes through the pointer.
    if (salt.size() != saltSize || ops < qint64(crypto_pwhash_OPSLIMIT_MIN) || ops > qint64(crypto_pwhash_OPSLIMIT_MAX)
        || mem < qint64(crypto_pwhash_MEMLIMIT_MIN) || quint64(mem) > quint64(crypto_pwhash_MEMLIMIT_MAX))
        return std::nullopt;
    // sodium_init may be called again at any time: it returns 1 when the library is already set
    // up, and only a negative result is a failure.
    if (sodium_init() < 0)
        return std::nullopt;
    // Normalizing makes an accented letter give the same bytes whether it was typed as one code
    // point or as a letter plus a combining accent. Without it the same password could derive
    // different keys on different keyboards.
    QByteArray utf8 = password.normalized(QString::NormalizationForm_C).toUtf8();
    SecureBytes key{std::size_t(keySize)};
    const int rc = crypto_pwhash(key.data(), key.size(), utf8.constData(), std::size_t(utf8.size()), assetBytes(salt),
                                 (unsigned long long)ops, std::size_t(mem), crypto_pwhash_ALG_ARGON2ID13);
    SecureBytes::wipe(utf8);
    if (rc != 0)
        return std::nullopt;
    return key;
}

// The output is the ciphertext and then the tag. GCM adds no padding, so a 32-byte key gives 48
// bytes and an empty plaintext gives the 16-byte tag alone.
static QByteArray sealRaw(const SecureBytes &key, const QByteArray &nonce, const unsigned char *plain, int plainSize,
                          const QByteArray &label)
{
    if (key.size() != std::size_t(keySize) || nonce.size() != nonceSize)
        throw CryptoError("bad key or nonce size");
    AssetCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray out(plainSize + tagSize, Qt::Uninitialized);
    int len = 0;
    // The order is fixed: cipher, nonce length, key and nonce, label, plaintext. A null output
    // pointer marks the label as associated data. That call also sets len, but the plaintext call
    // overwrites it, so the total below counts ciphertext only.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), assetBytes(nonce)) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, assetBytes(label), int(label.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), assetBytes(out), &len, plain, plainSize) != 1)
        throw CryptoError("AES-GCM sealing failed");
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), assetBytes(out) + total, &len) != 1)
        throw CryptoError("AES-GCM sealing failed");
    total += len;
    // The tag exists only once the final step has run, and it is written straight after the
    // ciphertext, where openInto looks for it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, assetBytes(out) + total) != 1)
        throw CryptoError("AES-GCM sealing failed");
    out.resize(total + tagSize);
    return out;
}

// The caller chooses the nonce and must not use it twice with one key, since GCM loses both
// secrecy and authentication when a nonce repeats.
QByteArray sealBytes(const SecureBytes &key, const QByteArray &nonce, const QByteArray &plain, const QByteArray &label)
{
    return sealRaw(key, nonce, assetBytes(plain), int(plain.size()), label);
}

// Opens `box` into `out`, which holds at least the ciphertext's size plus one block; the
// plaintext's size.
// `out` may be the box itself: the tag is taken out first.
static qsizetype openInto(const SecureBytes &key, const QByteArray &nonce, const unsigned char *box, qsizetype boxSize,
                          const QByteArray &label, unsigned char *out)
{
    if (key.size() != std::size_t(keySize) || nonce.size() != nonceSize)
        throw CryptoError("bad key or nonce size");
    // Callers check that the box is at least tagSize bytes long; a shorter one would make this
    // negative and the copy below would start before the box.
    const qsizetype cipherSize = boxSize - tagSize;
    unsigned char tag[tagSize];
    std::memcpy(tag, box + cipherSize, tagSize);
    AssetCipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), assetBytes(nonce)) != 1
        || EVP_DecryptUpdate(ctx.get(), nullptr, &len, assetBytes(label), int(label.size())) != 1
        || EVP_DecryptUpdate(ctx.get(), out, &len, box, int(cipherSize)) != 1)
        throw CryptoError("AES-GCM opening failed");
    int total = len;
    // The final step compares the tag, so the tag has to be set before it. Until it succeeds, the
    // bytes already in out are unauthenticated.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag) != 1
        || EVP_DecryptFinal_ex(ctx.get(), out + total, &len) != 1)
        throw CryptoError("authentication failed");
    return total + len;
}

SecureBytes openBytes(const SecureBytes &key, const QByteArray &nonce, const QByteArray &box, const QByteArray &label)
{
    if (box.size() < tagSize)
        throw WrongPassword();
    // One spare block: OpenSSL may write up to a block more than it reports.
    SecureBytes plain{std::size_t(box.size() - tagSize) + 16};
    const qsizetype total = openInto(key, nonce, assetBytes(box), box.size(), label, plain.data());
    // Copies the plaintext into a buffer of its exact size, because plain is 16 bytes longer and
    // callers take size() as the length of the content.
    SecureBytes out{std::size_t(total)};
    if (total > 0)
        std::memcpy(out.data(), plain.data(), std::size_t(total));
    return out;
}

// The tag's own 16 bytes serve as the spare block openInto asks for. Decryption overwrites the box
// before the tag is checked, so after a failed authentication the box no longer holds its
// ciphertext.
qsizetype openPlainInPlace(const SecureBytes &key, const QByteArray &nonce, QByteArray &box, const QByteArray &label)
{
    if (box.size() < tagSize)
        throw CryptoError("box shorter than its tag");
    auto *data = reinterpret_cast<unsigned char *>(box.data());
    const qsizetype total = openInto(key, nonce, data, box.size(), label, data);
    box.resize(total);
    return total;
}

Sha256Stream::Sha256Stream() : m_context(EVP_MD_CTX_new())
{
    if (!m_context || EVP_DigestInit_ex(static_cast<EVP_MD_CTX *>(m_context), EVP_sha256(), nullptr) != 1)
        throw CryptoError("SHA-256 failed");
}

Sha256Stream::~Sha256Stream()
{
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX *>(m_context));
}

void Sha256Stream::add(const char *data, qsizetype size)
{
    // An empty piece is skipped, so a null pointer with size 0 is accepted and leaves the digest
    // as it was.
    if (size > 0 && EVP_DigestUpdate(static_cast<EVP_MD_CTX *>(m_context), data, std::size_t(size)) != 1)
        throw CryptoError("SHA-256 failed");
}

QByteArray Sha256Stream::finish()
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(static_cast<EVP_MD_CTX *>(m_context), assetBytes(out), &size) != 1)
        throw CryptoError("SHA-256 failed");
    return out;
}

// The vault key must be keySize bytes long, as unwrapVaultKey accepts no other length. A given
// salt of the wrong size ends in WrongPassword, a given nonce of the wrong size in CryptoError.
QString wrapVaultKey(const QString &keyId, const SecureBytes &vaultKey, const QString &password,
                     std::optional<QByteArray> salt, std::optional<QByteArray> nonce)
{
    const QByteArray s = salt ? *salt : randomBytes(saltSize);
    const QByteArray n = nonce ? *nonce : randomBytes(nonceSize);
    // The limits used here are also written into the envelope, and unwrapVaultKey reads them from
    // there, so envelopes made earlier still open if the defaults change.
    const auto kek = deriveVaultKey(password, s, defaultOps, defaultMem);
    if (!kek)
        throw WrongPassword();
    // The key id is part of the label, so an envelope stored under another id fails to open even
    // with the right password.
    const QByteArray box = sealRaw(*kek, n, vaultKey.data(), int(vaultKey.size()), labelled(keyLabel, keyId));
    // nlohmann's objects keep their keys sorted and dump() writes no white space.
    const nlohmann::json envelope = {
        {"v", 1},
        {"alg", "argon2id"},
        {"salt", base64(s).toStdString()},
        {"ops", defaultOps},
        {"mem", defaultMem},
        {"n", base64(n).toStdString()},
        {"c", base64(box).toStdString()},
    };
    return QString::fromStdString(envelope.dump());
}

SecureBytes unwrapVaultKey(const QString &keyId, const QString &envelope, const QString &password)
{
    if (envelope.size() > maxEnvelopeSize)
        throw WrongPassword();
    nlohmann::json object;
    try {
        object = nlohmann::json::parse(envelope.toStdString());
    } catch (const nlohmann::json::exception &) {
        throw WrongPassword();
    }
    if (!object.is_object())
        throw WrongPassword();
    const auto salt = base64Member(object, "salt");
    const auto nonce = base64Member(object, "n");
    const auto box = base64Member(object, "c");
    const auto ops = integerMember(object, "ops");
    const auto mem = integerMember(object, "mem");
    // The salt's size is not tested here because deriveVaultKey refuses any salt that is not 16
    // bytes.
    if (!salt || !nonce || !box || !ops || !mem || nonce->size() != nonceSize)
        throw WrongPassword();
    // Tested before the derivation, which is where the time and memory are spent. An envelope
    // asking for 2147483648 bytes stops here, since maxMem is 1073741824.
    if (*ops < minOps || *ops > maxOps || *mem < minMem || *mem > maxMem)
        throw WrongPassword();
    const auto kek = deriveVaultKey(password, *salt, *ops, *mem);
    if (!kek)
        throw WrongPassword();
    // A wrong password normally shows up as a tag mismatch, which openBytes reports as
    // CryptoError. The WrongPassword thrown inside this block is not a CryptoError, so it passes
    // the handler unchanged.
    try {
        SecureBytes key = openBytes(*kek, *nonce, *box, labelled(keyLabel, keyId));
        // A box can be authentic and still hold something of another length; only one of 48 bytes,
        // 32 of key and 16 of tag, gets through.
        if (key.size() != std::size_t(keySize))
            throw WrongPassword();
        return key;
    } catch (const CryptoError &) {
        throw WrongPassword();
    }
}

// Each call draws a new nonce, so sealing the same value twice gives different texts; fingerprint
// is the way to compare values. The field's uid goes into the label, so a sealed value moved to
// another field does not open there.
std::optional<QString> sealFieldValue(const SecureBytes &key, const QString &keyIdText, const QString &fieldUid,
                                      const QString &value)
{
    try {
        const QByteArray nonce = randomBytes(nonceSize);
        QByteArray plain = value.toUtf8();
        const QByteArray box = sealBytes(key, nonce, plain, labelled(fieldLabel, fieldUid));
        SecureBytes::wipe(plain);
        // The key id must not contain a colon, because keyId and openFieldValue both expect
        // exactly three pieces. An empty value still gives 28 bytes, nonce and tag, or 40 base64
        // characters.
        return QStringLiteral("pp1:") + keyIdText + QLatin1Char(':') + base64(nonce + box);
    } catch (const CryptoError &) {
        return std::nullopt;
    }
}

// Reads the id without any key, so a caller can find out which key a sealed value names before
// opening it.
std::optional<QString> keyId(const QString &sealed)
{
    const QStringList pieces = sealed.split(QLatin1Char(':'));
    if (pieces.size() != 3 || pieces.at(0) != QLatin1String("pp1"))
        return std::nullopt;
    return pieces.at(1);
}

std::optional<QString> openFieldValue(const SecureBytes &key, const QString &fieldUid, const QString &sealed)
{
    const QStringList pieces = sealed.split(QLatin1Char(':'));
    if (pieces.size() != 3)
        return std::nullopt;
    const auto body = fromBase64(pieces.at(2));
    // The body must be longer than the nonce to leave a box at all. A box that is still shorter
    // than its tag makes openBytes throw WrongPassword, which the handler below turns into none.
    if (!body || body->size() <= nonceSize)
        return std::nullopt;
    try {
        const SecureBytes plain =
            openBytes(key, body->left(nonceSize), body->mid(nonceSize), labelled(fieldLabel, fieldUid));
        return QString::fromUtf8(reinterpret_cast<const char *>(plain.data()), qsizetype(plain.size()));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString fingerprint(const SecureBytes &key, const QString &value)
{
    QByteArray message = QByteArray(fingerprintLabel) + value.toUtf8();
    QByteArray digest = hmac(EVP_sha256(), key.data(), key.size(), message);
    SecureBytes::wipe(message);
    // Eight of the 32 digest bytes give the 16 hex digits. Equal fingerprints therefore make equal
    // values very likely but do not prove it, and they compare only under the same key.
    const QString out = hexString(digest.left(8));
    SecureBytes::wipe(digest);
    return out;
}

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

static QByteArray rawKey(EVP_PKEY *key, bool privatePart)
{
    QByteArray out(32, Qt::Uninitialized);
    // Goes in as the room available in out and comes back as the number of bytes written, which is
    // why it is tested again afterwards.
    std::size_t size = 32;
    const int ok = privatePart ? EVP_PKEY_get_raw_private_key(key, assetBytes(out), &size)
                               : EVP_PKEY_get_raw_public_key(key, assetBytes(out), &size);
    if (ok != 1 || size != 32)
        throw CryptoError("X25519 key export failed");
    return out;
}

X25519KeyPair x25519KeyPair()
{
    // Any 32 random bytes can serve as an X25519 private key, because the algorithm fixes the
    // special bits itself when the key is used.
    const QByteArray secret = randomBytes(32);
    X25519KeyPair pair{secret, *x25519PublicKey(secret)};
    return pair;
}

std::optional<QByteArray> x25519PublicKey(const QByteArray &privateKey)
{
    if (privateKey.size() != 32)
        return std::nullopt;
    PKey key(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                          reinterpret_cast<const unsigned char *>(privateKey.constData()), 32),
             &EVP_PKEY_free);
    if (!key)
        return std::nullopt;
    return rawKey(key.get(), false);
}

// Both sides get the same 32 bytes, each from its own private key and the other's public key. The
// result is the raw curve output; no key derivation is applied to it here.
std::optional<QByteArray> x25519(const QByteArray &privateKey, const QByteArray &peerPublicKey)
{
    if (privateKey.size() != 32 || peerPublicKey.size() != 32)
        return std::nullopt;
    PKey own(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                          reinterpret_cast<const unsigned char *>(privateKey.constData()), 32),
             &EVP_PKEY_free);
    PKey peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr,
                                          reinterpret_cast<const unsigned char *>(peerPublicKey.constData()), 32),
              &EVP_PKEY_free);
    if (!own || !peer)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(own.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    QByteArray shared(32, Qt::Uninitialized);
    std::size_t size = 32;
    // OpenSSL itself refuses an all-zero result; the check below keeps that rule whatever it does.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_derive_set_peer(ctx.get(), peer.get()) != 1
        || EVP_PKEY_derive(ctx.get(), assetBytes(shared), &size) != 1 || size != 32)
        return std::nullopt;
    if (shared == QByteArray(32, 0))
        return std::nullopt;
    return shared;
}

namespace {

// The expanded secret key libsodium signs with, in locked memory, from a seed.
std::optional<SecureBytes> signingKey(const QByteArray &seed, unsigned char *publicKey)
{
    // The seed's length is tested first because libsodium reads a fixed 32 bytes through the
    // pointer. In the same way publicKey must point to room for 32 bytes, which are written along
    // with the secret key.
    if (seed.size() != crypto_sign_ed25519_SEEDBYTES || sodium_init() < 0)
        return std::nullopt;
    SecureBytes secret{std::size_t(crypto_sign_ed25519_SECRETKEYBYTES)};
    if (crypto_sign_ed25519_seed_keypair(publicKey, secret.data(), assetBytes(seed)) != 0)
        return std::nullopt;
    return secret;
}

} // namespace

std::optional<QByteArray> ed25519PublicKey(const QByteArray &seed)
{
    QByteArray publicKey(crypto_sign_ed25519_PUBLICKEYBYTES, Qt::Uninitialized);
    // The public key comes out as a by-product of expanding the seed; the secret half is dropped
    // at once.
    if (!signingKey(seed, reinterpret_cast<unsigned char *>(publicKey.data())))
        return std::nullopt;
    return publicKey;
}

std::optional<QByteArray> ed25519Sign(const QByteArray &seed, const QByteArray &message)
{
    unsigned char publicKey[crypto_sign_ed25519_PUBLICKEYBYTES];
    // The seed is expanded again for every signature, so the caller keeps only the seed. Ed25519
    // signatures are deterministic: the same seed and message give the same 64 bytes.
    const auto secret = signingKey(seed, publicKey);
    if (!secret)
        return std::nullopt;
    QByteArray signature(crypto_sign_ed25519_BYTES, Qt::Uninitialized);
    if (crypto_sign_ed25519_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr, assetBytes(message),
                                     std::size_t(message.size()), secret->data())
        != 0)
        return std::nullopt;
    return signature;
}

bool ed25519Verify(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // The verify call takes bare pointers and reads fixed lengths, so a shorter key or signature
    // would be read past its end. A library that cannot be set up also counts as not verified.
    if (publicKey.size() != crypto_sign_ed25519_PUBLICKEYBYTES || signature.size() != crypto_sign_ed25519_BYTES
        || sodium_init() < 0)
        return false;
    return crypto_sign_ed25519_verify_detached(assetBytes(signature), assetBytes(message), std::size_t(message.size()),
                                               assetBytes(publicKey))
        == 0;
}

} // namespace AssetCrypto
