#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SyncState;

// One device a circle's devices take writes from: its Ed25519 signing key, pinned when the
// device was admitted, and its X25519 key once the device has signed it itself.
struct TrustedDevice
{
    QString device;
    QByteArray signingKey;   // 32 bytes
    QString publicKey;       // the X25519 key as text; empty until known
    QByteArray keySignature; // the device's own signature over it (deviceKeyStatement)
    bool removed = false;
    bool wipe = false;       // its removal asked it to erase itself
    QString removedBy;
    QString addedBy;         // who admitted it; empty for this device and the one that let it in
    QString changedAt;       // the stamp of its last removal or readmission; empty for neither
    // The family member the device belongs to (family circle only): empty until bound, then
    // never changed.
    QString member;

    friend bool operator==(const TrustedDevice &, const TrustedDevice &) = default;
};

// The devices of one circle this device believes, kept in the circle's state database beside
// the bookkeeping and, unlike it, across changes of the circle key: a new key changes who can
// read the circle, not who wrote into it. Each entry got here from an entry already listed
// (or from the pairing that let this device in); a signing key never changes once pinned, and
// a removal goes back only when another listed device lets the device in again later.
class DeviceTrust
{
public:
    explicit DeviceTrust(SyncState &state) : m_state(state) {}

    // A list has been started: this device has been in a circle since devices signed.
    bool established();
    QList<TrustedDevice> all();
    std::optional<TrustedDevice> find(const QString &device);
    // Listed and not removed.
    bool isActive(const QString &device);

    // Starts over with these devices (a new circle, or the one a pairing let this device into).
    bool start(const QList<TrustedDevice> &devices);
    void forget();
    // A device not listed yet is added; a listed one only takes a public key it lacked.
    // Nothing else of a listed device changes. True when the list changed.
    bool admit(const TrustedDevice &device);
    bool setPublicKey(const QString &device, const QString &publicKey, const QByteArray &keySignature);
    // Only a stamp later than the device's last change counts; none always does.
    bool markRemoved(const QString &device, const QString &by, bool wipe, const QString &stamp = {});
    // Let in again after a removal: its member is to be bound anew.
    bool readmit(const QString &device, const QByteArray &signingKey, const QString &stamp);
    // Binds a listed device that has no member yet to `member`; true when the list changed.
    bool bind(const QString &device, const QString &member);
    // The listed devices bound to `member`.
    QStringList boundTo(const QString &member);
    // The list was begun knowing members (every family list since devices were bound to them);
    // an earlier one takes its members once from the device records.
    bool membersBound();
    void setMembersBound();

    static QByteArray encode(const QList<TrustedDevice> &devices);
    static std::optional<QList<TrustedDevice>> decode(const QByteArray &bytes);

private:
    // Read anew each time: a rolled-back transaction of the state takes its writes with it.
    std::optional<QList<TrustedDevice>> load();
    bool save(const QList<TrustedDevice> &devices);

    SyncState &m_state;
};
