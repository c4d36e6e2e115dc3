#pragma once

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "LinkPairing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <QCoro/QCoroTask>

#include <optional>

// Whoever sees the relay's pair channels writes and reads their slots by hand: a relay that
// turned against its users, or anyone it tells the channel names. Messages are as the devices
// write them, {"v":3,<name>:<base64url>}.
namespace PairIntruder {

inline QByteArray message(const char *name, const QByteArray &bytes)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("v"), 3}, {QString::fromLatin1(name), Base64Url::encode(bytes)}})
        .toJson(QJsonDocument::Compact);
}

inline std::optional<QByteArray> field(const QByteArray &text, const char *name)
{
    const QJsonValue value = QJsonDocument::fromJson(text).object().value(QString::fromLatin1(name));
    return value.isString() ? Base64Url::decode(value.toString()) : std::nullopt;
}

inline QUrl slot(const QUrl &base, const QByteArray &channel, const char *suffix)
{
    return LinkPairing::channelAddress(
        base, QStringLiteral("v1/pair/%1/%2").arg(AssetCrypto::hexString(channel), QString::fromLatin1(suffix)));
}

// The status of a write.
inline QCoro::Task<int> put(QNetworkAccessManager *session, QUrl url, QByteArray body)
{
    const auto reply = co_await LinkPairing::exchange(session, url, body, 4096);
    co_return reply.status;
}

// The slot's body; none while it is empty.
inline QCoro::Task<std::optional<QByteArray>> get(QNetworkAccessManager *session, QUrl url)
{
    const auto reply = co_await LinkPairing::exchange(session, url, std::nullopt, 4096);
    if (reply.status != 200)
        co_return std::nullopt;
    co_return reply.body;
}

} // namespace PairIntruder
