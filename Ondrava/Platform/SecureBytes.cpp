/*
 * Owns one libsodium allocation per object and hands it on by move, so that release frees it
 * exactly once. Copies are made only on request, through clone, copyOf or toByteArray.
 */
#include "SecureBytes.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

void ensureSodium()
{
    // Runs once, as libsodium must be set up before its allocator is used; a failure is remembered
    // and throws on every later call. sodium_init returns 1 when already initialised, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::bad_alloc();
}

} // namespace

SecureBytes::SecureBytes(std::size_t size)
{
    // Size zero allocates nothing: m_data stays null, which the copies and the comparison below
    // guard against.
    if (size == 0)
        return;
    ensureSodium();
    m_data = static_cast<unsigned char *>(sodium_malloc(size));
    if (!m_data)
        throw std::bad_alloc();
    m_size = size;
    // sodium_malloc fills new memory with a non-zero pattern, so zeros have to be written.
    sodium_memzero(m_data, size);
}

SecureBytes SecureBytes::copyOf(const QByteArray &bytes)
{
    SecureBytes out(std::size_t(bytes.size()));
    if (!bytes.isEmpty())
        std::memcpy(out.m_data, bytes.constData(), std::size_t(bytes.size()));
    return out;
}

SecureBytes::~SecureBytes()
{
    release();
}

SecureBytes::SecureBytes(SecureBytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

SecureBytes &SecureBytes::operator=(SecureBytes &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

SecureBytes SecureBytes::clone() const
{
    SecureBytes out(m_size);
    if (m_size)
        std::memcpy(out.m_data, m_data, m_size);
    return out;
}

QByteArray SecureBytes::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_data), qsizetype(m_size));
}

bool SecureBytes::operator==(const SecureBytes &other) const
{
    // sodium_memcmp takes the same time wherever the bytes differ; only a difference in length
    // returns early.
    return m_size == other.m_size && (m_size == 0 || sodium_memcmp(m_data, other.m_data, m_size) == 0);
}

void SecureBytes::wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty()) {
        // data() detaches, so a shared buffer is copied first; the caller owns the only copy.
        sodium_memzero(bytes.data(), std::size_t(bytes.size()));
    }
    bytes.clear();
}

void SecureBytes::release()
{
    if (m_data)
        sodium_free(m_data); // wipes before freeing
    m_data = nullptr;
    m_size = 0;
}
