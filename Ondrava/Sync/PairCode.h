#pragma once

#include "Cpace.h"
#include "SecureBytes.h"
#include "LinkPairing.h"
#include "SyncKeys.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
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
    // Who asks, for a family: the person's own name; empty when they never gave one.
    QString person = {};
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
    // Where the answer goes, and the key that seals it (in locked memory, shared by the copies).
    QByteArray answerChannel;
    std::shared_ptr<const SecureBytes> answerKey;

    // Who asks, as the request says (empty from a version that did not say).
    QString person;

    // Trimmed and cut to 40 characters; "新设备" when empty.
    QString displayName() const;
    // The asking person's name, trimmed and cut the same way; else the device's displayName.
    QString askerName() const;
    friend bool operator==(const PairAsk &, const PairAsk &) = default;
};

namespace PairCode {
struct JoinRun;
}

// The joining device's side of a sent request. Until the inviter has shown its share (see
// PairCode::complete) only the run is there; then the check and where the answer will come.
struct PairJoin
{
    QString check;
    QByteArray answerChannel;
    std::shared_ptr<const SecureBytes> answerKey;
    std::shared_ptr<PairCode::JoinRun> run;

    bool completed() const { return !check.isEmpty(); }
};

// Pairing by code. A code is eight characters a person reads on one device and types on the
// other ("XXXX-XXXX"), or the 43-character secret of a family invite's QR code. All of it is the
// password of a CPace run, so a relay that sits between the devices gets one guess of the code
// per run (one in 2^40 for a typed code) and nothing it could try offline. The code also names
// two relay channels, which the relay sees: a typed code's come from Argon2id (64 MiB, two
// passes), so finding the code from them takes up to 2^40 such derivations, within the five
// minutes before the inviter draws another code. The inviter commits to its share first (the first channel's
// "req"), the joiner answers with its share ("ans"), then the inviter shows its share (the
// second channel's "req") and the joiner its request sealed under the run's key ("ans"); the
// family key goes back sealed under that key to a link channel the joiner chose. Neither share
// can be picked once the other is known, so even a relay that had the code would show the
// owners six digits that match one time in a million; the inviter's owner compares them before
// letting the joiner in.
namespace PairCode {

class Failure : public std::runtime_error
{
public:
    // `wrongCode`: the other side's part does not fit this code (someone who knows the channel
    // but not the code: a typo names another channel); `badRequest`: it opens but is no request
    // of this version.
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
// The two relay channels a code names (16 bytes each): Argon2id for a typed code, so a call
// takes tens of milliseconds (deriveChannels runs it on a worker thread); HKDF for a QR secret.
struct Channels
{
    QByteArray first;
    QByteArray second;
};
Channels channels(const QString &code);
QCoro::Task<Channels> deriveChannels(QString code);
// The first channel and its hex form in relay paths.
QByteArray channel(const QString &code);
QString channelHex(const QString &code);
// What keys the run: all of the code.
QByteArray password(const QString &code);
// The inviter's commitment to its share.
QByteArray commitment(const QByteArray &channel, const QByteArray &share);

struct HostRun;
// The inviter's run under one code, kept while the code is shown; copies share the run.
struct Host
{
    QString code;
    std::shared_ptr<HostRun> run;
};
// None only when the cipher library cannot start.
std::optional<Host> host(const QString &code);
// Puts the inviter's commitment on the code's first channel: 2xx `sent`, 409 `expired` (the
// channel is taken: draw another code), 429 `used`, anything else `failed`. Never throws.
QCoro::Task<LinkSendResult> offer(Host host, QUrl base, QNetworkAccessManager *session);
// Each poll: the joiner's share once there is one, then this side's share shown for it, then
// the joiner's sealed request; none while the relay answers 404 at any step. Throws RelayError,
// and Failure when the request does not open under this code or is no request.
QCoro::Task<std::optional<PairAsk>> fetchAsk(Host host, QUrl base, QNetworkAccessManager *session);

// The joiner: reads the inviter's commitment, answers with its share. Never throws: `sent` with
// the run to complete, 404 as `failed` with the text that the code is not (or no longer)
// shown, 409 `expired`, 429 `used`.
struct Asked
{
    LinkSendResult result;
    std::optional<PairJoin> join;
    // The code's channel holds no inviter's commitment (yet: it may just have been drawn).
    bool notShown = false;
};
QCoro::Task<Asked> ask(JoinOffer offer, QString code, QString kind, QUrl base, QNetworkAccessManager *session);
// The joiner, after `ask`: once the inviter showed its share, checks it against the commitment,
// sends the request sealed under the run's key, and gives the join with its check and answer
// key; none while the share is not there. Throws RelayError (409: the request slot was taken),
// and Failure(wrongCode) for a share the commitment does not name or that keys no run.
QCoro::Task<std::optional<PairJoin>> complete(PairJoin join, QUrl base, QNetworkAccessManager *session);

// The inviter, once its owner let the joiner in: the admission sealed to the answer channel.
// None (nothing sent) when the request asks for another kind of circle; otherwise as `offer`.
QCoro::Task<std::optional<LinkSendResult>> answer(PairAsk request, QString acceptedKind, LinkPairing::Admission admission,
                                                  QUrl base, QNetworkAccessManager *session);
// The joiner: the admission once it has come; none while it has not or the join is not
// completed. Throws RelayError, and Failure(wrongCode) for an answer that does not open.
QCoro::Task<std::optional<LinkPairing::Admission>> fetchAnswer(PairJoin join, QUrl base,
                                                                QNetworkAccessManager *session);

// The run's pieces, for the known-answer checks: the keys and the six digits of one key.
struct RunKeys
{
    SecureBytes request;
    SecureBytes answer;
    QString check;
};
RunKeys runKeys(const SecureBytes &sessionKey);

} // namespace PairCode
