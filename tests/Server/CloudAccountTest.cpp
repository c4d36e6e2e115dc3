/*
 * Drives the account endpoints over HTTP against the fixture's service and checks the status, the
 * error name and what is left behind, such as mail sent and rows stored. The usual path is a fresh
 * address, a mailed code, then a request that spends the code. Time is the fixture's clock, which
 * the tests move by hand, so spacing and expiry are checked without waiting; a second code for the
 * same address needs the clock moved by codeGapMs first. The last test runs services of its own
 * over the same database to try mail commands.
 */
#include "CloudTestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

class CloudAccountTest : public CloudServerFixture
{
};

} // namespace

TEST_F(CloudAccountTest, RegisterSignInAndReadTheAccount)
{
    const QString email = freshEmail();
    // Typed with spaces, a line end and capitals, yet the code is mailed to the plain address and
    // the account is reported under it.
    const QString typed = QStringLiteral("  ") + email.toUpper() + QStringLiteral("\n");
    Answer found = call("POST", "/v1/account/lookup", json{{"email", typed.toStdString()}});
    ASSERT_EQ(found.status, 200);
    EXPECT_EQ(found.data, (json{{"exists", false}, {"password", false}}));

    const Answer sent = call("POST", "/v1/account/code", json{{"email", typed.toStdString()}, {"purpose", "register"}});
    ASSERT_EQ(sent.status, 200) << sent.body.toStdString();
    EXPECT_EQ(sent.data, json::object());
    const QString code = mailedCode(email);
    ASSERT_EQ(code.size(), 6);

    const Answer made = call("POST", "/v1/account/register", registration(typed, code));
    ASSERT_EQ(made.status, 200) << made.body.toStdString();
    EXPECT_EQ(made.data["created"], true);
    // A braced list of pairs that begin with a string becomes a JSON object, while {"password"}
    // has a single item and becomes an array, so methods is ["password"].
    EXPECT_EQ(made.data["account"], (json{{"email", email.toStdString()}, {"bundleRev", 0}, {"methods", {"password"}}}));
    const QString token = QString::fromStdString(made.data["token"].get<std::string>());
    EXPECT_GE(token.size(), 43);

    found = call("POST", "/v1/account/lookup", json{{"email", email.toStdString()}});
    EXPECT_EQ(found.data, (json{{"exists", true}, {"password", true}}));
    const Answer kdf = call("POST", "/v1/account/prelogin", json{{"email", email.toStdString()}});
    EXPECT_EQ(kdf.data, (json{{"salt", key(16, 's')}, {"ops", 3}, {"mem", 67108864}}));

    const Answer wrong = call("POST", "/v1/account/login",
                              json{{"email", email.toStdString()}, {"authKey", key(32, 'x')}, {"device", nullptr}});
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.error(), "bad_credentials");
    const Answer right = call("POST", "/v1/account/login",
                              json{{"email", email.toStdString()}, {"authKey", key(32, 'k')}, {"device", nullptr}});
    ASSERT_EQ(right.status, 200);
    EXPECT_FALSE(right.data["created"].get<bool>());
    // Each sign-in gets a token of its own. The one from registration is used below, after this
    // login, so a new session must not end an older one.
    EXPECT_NE(right.data["token"], made.data["token"]);

    const Answer account = call("GET", "/v1/account", std::nullopt, token);
    ASSERT_EQ(account.status, 200);
    EXPECT_EQ(account.data["email"], email.toStdString());
    EXPECT_EQ(call("GET", "/v1/account", std::nullopt, QStringLiteral("not-a-session")).status, 401);
    EXPECT_EQ(call("GET", "/v1/account").status, 401);

    // Nothing secret is kept as sent: neither the proof, nor a token, nor a code.
    QSqlDatabase db = QSqlDatabase::addDatabase(cloudOptions.database.startsWith(u"postgres") ? "QPSQL" : "QSQLITE",
                                                QStringLiteral("peek"));
    if (!cloudOptions.database.startsWith(u"postgres")) {
        db.setDatabaseName(cloudOptions.database);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT auth_hash FROM cloud_accounts"));
        while (q.next())
            EXPECT_EQ(q.value(0).toString().size(), 64);
        ASSERT_TRUE(q.exec("SELECT token_hash FROM cloud_sessions"));
        while (q.next())
            EXPECT_NE(q.value(0).toString(), token);
        db.close();
    }
    // The handle has to let go of the connection before it is removed by name, or Qt warns that it
    // is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
}

