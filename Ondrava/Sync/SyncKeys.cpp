/*
 * Derives a circle's keys from its secret, keeps that secret in a keyring or in memory, and turns
 * batches of bytes into sealed envelopes and back. The secret goes into the keyring as base64url
 * text and must decode to 32 bytes again on the way out, the length the derivation demands. The
 * envelope and compression functions share no state and throw SyncCryptoFailure, while the text
 * decoders return none. Compression belongs before sealing, because ciphertext does not shrink, so
 * a reader opens first and inflates second.
 */
#include "SyncKeys.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "PlatformShims.h"
#include "SealedBox.h"
#include "SecretStore.h"


#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

// Compared only when opening. Sealing returns the box from SealedBox unchanged, so its leading
// byte has to agree with this value.
constexpr char kEnvelopeVersion = 0x01;
// Together with the version byte and the tag this gives kEnvelopeOverhead: 1 + 12 + 16 = 29.
constexpr int kKeyNonceSize = 12;

} // namespace

std::optional<SyncKeys> SyncKeys::fromSecret(const QByteArray &secret)
{
    if (secret.size() != 32)
        return std::nullopt;
    SyncKeys keys;
    keys.secret = secret;
    // A different label or length yields unrelated bytes, so a device built with one would no
    // longer meet its circle. Here 16 bytes become 32 hex digits; the 32-byte token below becomes
    // 43 characters, since 256 bits at 6 per character round up.
    keys.circleId = AssetCrypto::hexString(hkdfSHA256(secret, QStringLiteral("ondrava/circle-id"), 16));
    keys.encKey = hkdfSHA256(secret, QStringLiteral("ondrava/enc"), 32);
    keys.authToken = base64Url(hkdfSHA256(secret, QStringLiteral("ondrava/auth"), 32));
    keys.blobKey = hkdfSHA256(secret, QStringLiteral("ondrava/blob-name"), 32);
    return keys;
}

QByteArray hkdfSHA256(const QByteArray &ikm, const QString &label, int length)
{
    return AssetCrypto::hkdfSha256(ikm, {}, label.toUtf8(), length);
}

QByteArray randomBytes(int count)
{
    try {
        return SealedBox::randomBytes(count);
    } catch (const std::runtime_error &error) {
        std::fputs(error.what(), stderr);
        std::fputs("\n", stderr);
        std::abort();
    }
}

std::optional<QByteArray> dataFromHex(const QString &text)
{
    // The even length is what keeps `i + 1` in range in the loop below. Empty text passes and
    // gives an empty array, not none.
    if (text.size() % 2 != 0)
        return std::nullopt;
    QByteArray out;
    out.reserve(text.size() / 2);
    const auto digit = [](QChar c) -> int {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            return u - '0';
        if (u >= 'a' && u <= 'f')
            return u - 'a' + 10;
        if (u >= 'A' && u <= 'F')
            return u - 'A' + 10;
        return -1;
    };
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int hi = digit(text.at(i));
        const int lo = digit(text.at(i + 1));
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // "a7" gives 10 * 16 + 7 = 167, the byte 0xA7.
        out.append(char(hi * 16 + lo));
    }
    return out;
}

QString sha256Hex(const QByteArray &data)
{
    return AssetCrypto::hexString(AssetCrypto::sha256(data));
}

QString base64Url(const QByteArray &data)
{
    return Base64Url::encode(data);
}

std::optional<QByteArray> fromBase64Url(const QString &text)
{
    // Only the URL alphabet, unpadded: the shared reader also takes the standard one.
    for (const QChar c : text)
        if (c == u'+' || c == u'/' || c == u'=')
            return std::nullopt;
    return Base64Url::decode(text);
}

KeyringSyncSecret::KeyringSyncSecret(std::shared_ptr<SecretStore> keyring, QString account)
    : m_keyring(std::move(keyring)), m_account(std::move(account))
{
}

