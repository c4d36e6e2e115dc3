#pragma once

#include <QByteArray>
#include <QString>

// Fixed texts that every device of a circle or a pairing feeds into its key derivations and
// digests. Keys and codes made with them travel between devices and versions: changing one
// cuts this device off from every other.
namespace CryptoLabels {

// HKDF info of a sealed key box answering a device or account link.
inline constexpr char link[] = "ondrava/link";
// HKDF info of a pair answer carrying the family secret.
inline constexpr char familyLink[] = "ondrava/family-link";
// HKDF info of the boxes of a re-key, one per circle kind.
inline constexpr char circleRekey[] = "ondrava/circle-rekey";
inline constexpr char familyRekey[] = "ondrava/family-rekey";

// Pair codes: the HKDF salt; the labels of the channel a code names, of the two keys and the
// six check digits drawn from a run's session key; the CPace channel identity of a run; and the
// prefix of the digest behind the four-digit comparison code of an account link.
inline constexpr char pairSalt[] = "ondrava/pair-salt/1";
inline constexpr char pairChannel[] = "channel/2";
inline constexpr char pairRequest[] = "req";
inline constexpr char pairAnswer[] = "ans";
inline constexpr char pairCheck[] = "check";
inline constexpr char pairRun[] = "ondrava/family-pair/2";
inline constexpr char pairSas[] = "ondrava/pair-sas/1";

// HKDF infos of the two keys an account password yields, and the associated data of the
// sealed account bundle.
inline constexpr char accountAuth[] = "ondrava/account-auth/1";
inline constexpr char accountWrap[] = "ondrava/account-wrap/1";
inline constexpr char accountBundle[] = "ondrava/account-bundle/1";
// Digest label of the second code an allowing device shows, made from the sent secret
// and the requester's public key.
inline constexpr char linkConfirm[] = "ondrava/link-confirm/1";

// What a device signs over its own X25519 key.
inline constexpr char deviceKey[] = "ondrava/device-key/1";

// Four decimal digits: the first 4 bytes of SHA-256(pairSas followed by the requester's raw
// public key), big-endian, modulo 10000, with leading zeros.
QString pairCode(const QByteArray &publicKey);

} // namespace CryptoLabels