TEST_F(CloudAccountTest, CodesAreSingleUseTriedFiveTimesAndLastTenMinutes)
{
    const QString email = freshEmail();
    registerAccount(email);
    const auto loginWith = [&](const QString &code) {
        return call("POST", "/v1/account/login-code",
                    json{{"email", email.toStdString()}, {"code", code.toStdString()}, {"device", "d"}});
    };

    // registerAccount has already had a code mailed to this address, so the next request must wait
    // out the gap.
    clock += CloudServer::codeGapMs;
    QString code = codeFor(email, "login");
    EXPECT_EQ(loginWith(code).status, 200);
    EXPECT_EQ(loginWith(code).error(), "bad_code"); // used up

    clock += CloudServer::codeGapMs;
    code = codeFor(email, "login");
    // The guess must differ from the real code, which could by chance be 000000.
    const QString wrong = code == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    // Each of the codeTries wrong guesses reads as a bad code. After them even the right code is
    // refused, with 429, so the tries are counted against the code and not just answered.
    for (int i = 0; i < CloudServer::codeTries; ++i)
        EXPECT_EQ(loginWith(wrong).error(), "bad_code");
    const Answer locked = loginWith(code);
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(locked.error(), "rate_limited");

    clock += CloudServer::codeGapMs;
    code = codeFor(email, "login");
    // The clock stands exactly codeLifetimeMs after the code was made, so the code must be expired
    // at the limit itself and not only past it.
    clock += CloudServer::codeLifetimeMs;
    EXPECT_EQ(loginWith(code).error(), "bad_code"); // expired

    // A code is for its purpose only.
    clock += CloudServer::codeGapMs;
    code = codeFor(email, "reset");
    EXPECT_EQ(loginWith(code).error(), "bad_code");
}

TEST_F(CloudAccountTest, CodeRequestsAreSpacedAndBounded)
{
    const QString email = freshEmail();
    EXPECT_FALSE(codeFor(email, "register").isEmpty());
    const Answer again = call("POST", "/v1/account/code", json{{"email", email.toStdString()}, {"purpose", "register"}});
    EXPECT_EQ(again.status, 429);
    EXPECT_EQ(again.error(), "rate_limited");
    EXPECT_EQ(mailCount(), 1);

    // Spaced sends pass until the hourly bound.
    int sent = 1;
    // One code has gone out already, so this asks for three more than the bound allows. With a
    // bound of 5, seven requests follow, four pass and sent ends at 5.
    for (int i = 0; i < cloudOptions.codesPerRecipient + 2; ++i) {
        clock += CloudServer::codeGapMs;
        sent += call("POST", "/v1/account/code", json{{"email", email.toStdString()}, {"purpose", "register"}}).status == 200;
    }
    EXPECT_EQ(sent, cloudOptions.codesPerRecipient);
    EXPECT_EQ(mailCount(), cloudOptions.codesPerRecipient);

    // A new code replaces the one before.
    clock += 60 * 60 * 1000;
    const QString first = codeFor(email, "register");
    clock += CloudServer::codeGapMs;
    const QString second = codeFor(email, "register");
    // Two codes can come out equal, and then the first would rightly work, so the check is skipped
    // in that case.
    if (first != second) {
        EXPECT_EQ(call("POST", "/v1/account/register", registration(email, first)).error(), "bad_code");
    }
    EXPECT_EQ(call("POST", "/v1/account/register", registration(email, second)).status, 200);
}

TEST_F(CloudAccountTest, CodeRequestsThatCannotBeMet)
{
    const QString existing = freshEmail();
    registerAccount(existing);
    struct Case
    {
        std::string email;
        const char *purpose;
        int status;
        const char *error;
    };
    // A well-formed address gets 409 when registering finds an account, and 404 when login or
    // reset finds none; a malformed one gets 400. A line break inside an address counts as
    // malformed, as it would otherwise start a new header line in the mail.
    const Case cases[] = {
        {existing.toStdString(), "register", 409, "email_in_use"},
        {freshEmail().toStdString(), "login", 404, "bad_email"},
        {freshEmail().toStdString(), "reset", 404, "bad_email"},
        {"no-at-sign.example.org", "register", 400, "bad_email"},
        {"two@@example.org", "register", 400, "bad_email"},
        {"a b@example.org", "register", 400, "bad_email"},
        {"user@localhost", "register", 400, "bad_email"},
        {"x@accounts.ondrava.invalid", "register", 400, "bad_email"},
        {"user@example.org\r\nBcc: victim@example.org", "register", 400, "bad_email"},
        {freshEmail().toStdString(), "other", 400, "bad_request"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.email + " " + c.purpose);
        const Answer answer = call("POST", "/v1/account/code", json{{"email", c.email}, {"purpose", c.purpose}});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.error(), c.error);
    }
    // The one mail is the code from registerAccount, so none of the refused requests sent any.
    EXPECT_EQ(mailCount(), 1);
}

