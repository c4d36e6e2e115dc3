#pragma once

#include "SyncOp.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class SecretStore;

// A circle is one 32-byte secret. Its relay name, bearer token and sealing key follow from
// it by fixed labels, so every device of the circle derives the same values.
struct SyncKeys
{
    QByteArray secret;
    QString circleId;  // 32 lower-case hex digits
    QByteArray encKey; // 32 bytes, the AES-256-GCM key of every envelope
    QString authToken; // 43 characters of base64url
    QByteArray blobKey; // 32 bytes, what names a picture on the relay (see RelayClient::blobName)

    // None unless the secret is exactly 32 bytes.
    static std::optional<SyncKeys> fromSecret(const QByteArray &secret);

    friend bool operator==(const SyncKeys &a, const SyncKeys &b) { return a.secret == b.secret; }
};

// HKDF-SHA256 with an empty salt and the label as info.
QByteArray hkdfSHA256(const QByteArray &ikm, const QString &label, int length);
// The system's cryptographic random source; stops the process when it fails, since no
// secret or nonce may come from an unfilled buffer.
QByteArray randomBytes(int count);
// Hex text to bytes, either letter case; none for an odd length or any non-hex pair.
std::optional<QByteArray> dataFromHex(const QString &text);
QString sha256Hex(const QByteArray &data);
// RFC 4648 section 5 without padding; reading accepts no padding and no other alphabet.
QString base64Url(const QByteArray &data);
std::optional<QByteArray> fromBase64Url(const QString &text);

// Where an engine keeps its circle secret between launches. A refusing keyring is
// `unavailable`, never `missing`: nothing may enable, join or regenerate over a secret that
// is only locked away.
class SyncSecretStore
{
public:
    enum class Status { found, missing, unavailable };
    struct Loaded
    {
        Status status = Status::unavailable;
        QByteArray secret; // 32 bytes when found
    };

    virtual ~SyncSecretStore() = default;
    virtual Loaded load() = 0;
    // Replaces the stored secret; none deletes it. False when the store refused.
    virtual bool save(const std::optional<QByteArray> &secret) = 0;
    // True when a call may wait on the desktop: then it is made off the GUI thread.
    virtual bool blocks() const { return false; }
};

// A keyring item of service "ai.ondrava.sync" (".debug" in debug builds) holding the secret
// as base64url text. An item of another length reads as missing and is left as it is.
class KeyringSyncSecret : public SyncSecretStore
{
public:
    KeyringSyncSecret(std::shared_ptr<SecretStore> keyring, QString account);
    Loaded load() override;
    bool save(const std::optional<QByteArray> &secret) override;
    bool blocks() const override;
    QString account() const { return m_account; }
    static QString service();

private:
    std::shared_ptr<SecretStore> m_keyring;
    QString m_account;
};

class MemorySyncSecret : public SyncSecretStore
{
public:
    Loaded load() override;
    bool save(const std::optional<QByteArray> &secret) override;

private:
    std::optional<QByteArray> m_secret;
};

// Why an envelope or a compressed batch could not be opened.
class SyncCryptoFailure : public std::runtime_error
{
public:
    enum class Kind { badEnvelope, unsupportedVersion, decompress, authentication, seal };
    explicit SyncCryptoFailure(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

inline constexpr int kEnvelopeOverhead = 29;
// The most bytes a batch may inflate to: a batch holds at most a few hundred ops.
inline constexpr qsizetype kMaxInflatedBatch = 64 * 1024 * 1024;

// 0x01, a 12-byte nonce, the AES-256-GCM ciphertext and its 16-byte tag, no associated
// data. The nonce is fresh unless given (then exactly 12 bytes). Throws SyncCryptoFailure.
QByteArray sealEnvelope(const QByteArray &plain, const QByteArray &key, const std::optional<QByteArray> &nonce = {});
// Throws SyncCryptoFailure: badEnvelope (shorter than 29 bytes), unsupportedVersion,
// authentication (wrong key or changed bytes).
QByteArray openEnvelope(const QByteArray &envelope, const QByteArray &key);

// Raw DEFLATE (no header, no trailer); the empty input is the empty final block 03 00.
QByteArray compressBatch(const QByteArray &bytes);
// Throws SyncCryptoFailure(decompress) for anything but one complete raw stream, and for a
// stream that would inflate past `maxOutput`.
QByteArray decompressBatch(const QByteArray &bytes, qsizetype maxOutput = kMaxInflatedBatch);