QString KeyringSyncSecret::service()
{
    return keyringServiceName(QStringLiteral("ai.ondrava.sync"));
}

SyncSecretStore::Loaded KeyringSyncSecret::load()
{
    if (!m_keyring)
        return {};
    const auto read = m_keyring->read(service(), m_account);
    if (read.status == SecretStore::Status::unavailable)
        return {};
    if (read.status == SecretStore::Status::notFound)
        return {Status::missing, {}};
    const auto bytes = fromBase64Url(read.text);
    // Text that does not decode counts as missing too, so a found secret is one
    // SyncKeys::fromSecret accepts.
    if (!bytes || bytes->size() != 32)
        return {Status::missing, {}};
    return {Status::found, *bytes};
}

bool KeyringSyncSecret::blocks() const
{
    return m_keyring && m_keyring->blocks();
}

bool KeyringSyncSecret::save(const std::optional<QByteArray> &secret)
{
    if (!m_keyring)
        return false;
    if (!secret)
        return m_keyring->remove(service(), m_account);
    return m_keyring->store(service(), m_account, base64Url(*secret));
}

// Never unavailable: with no keyring to refuse, an empty slot really means missing.
SyncSecretStore::Loaded MemorySyncSecret::load()
{
    if (!m_secret)
        return {Status::missing, {}};
    return {Status::found, *m_secret};
}

bool MemorySyncSecret::save(const std::optional<QByteArray> &secret)
{
    m_secret = secret;
    return true;
}

SyncCryptoFailure::SyncCryptoFailure(Kind kind) : std::runtime_error("sync envelope"), m_kind(kind) {}

QByteArray sealEnvelope(const QByteArray &plain, const QByteArray &key, const std::optional<QByteArray> &nonce)
{
    // A caller passing its own nonce must never repeat it under the same key, since reuse breaks
    // AES-GCM.
    const auto box = SealedBox::seal(key, plain, nonce ? *nonce : randomBytes(kKeyNonceSize));
    if (!box)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
    return *box;
}

QByteArray openEnvelope(const QByteArray &envelope, const QByteArray &key)
{
    // Checked first so that reading byte 0 is in range. Exactly 29 bytes is allowed: an envelope
    // around empty plaintext.
    if (envelope.size() < kEnvelopeOverhead)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::badEnvelope);
    // Tested before decryption, so another format is not reported as a wrong key.
    if (envelope.at(0) != kEnvelopeVersion)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::unsupportedVersion);
    const auto plain = SealedBox::open(key, envelope);
    if (!plain)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::authentication);
    return *plain;
}

QByteArray compressBatch(const QByteArray &bytes)
{
    // The length is explicit because the second byte is zero and would otherwise end the literal
    // early.
    if (bytes.isEmpty())
        return QByteArray("\x03\x00", 2);
    z_stream stream{};
    // Negative window bits select raw DEFLATE; decompressBatch must use the same setting.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
    // Sized for the worst case, so a single Z_FINISH call can complete the stream.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = qsizetype(stream.total_out);
    // Released before the result is tested, so the throw below leaks nothing.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
    out.resize(written);
    return out;
}

QByteArray decompressBatch(const QByteArray &bytes, qsizetype maxOutput)
{
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::decompress);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    QByteArray out;
    int result = Z_OK;
    char chunk[64 * 1024];
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        // Tested before appending, so `out` never exceeds the limit; landing exactly on it is
        // fine. With a limit of 100000, a first full chunk of 65536 fits and a second, making
        // 131072, is refused.
        if (out.size() + produced > maxOutput) {
            // Any result but Z_STREAM_END serves here: it makes `complete` false, and leaving by
            // `break` still reaches inflateEnd.
            result = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        // No progress with input left means a truncated stream.
        if (result == Z_BUF_ERROR || (result == Z_OK && stream.avail_in == 0 && produced == 0))
            break;
    }
    // Bytes after the end of the stream are refused too: one batch is one stream.
    const bool complete = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    if (!complete)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::decompress);
    return out;
}
