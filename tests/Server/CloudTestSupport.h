#pragma once

#include "CloudServer.h"
#include "MailedCode.h"
#include "RelayServer.h"
#include "RelayWithCloud.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

using json = nlohmann::json;

// One answer of the service: status, raw body and the body read as JSON (null when it is not).
struct Answer
{
    int status = 0;
    QByteArray body;
    json data;
    std::string error() const { return data.is_object() && data.contains("error") ? data["error"].get<std::string>() : ""; }
};

// The relay with its cloud service on 127.0.0.1, over a private SQLite file or the
// PostgreSQL database that ONDRAVA_RELAY_TEST_DATABASE names, with a clock the test moves.
class CloudServerFixture : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        // The tests' own requests are bounded: a stalled exchange fails its test instead of
        // holding the run.
        session.setTransferTimeout(30000);
        const QString shared = qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE");
        relayOptions.database = shared.isEmpty() ? dir.filePath(QStringLiteral("relay.sqlite")) : shared;
        relayOptions.port = 0;
        cloudOptions.database = relayOptions.database;
        cloudOptions.mail.folder = dir.filePath(QStringLiteral("mail"));
        cloudOptions.clock = [this] { return clock; };
        configure();
        ASSERT_TRUE(startRelayWithCloud(relayOptions, cloudOptions, relay, cloud));
    }

    // Changes to the options before the servers start.
    virtual void configure() {}

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(relay->port()); }

    Answer call(const QByteArray &method, const QString &path, const std::optional<json> &body = std::nullopt,
                const QString &token = QString(), const QByteArray &rawBody = QByteArray(),
                const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl(base() + path));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QByteArray data = rawBody;
        if (body) {
            data = QByteArray::fromStdString(body->dump());
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        }
        if (!token.isNull())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        QNetworkReply *reply = data.isEmpty() && !body ? session.sendCustomRequest(request, method)
                                                       : session.sendCustomRequest(request, method, data);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.body = reply->readAll();
        answer.data = json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
        if (answer.data.is_discarded())
            answer.data = nullptr;
        lastReply.reset(reply);
        return answer;
    }

    // A fresh address, so tests sharing one PostgreSQL database never meet.
    static QString freshEmail(const QString &local = QStringLiteral("user"))
    {
        return local + u'.' + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org");
    }

    // base64url of `count` bytes of `fill`.
    static std::string key(int count, char fill)
    {
        return QByteArray(count, fill).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
    }

    // The code of the newest mail to `email` in the mail folder; empty when there is none.
    QString mailedCode(const QString &email) const { return ::mailedCode(cloudOptions.mail.folder, email); }

    int mailCount() const
    {
        return int(QDir(cloudOptions.mail.folder).entryList({QStringLiteral("*.eml")}, QDir::Files).size());
    }

    // Sends a code and reads it from the mail folder.
    QString codeFor(const QString &email, const char *purpose)
    {
        const Answer sent = call("POST", QStringLiteral("/v1/account/code"), json{{"email", email.toStdString()}, {"purpose", purpose}});
        EXPECT_EQ(sent.status, 200) << sent.body.toStdString();
        return mailedCode(email);
    }

    json registration(const QString &email, const QString &code, char keyFill = 'k', const char *device = "device-a")
    {
        return json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"salt", key(16, 's')},
                    {"ops", 3}, {"mem", 67108864}, {"authKey", key(32, keyFill)}, {"device", device}};
    }

    // Registers a password account; returns its session token.
    QString registerAccount(const QString &email, char keyFill = 'k', const char *device = "device-a")
    {
        const QString code = codeFor(email, "register");
        clock += CloudServer::codeGapMs;
        const Answer made = call("POST", QStringLiteral("/v1/account/register"), registration(email, code, keyFill, device));
        EXPECT_EQ(made.status, 200) << made.body.toStdString();
        return made.data.is_object() && made.data.contains("token") ? QString::fromStdString(made.data["token"].get<std::string>())
                                                                    : QString();
    }

    QString signIn(const QString &email, char keyFill = 'k', const char *device = "device-a")
    {
        const Answer in = call("POST", QStringLiteral("/v1/account/login"),
                               json{{"email", email.toStdString()}, {"authKey", key(32, keyFill)}, {"device", device}});
        EXPECT_EQ(in.status, 200) << in.body.toStdString();
        return in.status == 200 ? QString::fromStdString(in.data["token"].get<std::string>()) : QString();
    }

    // Tests sharing one PostgreSQL database each start at an hour of their own, so the
    // per-client limits of one never count another's requests.
    qint64 clock = 1'800'000'000'000 + qint64(QRandomGenerator::global()->bounded(1'000'000)) * 4 * 60 * 60 * 1000;
    QTemporaryDir dir;
    RelayServer::Options relayOptions;
    CloudServer::Options cloudOptions;
    // The listener goes first, so no request reaches a cloud service that is gone.
    std::unique_ptr<CloudServer> cloud;
    std::unique_ptr<RelayServer> relay;
    QNetworkAccessManager session;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> lastReply{nullptr, [](QNetworkReply *r) { r->deleteLater(); }};
};
