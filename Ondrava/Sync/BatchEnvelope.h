#pragma once

#include "SyncKeys.h"
#include "SyncOp.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Where a batch stands in its device's log: the device, the chain it started when it last
// began writing into the circle afresh (8 random bytes), and the batch's number in that chain.
struct BatchPosition
{
    QString device;
    QByteArray chain;
    quint64 seq = 0;
    friend bool operator==(const BatchPosition &, const BatchPosition &) = default;
};

// A batch as it left its device: the envelope, and the hash the next batch names as its
// predecessor.
struct SealedBatch
{
    QByteArray envelope;
    BatchPosition position;
    QByteArray hash;
};

// A batch as a device read it. Version 1 batches (from devices before signing) carry no
// position, signature or hash.
struct OpenedBatch
{
    int version = 1;
    BatchPosition position;
    QByteArray previous; // empty for the first batch of a chain
    QByteArray signature;
    QByteArray signedMessage;
    QByteArray hash;
    SyncBatch batch;
};

// The sealed, signed batch of version 2:
//   0x02, the device id's length and bytes, the chain (8), the number (8, big-endian), then a
//   fresh 12-byte nonce and AES-256-GCM of (signature (64) ‖ raw DEFLATE of the batch text),
//   with associated data label ‖ 0 ‖ circle id ‖ the header, so a batch opens only in its
//   circle and at its place. The Ed25519 signature covers the same header and the SHA-256 of
//   the compressed text, which names the previous batch's hash: the device's log is a chain a
//   relay can cut, repeat or split only visibly.
namespace BatchEnvelope {

inline constexpr char version = 2;
inline constexpr int chainSize = 8;
inline constexpr int maxDeviceSize = 64;

using Signer = std::function<std::optional<QByteArray>(const QByteArray &message)>;

// Sealing takes two steps: writing and packing the batch, the costly one, which touches nothing
// shared, so a worker may run it; then signing and sealing what it packed. pack throws
// SyncFailure when the batch cannot be written; sealPacked throws SyncFailure when it cannot be
// signed, SyncCryptoFailure when the cipher fails.
QByteArray pack(const BatchPosition &position, const QByteArray &previous, const std::optional<SyncDeviceInfo> &info,
                const QList<SyncOp> &ops, const QList<ChainHead> &heads = {}, qint64 writtenAt = 0);
SealedBatch sealPacked(const SyncKeys &keys, const BatchPosition &position, const QByteArray &compressed,
                       const Signer &sign);
// Throws SyncCryptoFailure (damaged, of an unknown version, or sealed elsewhere) and
// SyncBatchError (a text that is no batch, or names another place than its envelope).
OpenedBatch open(const QByteArray &envelope, const SyncKeys &keys);
// The device and place an envelope of version 2 claims, read before it is opened; none for any
// other envelope.
std::optional<BatchPosition> peek(const QByteArray &envelope);

bool verify(const OpenedBatch &batch, const QByteArray &signingKey);

} // namespace BatchEnvelope
