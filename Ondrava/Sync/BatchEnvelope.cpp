/*
 * Turns a batch into a signed, encrypted envelope and back. `pack` writes and compresses the text;
 * `sealPacked` signs it together with the header, puts the signature in front and encrypts both.
 * `open` undoes this and rebuilds the signed message, but leaves the signature unchecked: the
 * caller passes the result to `verify` with the author's key. Both directions must build the
 * header, associated data and signed message byte for byte alike, or nothing opens or verifies.
 */
#include "BatchEnvelope.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "SyncEngine.h"

#include <QtEndian>

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

// Relies on the checks in `pack`: the device's length must fit one byte and the chain must be
// `chainSize` long, or `readHeader` would look for the fields in the wrong places. A device of 36
// bytes gives a header of 2 + 36 + 8 + 8 = 54.
QByteArray header(const BatchPosition &position)
{
    const QByteArray device = position.device.toUtf8();
    QByteArray out;
    out.append(BatchEnvelope::version);
    out.append(char(device.size()));
    out.append(device);
    out.append(position.chain);
    char seq[8];
    qToBigEndian<quint64>(position.seq, seq);
    out.append(seq, 8);
    return out;
}

QByteArray associatedData(const QString &circleId, const QByteArray &head)
{
    return QByteArray(CryptoLabels::batchSeal) + '\0' + circleId.toLatin1() + head;
}

// Its label differs from the one used for sealing, and the zero byte marks where the label ends.
// Hashing the compressed text keeps the message short however large the batch is.
QByteArray signedMessage(const QString &circleId, const QByteArray &head, const QByteArray &compressed)
{
    return QByteArray(CryptoLabels::batchSignature) + '\0' + circleId.toLatin1() + head
        + AssetCrypto::sha256(compressed);
}

// The header's fields and its length, or none.
std::optional<std::pair<BatchPosition, int>> readHeader(const QByteArray &envelope)
{
    if (envelope.size() < 2 || envelope.at(0) != BatchEnvelope::version)
        return std::nullopt;
    // Read as unsigned, since a plain char above 127 could turn negative and upset the sizes
    // below.
    const int length = quint8(envelope.at(1));
    const int size = 2 + length + BatchEnvelope::chainSize + 8;
    // Comes before the fields are read: the number is taken through a raw pointer, which has no
    // bounds check of its own.
    if (length == 0 || length > BatchEnvelope::maxDeviceSize || envelope.size() < size)
        return std::nullopt;
    BatchPosition position;
    position.device = QString::fromUtf8(envelope.mid(2, length));
    position.chain = envelope.mid(2 + length, BatchEnvelope::chainSize);
    position.seq = qFromBigEndian<quint64>(envelope.constData() + 2 + length + BatchEnvelope::chainSize);
    return std::make_pair(position, size);
}

} // namespace

namespace BatchEnvelope {

QByteArray pack(const BatchPosition &position, const QByteArray &previous, const std::optional<SyncDeviceInfo> &info,
               const QList<SyncOp> &ops, const QList<ChainHead> &heads, qint64 writtenAt)
{
    const QByteArray device = position.device.toUtf8();
    // Numbers start at 1; 0 is what a position holds before it is given one.
    if (device.isEmpty() || device.size() > maxDeviceSize || position.chain.size() != chainSize || position.seq == 0)
        throw SyncFailure(SyncEngine::tr("同步操作含有无法保存的数值"));
    const auto text = encodeBatch(position, previous, info, ops, heads, writtenAt);
    if (!text)
        throw SyncFailure(SyncEngine::tr("同步操作含有无法保存的数值"));
    return compressBatch(*text);
}

SealedBatch sealPacked(const SyncKeys &keys, const BatchPosition &position, const QByteArray &compressed,
                       const Signer &sign)
{
    const QByteArray head = header(position);
    // A missing signer and one that returns nothing end in the same failure.
    const auto signature = sign ? sign(signedMessage(keys.circleId, head, compressed)) : std::nullopt;
    if (!signature || signature->size() != AssetCrypto::signatureSize)
        throw SyncFailure(SyncEngine::keyringUnavailableText());
    const QByteArray payload = *signature + compressed;
    // Drawn anew for each sealing, because GCM loses its protection when a nonce repeats under the
    // same key.
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray sealed;
    try {
        sealed = AssetCrypto::sealBytes(SecureBytes::copyOf(keys.encKey), nonce, payload,
                                        associatedData(keys.circleId, head));
    } catch (const AssetCrypto::CryptoError &) {
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::seal);
    }
    // The hash covers signature and compressed text before encryption, so it does not depend on
    // the nonce and `open` can compute the same value for the chain.
    return {head + nonce + sealed, position, AssetCrypto::sha256(payload)};
}

std::optional<BatchPosition> peek(const QByteArray &envelope)
{
    const auto read = readHeader(envelope);
    return read ? std::optional<BatchPosition>(read->first) : std::nullopt;
}

OpenedBatch open(const QByteArray &envelope, const SyncKeys &keys)
{
    OpenedBatch out;
    // Version 1 has another layout and its own reader. The other members keep their defaults, so
    // `verify` answers false for such a batch.
    if (!envelope.isEmpty() && envelope.at(0) == 1) {
        out.batch = decodeBatch(decompressBatch(openEnvelope(envelope, keys.encKey)));
        return out;
    }
    if (envelope.isEmpty() || envelope.at(0) != version)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::unsupportedVersion);
    const auto read = readHeader(envelope);
    // The least that can follow the header is 12 + 16 + 64 = 92 bytes.
    if (!read || envelope.size() < read->second + kNonceSize + kTagSize + AssetCrypto::signatureSize)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::badEnvelope);
    // The header is used as received, not rebuilt from the parsed fields, so the cipher
    // authenticates exactly the bytes that were sent.
    const QByteArray head = envelope.left(read->second);
    const QByteArray nonce = envelope.mid(read->second, kNonceSize);
    QByteArray payload = envelope.mid(read->second + kNonceSize);
    try {
        AssetCrypto::openPlainInPlace(SecureBytes::copyOf(keys.encKey), nonce, payload,
                                      associatedData(keys.circleId, head));
    } catch (const std::exception &) {
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::authentication);
    }
    // Decryption replaced the payload with its plain text; one no longer than a signature has no
    // batch behind it.
    if (payload.size() <= AssetCrypto::signatureSize)
        throw SyncCryptoFailure(SyncCryptoFailure::Kind::badEnvelope);
    out.version = 2;
    out.position = read->first;
    out.signature = payload.left(AssetCrypto::signatureSize);
    const QByteArray compressed = payload.mid(AssetCrypto::signatureSize);
    out.signedMessage = signedMessage(keys.circleId, head, compressed);
    out.hash = AssetCrypto::sha256(payload);
    out.batch = decodeBatch(decompressBatch(compressed));
    // The text names the place the envelope was sealed for, or it is no batch of this circle.
    if (out.batch.version != 2 || out.batch.device != out.position.device || out.batch.seq != out.position.seq
        || out.batch.chain != out.position.chain)
        throw SyncBatchError(SyncBatchError::Kind::badEnvelope);
    out.previous = out.batch.previous;
    return out;
}

bool verify(const OpenedBatch &batch, const QByteArray &signingKey)
{
    return batch.version == 2 && AssetCrypto::ed25519Verify(signingKey, batch.signedMessage, batch.signature);
}

} // namespace BatchEnvelope
