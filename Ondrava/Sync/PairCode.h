#pragma once

#include "LinkPairing.h"
#include "SyncKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// The asking device's side of a pairing by code: its one-time key and channel, the code it
// shows, and its platform word ("linux" here).
struct JoinOffer
{
    LinkOffer link;
    QString code;
    QString platform;
};

// A join request as the answering device read it under `code`.
struct PairAsk
{
    QString code;
    QString name;
    QString platform;
    QByteArray epk; // 32 bytes
    std::optional<QString> kind;

    // Trimmed and cut to 40 characters; "新设备" when empty.
    QString displayName() const;
    friend bool operator==(const PairAsk &, const PairAsk &) = default;
};

// Pair codes: eight characters a person reads on one device and types on the other. Both
// derive from the code the relay channel "v1/pair/<hex>/req|ans" and the key that seals the
// join request; the answer is a sealed key box for the request's one-time key.
namespace PairCode {

class Failure : public std::runtime_error
{
public:
    Failure() : std::runtime_error("bad join request") {}
};

// "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
QString alphabet();
QString make();
// Upper case, blanks and "-" dropped, O → 0, I and L → 1; none unless eight characters of
// the alphabet remain.
std::optional<QString> normalize(const QString &typed);
// "XXXX-XXXX".
QString display(const QString &code);
// HKDF-SHA256: the code's UTF-8 bytes, the pair salt, the label as info.
QByteArray derive(const QString &code, const QByteArray &label, int length);
QByteArray channel(const QString &code);
QString channelHex(const QString &code);
// Four digits both devices show for the asking device's public key.
QString sas(const QByteArray &publicKey);

// The join request text; "k" only for a kind that is not empty.
QByteArray requestText(const JoinOffer &offer, const QString &kind);
// Throws Failure for anything but an object of version 1 with a 32-byte key.
PairAsk readRequest(const QString &code, const QByteArray &text);

// Sending never throws: 2xx `sent`, 409 `expired`, 429 `used`, anything else `failed`.
QCoro::Task<LinkSendResult> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session);
// The slot's body; none while the relay answers 404. Throws RelayError.
QCoro::Task<std::optional<QByteArray>> fetch(QString channelHex, QString suffix, QUrl base,
                                             QNetworkAccessManager *session);
// Throws SyncCryptoFailure when the request does not open, Failure when it is malformed.
PairAsk openOffer(const QString &code, const QByteArray &sealed);
// None (nothing sent) when the request asks for another kind of circle.
QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, QByteArray label,
                                                  QByteArray secret, QUrl base, QNetworkAccessManager *session);
// The keys of the first code whose channel holds an answer; none while none does. Throws
// RelayError and SealedKeyBox::Failure.
QCoro::Task<std::optional<SyncKeys>> fetchAnswer(QStringList codes, QByteArray privateKey, QByteArray label, QUrl base,
                                                 QNetworkAccessManager *session);

} // namespace PairCode
