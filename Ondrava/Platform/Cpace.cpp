#include "Cpace.h"

#include <sodium.h>

#include <cstring>

namespace {

constexpr char dsi[] = "CPaceRistretto255";
constexpr int sha512Block = 128;

const unsigned char *cpaceBytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// LEB128 of the length, then the bytes.
QByteArray prependLength(const QByteArray &data)
{
    QByteArray out;
    quint64 length = quint64(data.size());
    do {
        unsigned char byte = length & 0x7f;
        length >>= 7;
        if (length)
            byte |= 0x80;
        out.append(char(byte));
    } while (length);
    return out + data;
}

QByteArray sha512(const QByteArray &data)
{
    QByteArray out(crypto_hash_sha512_BYTES, Qt::Uninitialized);
    crypto_hash_sha512(reinterpret_cast<unsigned char *>(out.data()), cpaceBytes(data), quint64(data.size()));
    return out;
}

std::optional<Cpace::Party> withScalar(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid,
                                       SecureBytes scalar)
{
    const QByteArray g = Cpace::generator(prs, ci, sid);
    QByteArray share(crypto_scalarmult_ristretto255_BYTES, Qt::Uninitialized);
    if (crypto_scalarmult_ristretto255(reinterpret_cast<unsigned char *>(share.data()), scalar.data(), cpaceBytes(g)) != 0)
        return std::nullopt;
    return Cpace::Party{std::move(scalar), share};
}

} // namespace

namespace Cpace {

QByteArray generatorString(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid)
{
    const QByteArray encodedDsi = prependLength(QByteArray(dsi));
    const QByteArray encodedPrs = prependLength(prs);
    const qsizetype padding = qMax<qsizetype>(0, sha512Block - encodedPrs.size() - encodedDsi.size() - 1);
    return encodedDsi + encodedPrs + prependLength(QByteArray(padding, '\0')) + prependLength(ci)
        + prependLength(sid);
}

QByteArray generator(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid)
{
    const QByteArray hash = sha512(generatorString(prs, ci, sid));
    QByteArray point(crypto_core_ristretto255_BYTES, Qt::Uninitialized);
    crypto_core_ristretto255_from_hash(reinterpret_cast<unsigned char *>(point.data()), cpaceBytes(hash));
    return point;
}

std::optional<Party> start(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid)
{
    if (sodium_init() < 0)
        return std::nullopt;
    SecureBytes scalar{std::size_t(crypto_core_ristretto255_SCALARBYTES)};
    crypto_core_ristretto255_scalar_random(scalar.data());
    return withScalar(prs, ci, sid, std::move(scalar));
}

std::optional<Party> start(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid, const QByteArray &scalar)
{
    if (sodium_init() < 0 || scalar.size() != crypto_core_ristretto255_SCALARBYTES)
        return std::nullopt;
    unsigned char wide[crypto_core_ristretto255_NONREDUCEDSCALARBYTES] = {};
    std::memcpy(wide, scalar.constData(), std::size_t(scalar.size()));
    SecureBytes reduced{std::size_t(crypto_core_ristretto255_SCALARBYTES)};
    crypto_core_ristretto255_scalar_reduce(reduced.data(), wide);
    sodium_memzero(wide, sizeof wide);
    return withScalar(prs, ci, sid, std::move(reduced));
}

std::optional<SecureBytes> secret(const SecureBytes &scalar, const QByteArray &peerShare)
{
    if (scalar.size() != crypto_core_ristretto255_SCALARBYTES || peerShare.size() != shareSize
        || crypto_core_ristretto255_is_valid_point(cpaceBytes(peerShare)) != 1)
        return std::nullopt;
    SecureBytes k{std::size_t(crypto_scalarmult_ristretto255_BYTES)};
    // Fails for the identity, so K never becomes the neutral element.
    if (crypto_scalarmult_ristretto255(k.data(), scalar.data(), cpaceBytes(peerShare)) != 0)
        return std::nullopt;
    return k;
}

SecureBytes sessionKey(const QByteArray &sid, const SecureBytes &k, const QByteArray &ya, const QByteArray &ada,
                       const QByteArray &yb, const QByteArray &adb)
{
    const QByteArray head = prependLength(QByteArray(dsi) + "_ISK") + prependLength(sid);
    const QByteArray tail = prependLength(ya) + prependLength(ada) + prependLength(yb) + prependLength(adb);
    // Room for all of it first: a buffer that grew would leave a copy of K behind unwiped. K's
    // length is below 128, so its length prefix is one byte.
    QByteArray input;
    input.reserve(head.size() + 1 + qsizetype(k.size()) + tail.size());
    input.append(head);
    input.append(char(k.size()));
    input.append(reinterpret_cast<const char *>(k.data()), qsizetype(k.size()));
    input.append(tail);
    SecureBytes isk{std::size_t(crypto_hash_sha512_BYTES)};
    crypto_hash_sha512(isk.data(), cpaceBytes(input), quint64(input.size()));
    SecureBytes::wipe(input);
    return isk;
}

} // namespace Cpace
