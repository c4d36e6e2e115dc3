#pragma once

// Fixed texts that every device of a circle or a pairing must derive with; changing one
// cuts this device off from every other.
namespace CryptoLabels {

// HKDF info of a sealed key box answering a device or account link.
inline constexpr char link[] = "ondrava/link";
// HKDF info of a pair answer carrying the family secret.
inline constexpr char familyLink[] = "ondrava/family-link";
// HKDF info of the boxes of a re-key, one per circle kind.
inline constexpr char circleRekey[] = "ondrava/circle-rekey";
inline constexpr char familyRekey[] = "ondrava/family-rekey";

// Pair codes: HKDF salt, the labels of the channel and the request key, and the prefix of
// the four-digit comparison code.
inline constexpr char pairSalt[] = "ondrava/pair-salt/1";
inline constexpr char pairChannel[] = "channel";
inline constexpr char pairRequest[] = "req";
inline constexpr char pairSas[] = "ondrava/pair-sas/1";

} // namespace CryptoLabels
