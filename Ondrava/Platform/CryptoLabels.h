#pragma once

// Fixed texts that every device of a circle or a pairing feeds into its key derivations and
// digests. Keys and codes made with them travel between devices and versions: changing one
// cuts this device off from every other.
namespace CryptoLabels {

// HKDF info of a sealed key box answering a device link of version 1, and of the answer that
// admits a device by a link of version 2.
inline constexpr char link[] = "ondrava/link";
inline constexpr char linkAnswer[] = "ondrava/link-answer/2";
// HKDF info of a pair answer carrying the family secret.
inline constexpr char familyLink[] = "ondrava/family-link";
// HKDF info of the boxes of a re-key, one per circle kind.
inline constexpr char circleRekey[] = "ondrava/circle-rekey";
inline constexpr char familyRekey[] = "ondrava/family-rekey";

// Pair codes: the HKDF salt; the labels of the channels a code names (the Argon2id salt of a
// typed code's, whose first 16 bytes are taken, and the HKDF info of a QR secret's), of the two
// keys and the six check digits drawn from a run's session key; the CPace channel identity of a
// run; and what the inviter's commitment to its share hashes first.
inline constexpr char pairSalt[] = "ondrava/pair-salt/1";
inline constexpr char pairChannelSalt[] = "ondrava/pair-channels/3";
inline constexpr char pairChannel[] = "channel/3";
inline constexpr char pairRequest[] = "req";
inline constexpr char pairAnswer[] = "ans";
inline constexpr char pairCheck[] = "check";
inline constexpr char pairRun[] = "ondrava/family-pair/3";
inline constexpr char pairCommit[] = "ondrava/pair-commit/3";

// HKDF infos of the keys an account password yields (the service's credential, the wrap key of
// bundles of version 1, the X25519 key bundles of version 2 are sealed to, the Ed25519 key that
// lets a device in by the account), the associated data of either version of the bundle, and
// what the device that put a bundle of version 2 there signs.
inline constexpr char accountAuth[] = "ondrava/account-auth/1";
inline constexpr char accountWrap[] = "ondrava/account-wrap/1";
inline constexpr char accountSeal[] = "ondrava/account-seal/2";
inline constexpr char accountSign[] = "ondrava/account-sign/2";
inline constexpr char accountBundle[] = "ondrava/account-bundle/1";
inline constexpr char accountBundleSeal[] = "ondrava/account-bundle/2";
inline constexpr char accountBundlePublisher[] = "ondrava/account-bundle-publisher/2";
// An account device link: the label of the new device's commitment to its hello, of the six
// check digits, and of the key that seals the admission.
inline constexpr char linkCommit[] = "ondrava/link-commit/2";
inline constexpr char linkCheck[] = "ondrava/link-check/2";
inline constexpr char linkSeal[] = "ondrava/link-seal/2";

// What a device signs over its own X25519 key; the associated data and signature label of a
// sealed batch of version 2; and what the password's signing key says of a device it lets in.
inline constexpr char deviceKey[] = "ondrava/device-key/1";
inline constexpr char batchSeal[] = "ondrava/batch/2";
inline constexpr char batchSignature[] = "ondrava/batch-sig/2";
inline constexpr char accountAdmit[] = "ondrava/account-admit/2";

} // namespace CryptoLabels
