#pragma once

#include <QByteArray>
#include <QString>

// Fixed texts that every device feeds into its key derivations and digests. Keys and codes
// made with them travel between devices and versions, so none of them may ever change.
namespace CryptoLabels {

// HKDF info of the key that seals a circle secret for a device that asked to join.
inline constexpr char link[] = "ondrava/link";
// Prefix of the digest behind the 4-digit code both devices show while pairing.
inline constexpr char pairSas[] = "ondrava/pair-sas/1";
// HKDF infos of the two keys an account password yields, and the associated data of the
// sealed account bundle.
inline constexpr char accountAuth[] = "ondrava/account-auth/1";
inline constexpr char accountWrap[] = "ondrava/account-wrap/1";
inline constexpr char accountBundle[] = "ondrava/account-bundle/1";
// Digest label of the second code an allowing device shows, made from the sent secret
// and the requester's public key.
inline constexpr char linkConfirm[] = "ondrava/link-confirm/1";

// Four decimal digits: the first 4 bytes of SHA-256(pairSas followed by the requester's raw
// public key), big-endian, modulo 10000, with leading zeros.
QString pairCode(const QByteArray &publicKey);

} // namespace CryptoLabels
