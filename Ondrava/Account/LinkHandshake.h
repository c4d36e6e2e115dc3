#pragma once

#include "LinkPairing.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One side of an account device link: its one-time X25519 key for this link, and the device
// id and signing key the other side lets in (or is let in by).
struct LinkHello
{
    QByteArray publicKey; // 32 bytes
    QString device;
    QByteArray signingKey; // 32 bytes
    friend bool operator==(const LinkHello &, const LinkHello &) = default;
};

// An account device link, made safe against the cloud service itself by commit-then-reveal:
// the new device first files only a commitment to its hello (the service's "epk" field); a
// device of the account answers with its own hello; only then does the new device reveal
// its hello (on the relay's pair channel named by the link). Six digits drawn from all three
// are shown on both devices; a service in the middle had to fix both hellos before it could
// see the other, so it matches them with one chance in a million. The circle's secret goes
// only after the allowing device's owner compared the digits, sealed to the new device's key.
namespace LinkHandshake {

QByteArray encode(const LinkHello &hello);
std::optional<LinkHello> decode(const QByteArray &text);
// SHA-256 of the label and the hello's text: 32 bytes.
QByteArray commitment(const QByteArray &helloText);
// Six digits both devices show.
QString check(const QString &linkId, const QByteArray &commitment, const QByteArray &allowerHello,
              const QByteArray &requesterHello);
// The admission sealed to the requester under both hellos' keys, bound to the link and its
// transcript; none when the keys agree on nothing.
std::optional<QByteArray> seal(const LinkPairing::Admission &admission, const QByteArray &ownPrivateKey,
                               const QByteArray &peerPublicKey, const QString &linkId, const QByteArray &transcript);
std::optional<LinkPairing::Admission> open(const QByteArray &box, const QByteArray &ownPrivateKey,
                                           const QByteArray &peerPublicKey, const QString &linkId,
                                           const QByteArray &transcript);
// What both sides bind: the link, the commitment and both hellos.
QByteArray transcript(const QString &linkId, const QByteArray &commitment, const QByteArray &allowerHello,
                      const QByteArray &requesterHello);

} // namespace LinkHandshake
