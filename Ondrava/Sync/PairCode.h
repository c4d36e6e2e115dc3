#pragma once

#include "Cpace.h"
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

// What the joining device tells the inviter about itself, sealed under the key the code gave
// both: its name and platform ("linux" here), its device id and signing key (so the inviter
// can let exactly it in), and the relay channel where it waits for the answer.
struct JoinOffer
{
    QString name;
    QString platform;
    QString device;
    QByteArray signingKey; // 32 bytes
};

// A join request as the inviting device read it under `code`.
struct PairAsk
{
    QString code;
    QString name;
    QString platform;
    QString device;
    QByteArray signingKey;
    std::optional<QString> kind;
    // Six digits both devices show; equal only when both ran the exchange with each other.
    QString check;
    // Where the answer goes, and the key that seals it.
    QByteArray answerChannel;
    QByteArray answerKey;

    // Trimmed and cut to 40 characters; "新设备" when empty.
    QString displayName() const;
    friend bool operator==(const PairAsk &, const PairAsk &) = default;
};

// The joining device's side of a sent request: where its answer will come and how it opens.
struct PairJoin
{
    QString check;
    QByteArray answerChannel;
    QByteArray answerKey;
};

// Pairing by code. A code is eight characters a person reads on one device and types on the
// other ("XXXX-XXXX"), or the 43-character secret of a family invite's QR code. Its first half
// only names a random relay channel "v1/pair/<hex>"; its second half (all of a QR secret) is
// the password of a CPace run, so a relay that sits between the devices gets one guess of it per
// code and nothing it could try offline. The inviter speaks first ("req": its share), the joiner
// answers ("ans": its share and its request sealed under the run's key), and the family key
// goes back sealed under that key to a link channel the joiner chose. Both show six digits
// drawn from the same key before the inviter's owner lets the joiner in.
namespace PairCode {

class Failure : public std::runtime_error
{
public:
    // `wrongCode`: the answer does not open under this code (a typo, or someone guessing);
    // `badRequest`: it opens but is no request of this version.
    enum class Kind { wrongCode, badRequest };
    explicit Failure(Kind kind) : std::runtime_error("pair code"), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// "0123456789ABCDEFGHJKMNPQRSTVWXYZ"
QString alphabet();
QString make();
// Upper case, blanks and "-" dropped, O → 0, I and L → 1; none unless eight characters of
// the alphabet remain.
std::optional<QString> normalize(const QString &typed);
// "XXXX-XXXX".
QString display(const QString &code);
// The relay channel the code names (16 bytes), and its hex form in relay paths.
QByteArray channel(const QString &code);
QString channelHex(const QString &code);
// What keys the run: the second half of a typed code, all of a QR secret.
QByteArray password(const QString &code);

// The inviter's run under one code, kept while the code is shown.
struct Host
{
    QString code;
    std::shared_ptr<Cpace::Party> party;
};
// None only when the cipher library cannot start.
std::optional<Host> host(const QString &code);
// Puts the inviter's share on the code's channel: 2xx `sent`, 409 `expired` (the channel is
// taken: draw another code), 429 `used`, anything else `failed`. Never throws.
QCoro::Task<LinkSendResult> offer(Host host, QUrl base, QNetworkAccessManager *session);
// The joiner's answer once there is one; none while the relay answers 404. Throws RelayError,
// and Failure when the answer does not open under this code or is no request.
QCoro::Task<std::optional<PairAsk>> fetchAsk(Host host, QUrl base, QNetworkAccessManager *session);

// The joiner: reads the inviter's share, answers with its own and its sealed request. Never
// throws: `sent` with where the answer will come, 404 as `failed` with the text that the code
// is not (or no longer) shown, 409 `expired`, 429 `used`.
struct Asked
{
    LinkSendResult result;
    std::optional<PairJoin> join;
    // The code's channel holds no inviter's share (yet: it may just have been drawn).
    bool notShown = false;
};
QCoro::Task<Asked> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session);

// The inviter, once its owner let the joiner in: the admission sealed to the answer channel.
// None (nothing sent) when the request asks for another kind of circle; otherwise as `offer`.
QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, LinkPairing::Admission admission,
                                                  QUrl base, QNetworkAccessManager *session);
// The joiner: the admission once it has come; none while it has not. Throws RelayError, and
// Failure(wrongCode) for an answer that does not open.
QCoro::Task<std::optional<LinkPairing::Admission>> fetchAnswer(PairJoin join, QUrl base,
                                                                QNetworkAccessManager *session);

// The run's pieces, for the known-answer checks: the keys and the six digits of one key.
struct RunKeys
{
    QByteArray request;
    QByteArray answer;
    QString check;
};
RunKeys runKeys(const QByteArray &sessionKey);

} // namespace PairCode
