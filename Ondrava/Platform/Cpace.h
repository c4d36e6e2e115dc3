#pragma once

#include "SecureBytes.h"

#include <QByteArray>

#include <optional>

// CPace (draft-irtf-cfrg-cpace), suite ristretto255 with SHA-512, in the initiator-responder
// order, composed from libsodium's ristretto255 functions. Two devices that share a short code
// (the PRS) agree a strong key over a channel an attacker controls; an attacker that sits in
// the middle gets one guess of the code per run, and learns nothing it could test offline.
namespace Cpace {

inline constexpr int shareSize = 32;
inline constexpr int sessionKeySize = 64;

// lv_cat(DSI, PRS, zero padding, CI, sid), the padding filling SHA-512's first block.
QByteArray generatorString(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid);
// The encoded generator for these inputs.
QByteArray generator(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid);

// One side of a run: its secret scalar and the share it sends.
struct Party
{
    SecureBytes scalar;
    QByteArray share;
};
// A fresh scalar; none only when libsodium cannot start.
std::optional<Party> start(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid);
// The same with a given little-endian scalar (known-answer checks), reduced modulo the order.
std::optional<Party> start(const QByteArray &prs, const QByteArray &ci, const QByteArray &sid,
                           const QByteArray &scalar);

// The shared point K, in locked memory; none when the peer's share is no encoding of a group
// element or the product is the identity. Either way the run must stop.
std::optional<SecureBytes> secret(const SecureBytes &scalar, const QByteArray &peerShare);
// ISK = SHA-512(lv_cat(DSI || "_ISK", sid, K) || lv_cat(Ya, ADa) || lv_cat(Yb, ADb)), A being the
// side that spoke first; in locked memory, and every passing copy of K wiped.
SecureBytes sessionKey(const QByteArray &sid, const SecureBytes &k, const QByteArray &ya, const QByteArray &ada,
                       const QByteArray &yb, const QByteArray &adb);

} // namespace Cpace