// Every request naming an account by address answers alike: a missing field, the address's
// or another's, is a bad request before a malformed address is a bad address.
TEST_F(CloudAccountTest, AddressedRequestsRefuseMissingFieldsBeforeMalformedAddresses)
{
    const json password{{"authKey", key(32, 'k')}, {"device", "device-a"}};
    const json code{{"code", "123456"}, {"device", "device-a"}};
    const json registering = registration(QString(), QStringLiteral("123456"));
    struct Case
    {
        const char *path;
        json body;
        const char *other; // a field whose absence is a bad request too; none when empty
    };
    const Case cases[] = {
        {"/v1/account/code", json{{"purpose", "register"}}, "purpose"},
        {"/v1/account/lookup", json::object(), ""},
        {"/v1/account/prelogin", json::object(), ""},
        {"/v1/account/login", password, "authKey"},
        {"/v1/account/login-code", code, "code"},
        {"/v1/account/register", registering, "salt"},
        {"/v1/account/reset", registering, "device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        json body = c.body;
        body.erase("email");
        const auto answer = [&](const json &sent) {
            const Answer got = call("POST", QString::fromLatin1(c.path), sent);
            return std::pair(got.status, got.error());
        };
        EXPECT_EQ(answer(body), std::pair(400, std::string("bad_request")));
        body["email"] = "no-at-sign.example.org";
        EXPECT_EQ(answer(body), std::pair(400, std::string("bad_email")));
        // Now there are two faults at once: the address is still malformed and a required field is
        // gone. The missing field must win.
        if (*c.other) {
            body.erase(c.other);
            EXPECT_EQ(answer(body), std::pair(400, std::string("bad_request")));
        }
    }
    EXPECT_EQ(mailCount(), 0);
}

TEST_F(CloudAccountTest, MailGoesThroughTheConfiguredCommandOrFailsClearly)
{
    const QString outbox = dir.filePath(QStringLiteral("outbox.txt"));
    // A second service over the same database whose mail goes through a command.
    const auto serveWith = [&](const QString &command, std::unique_ptr<CloudServer> *service,
                               std::unique_ptr<RelayServer> *listener) {
        CloudServer::Options options = cloudOptions;
        // The copy keeps the fixture's database but drops its mail folder, so mail has to go
        // through the command.
        options.mail.folder.clear();
        options.mail.sendmail = command;
        *service = std::make_unique<CloudServer>(options);
        *listener = std::make_unique<RelayServer>(relayOptions);
        (*listener)->setCloud(service->get());
        QString error;
        EXPECT_TRUE((*service)->start(&error) && (*listener)->start(&error)) << error.toStdString();
        return QStringLiteral("http://127.0.0.1:%1").arg((*listener)->port());
    };
    const auto post = [&](const QString &base, const QString &email) {
        QNetworkRequest request(QUrl(base + QStringLiteral("/v1/account/code")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = session.post(
            request, QByteArray::fromStdString(json{{"email", email.toStdString()}, {"purpose", "register"}}.dump()));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        // deleteLater frees the reply only once control is back in an event loop, so it can still
        // be read here. A body that is not JSON parses to a discarded value instead of throwing.
        return std::pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                         json::parse(reply->readAll().toStdString(), nullptr, false));
    };

    // The listener is given a plain pointer to the service. Declared second, it is destroyed
    // first; the resets below keep the same order, and both are empty before serveWith fills them
    // again.
    std::unique_ptr<CloudServer> service;
    std::unique_ptr<RelayServer> listener;
    const QString email = freshEmail();
    // The recipient comes as the last argument: the script writes it, then the message.
    const QString script = dir.filePath(QStringLiteral("send mail.sh"));
    {
        // The block closes the file before it is run: the text must be written out, and Linux
        // refuses to execute a file still open for writing.
        QFile out(script);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("#!/bin/sh\n[ \"$1\" = -i ] || exit 3\necho \"$2\" > \"$OUTBOX\"\ncat >> \"$OUTBOX\"\n");
        out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("OUTBOX", outbox.toLocal8Bit());
    // The path holds a space and is quoted to stay one word, while -i is split off: the script
    // sees -i as $1 and the recipient, added by the service, as $2.
    QString base = serveWith(u'"' + script + QStringLiteral("\" -i"), &service, &listener);
    EXPECT_EQ(post(base, email).first, 200);
    // The outbox is read right after the 200, so the answer has to come after the command has
    // finished.
    QFile file(outbox);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(email + u'\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\nTo: ") + email + QStringLiteral("\r\n")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\b[0-9]{6}\\b")).match(text).hasMatch());

    listener.reset();
    service.reset();
    const QString other = freshEmail();
    // One command starts and exits with failure, the other cannot be started; both give 503. The
    // same address is used for all four attempts over one database, so a failed send must leave
    // nothing that counts towards the gap.
    for (const QString &command : {QStringLiteral("/bin/false"), QStringLiteral("/nonexistent/sendmail")}) {
        SCOPED_TRACE(command.toStdString());
        base = serveWith(command, &service, &listener);
        // Not the sender's fault, so an immediate retry is no flood.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const auto [status, body] = post(base, other);
            EXPECT_EQ(status, 503);
            EXPECT_EQ(body.value("error", ""), "mail_unavailable");
        }
        listener.reset();
        service.reset();
    }
}
