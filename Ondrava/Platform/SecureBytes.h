#pragma once

#include <QByteArray>

#include <cstddef>

// Key material in locked memory (libsodium's guarded allocation): never swapped out, wiped
// when freed. Move-only, so a key has exactly one owner that wipes it.
class SecureBytes
{
public:
    SecureBytes() = default;
    explicit SecureBytes(std::size_t size);
    // Copies `bytes`; the caller wipes its own copy (wipe()).
    static SecureBytes copyOf(const QByteArray &bytes);
    ~SecureBytes();

    SecureBytes(SecureBytes &&other) noexcept;
    SecureBytes &operator=(SecureBytes &&other) noexcept;
    SecureBytes(const SecureBytes &) = delete;
    SecureBytes &operator=(const SecureBytes &) = delete;

    unsigned char *data() { return m_data; }
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    SecureBytes clone() const;
    // A plain copy, for tests and for writing a key into another sealed form.
    QByteArray toByteArray() const;
    bool operator==(const SecureBytes &other) const;

    // Overwrites the bytes of an ordinary buffer (a password or a key's passing copy).
    static void wipe(QByteArray &bytes);

    // Wipes an ordinary buffer when the scope ends, however it ends.
    class WipedOnExit
    {
    public:
        explicit WipedOnExit(QByteArray &bytes) : m_bytes(bytes) {}
        ~WipedOnExit() { wipe(m_bytes); }
        WipedOnExit(const WipedOnExit &) = delete;
        WipedOnExit &operator=(const WipedOnExit &) = delete;

    private:
        QByteArray &m_bytes;
    };

private:
    void release();
    unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};
