/*
 * Packs a value and what is needed to open it again into one buffer, encrypted with AES-256-GCM.
 * The two-argument seal draws a nonce through randomBytes and passes it to the three-argument one,
 * which lays the parts out in order; open cuts them apart at the same offsets. A wrong size or a
 * refusal by OpenSSL comes back as nullopt, while a failed random source throws. The calls share
 * no state: each makes its own cipher context.
 */
#include "SealedBox.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <cerrno>
#include <sys/random.h>

namespace {

// SealedKeyBox strips this byte and puts back its own constant of the same value before calling
// open, so the two have to change together.
constexpr char version = 1;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

} // namespace

namespace SealedBox {

void fillRandom(void *data, std::size_t size)
{
    // Straight from the kernel's generator, which OpenSSL's own seeds from: a first launch that
    // only names its device does not set up OpenSSL's generator (megabytes that stay resident).
    auto *out = static_cast<char *>(data);
    std::size_t filled = 0;
    // getrandom may deliver less than asked. If a request for 600 bytes brings 256, the next round
    // asks for 344 at offset 256. A signal before any byte arrived just repeats the call.
    while (filled < size) {
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            // Without randomness no key or nonce is safe; there is nothing sensible to go on with.
            throw std::runtime_error("the system's random source failed");
        filled += std::size_t(got);
    }
}

QByteArray randomBytes(int count)
{
    // A negative count gives an empty array instead of a huge size after the cast below.
    QByteArray out(std::max(count, 0), Qt::Uninitialized);
    fillRandom(out.data(), std::size_t(out.size()));
    return out;
}

std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain)
{
    return seal(key, plain, randomBytes(nonceSize));
}

std::optional<QByteArray> seal(const QByteArray &key, const QByteArray &plain, const QByteArray &nonce)
{
    if (key.size() != keySize || nonce.size() != nonceSize)
        return std::nullopt;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray out;
    out.reserve(1 + nonceSize + plain.size() + tagSize);
    out.append(version);
    out.append(nonce);
    // GCM ciphertext is as long as the plaintext; the 16 spare bytes are slack for a block and are
    // cut off by the resize below.
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()), &len, bytes(plain),
                          int(plain.size()))
        != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(cipher.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    cipher.resize(total);
    QByteArray tag(tagSize, Qt::Uninitialized);
    // The tag exists only once EncryptFinal has run, so this can't move up.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    out.append(cipher);
    out.append(tag);
    return out;
}

std::optional<QByteArray> open(const QByteArray &key, const QByteArray &box)
{
    // The smallest box, an empty value, has 1 + 12 + 16 = 29 bytes. The size test comes before
    // at(0), which needs a byte to read.
    if (key.size() != keySize || box.size() < 1 + nonceSize + tagSize || box.at(0) != version)
        return std::nullopt;
    const QByteArray nonce = box.mid(1, nonceSize);
    // A 61-byte box holds 61 - 1 - 12 - 16 = 32 bytes of ciphertext, starting at offset 13.
    const QByteArray cipher = box.mid(1 + nonceSize, box.size() - 1 - nonceSize - tagSize);
    QByteArray tag = box.right(tagSize);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    int len = 0;
    int total = 0;
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1)
        return std::nullopt;
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len, bytes(cipher),
                          int(cipher.size()))
        != 1)
        return std::nullopt;
    total = len;
    // DecryptFinal compares against this tag, so it must be set first.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    // Until this succeeds the decrypted bytes are unauthenticated, which is why no earlier path
    // returns them. Another key and an altered box fail alike here.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.resize(total);
    return plain;
}

} // namespace SealedBox
