#pragma once

#include <QByteArray>

#include <cstddef>
#include <optional>

// AES-256-GCM over OpenSSL: one byte of version, a random 12-byte nonce, the ciphertext and
// the 16-byte tag. The one home of sealing values at rest.
namespace SealedBox {

constexpr int keySize = 32;

// Bytes from the system's cryptographic random source.
QByteArray randomBytes(int count);
// The same into memory the caller owns (a key in locked memory); throws std::runtime_error
// when the source fails.
void fillRandom(void *data, std::size_t size);

// None only when the key has the wrong size or OpenSSL fails.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain);
// The same with a given nonce of exactly 12 bytes (known-answer checks); never reuse one.
std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain, const QByteArray &nonce);
// None when the box is damaged, of another version or sealed under another key.
std::optional<QByteArray> open(const QByteArray &key, const QByteArray &box);

} // namespace SealedBox
