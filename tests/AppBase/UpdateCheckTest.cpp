/*
 * Runs the update check and the daily usage ping against an HTTP server on the loopback address,
 * so requests use real sockets but stay on the machine. LocalService gives canned answers and
 * records what it was asked; two fixtures build a checker or a ping pointed at it, with the time
 * passed in. A test sets the answer, runs the coroutine to its end with QCoro::waitFor, whose
 * event loop also lets the server reply, then reads the outcome, the recorded requests and the
 * stored defaults. What carries over from one checker or ping to the next lies in appDefaults().
 */
#include "TestClock.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestEnvironment.h"
#include "UpdateChecker.h"
#include "UsagePing.h"
#include "UserPreferences.h"

#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <qcoro/qcorotask.h>

#include <nlohmann/json.hpp>

namespace {

// The maker's manifest and ping service, played on 127.0.0.1.
class LocalService
{
public:
    LocalService()
    {
        // The handlers capture this and write to the members, so the service must stay at one
        // address for as long as the server runs. It does as a fixture member.
        m_server.route(QStringLiteral("/version.json"), [this](const QHttpServerRequest &request) {
            // Counted before the status is chosen, so a refused request counts as well.
            ++manifestRequests;
            lastAccept = request.value("Accept");
            return QHttpServerResponse("application/json", manifest, manifestStatus);
        });
        m_server.route(QStringLiteral("/api/ping"), [this](const QHttpServerRequest &request) {
            // The body is kept even when pingStatus is an error, which lets a test count failed
            // attempts too.
            pings.append(request.body());
            lastContentType = request.value("Content-Type");
            return QHttpServerResponse(QByteArray(), pingStatus);
        });
        // Port 0 lets the system pick a free port, so test runs side by side do not collide.
        // base() must therefore be asked for the address after this.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    // Ends without a slash, so the paths added to it begin with one.
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Read when a request arrives, not when the service is built: a test can change the answer
    // between two checks.
    QByteArray manifest;
    QHttpServerResponse::StatusCode manifestStatus = QHttpServerResponse::StatusCode::Ok;
    QHttpServerResponse::StatusCode pingStatus = QHttpServerResponse::StatusCode::Ok;
    int manifestRequests = 0;
    QByteArray lastAccept;
    QByteArray lastContentType;
    QList<QByteArray> pings;

private:
    QHttpServer m_server;
    quint16 m_port = 0;
};

QByteArray manifestWith(const char *version, const char *url)
{
    return QByteArray("{\"mac\":{\"version\":\"") + version + "\",\"url\":\"" + url + "\"}}";
}

class UpdateCheckTest : public OndravaTest
{
protected:
    // Makes a new checker for the installed version, with its clock frozen at `now`. Two checkers
    // from here share the defaults and the service but no object state, like two launches of the
    // app.
    UpdateChecker checker(const QString &installed, qint64 now = 1'700'000'000)
    {
        // Has to come before serviceEndpoint below, which reads the host from the defaults.
        appDefaults().setValue(QString::fromLatin1(UpdateHostKey), service.base());
        return UpdateChecker(AppKind::mac, installed, appDefaults(), UpdateHTTP::live(),
                             serviceEndpoint(appDefaults(), UpdateHostKey, QStringLiteral("/version.json")),
                             [now] { return now; });
    }

    LocalService service;
};

} // namespace

TEST(UpdateVersionTest, ParsesOnlyPlainDottedNumbers)
{
    // nullopt stands for a refused text. Outer white space and one leading v in either case are
    // dropped; then one to four pieces of digits must remain. "2.0.0.0.1" has five pieces, "2..1"
    // an empty one, and ten digits in one piece are too many.
    const struct
    {
        const char *text;
        std::optional<std::vector<qint64>> expected;
    } cases[] = {
        {"2.0.1", std::vector<qint64>{2, 0, 1}},
        {" v2.0.1\n", std::vector<qint64>{2, 0, 1}},
        {"V3", std::vector<qint64>{3}},
        {"1.2.3.4", std::vector<qint64>{1, 2, 3, 4}},
        {"2.0.0.0.1", std::nullopt},
        {"2.0-beta", std::nullopt},
        {"2..1", std::nullopt},
        {"", std::nullopt},
        {"vv2", std::nullopt},
        {"1234567890", std::nullopt},
        {"+1.2", std::nullopt},
        {"１.2", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Read as UTF-8 for the sake of the last case, whose full-width 1 is a digit in Unicode
        // but not a plain one.
        EXPECT_EQ(parseVersion(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(UpdateVersionTest, ComparesPieceByPieceWithMissingPiecesAsZero)
{
    // 2.0 is filled up to 2.0.0, so the third piece decides: 1 is more than 0.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("v2.0.1"), QStringLiteral("2.0")));
    // Equal in both directions: neither 1.2 nor 1.2.0 may be offered over the other.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.2"), QStringLiteral("1.2.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("1.2.0"), QStringLiteral("1.2")));
    // Pieces compare as numbers, 10 against 9. Compared as text, 1.10 would come before 1.9.
    EXPECT_TRUE(isNewerVersion(QStringLiteral("1.10"), QStringLiteral("1.9")));
    EXPECT_TRUE(isNewerVersion(QStringLiteral("0.1"), QStringLiteral("0")));
    // A text that does not parse, on either side, means not newer, so no offer rests on it.
    EXPECT_FALSE(isNewerVersion(QStringLiteral("2.0-beta"), QStringLiteral("1.0")));
    EXPECT_FALSE(isNewerVersion(QStringLiteral("2.0"), QStringLiteral("garbage")));
}

TEST(UpdateManifestTest, AcceptsOnlyTheDesktopEntryWithAnHttpsPage)
{
    // Other members beside "mac" are ignored, but its own version and url must both be strings,
    // the version must parse and the url must be https with a host.
    const struct
    {
        QByteArray body;
        bool accepted;
    } cases[] = {
        {manifestWith("2.0.1", "https://example.org/download"), true},
        {"{\"ios\":{},\"mac\":{\"version\":\"1\",\"url\":\"https://example.org/\"},\"extra\":1}", true},
        {manifestWith("2.0.1", "http://example.org/download"), false},
        {manifestWith("2.0.1", "HTTPS://example.org/download"), true},
        {manifestWith("2.0.1", "javascript:alert(1)"), false},
        {manifestWith("2.0.1", "file:///etc/passwd"), false},
        {manifestWith("2.0.1", "https:///nohost"), false},
        {manifestWith("2.0-beta", "https://example.org/"), false},
        {"{\"mac\":{\"version\":2,\"url\":\"https://example.org/\"}}", false},
        {"{\"mac\":{\"version\":\"2\"}}", false},
        {"{\"mac\":\"2.0\"}", false},
        {"[1,2]", false},
        {"not json", false},
        {"", false},
    };
    for (const auto &c : cases) {
        // Names the body in a failure message, since the cases share the same checks.
        SCOPED_TRACE(c.body.toStdString());
        const auto offer = parseUpdateManifest(c.body);
        EXPECT_EQ(offer.has_value(), c.accepted);
        if (offer) {
            EXPECT_EQ(offer->url.scheme(), QStringLiteral("https"));
        }
    }
}

TEST_F(UpdateCheckTest, OffersANewerVersionFromTheLocalManifest)
{
    service.manifest = manifestWith("v2.0.1", "https://example.org/download");
    // The false asks as an automatic check, which respects a version that was put off; true asks
    // as the user would.
    auto result = QCoro::waitFor(checker(QStringLiteral("2.0")).check(false));
    ASSERT_EQ(result.outcome, UpdateChecker::Outcome::Offer);
    // The offer keeps the version as the manifest writes it, with the v, although the comparison
    // drops it.
    EXPECT_EQ(result.offer->version, QStringLiteral("v2.0.1"));
    EXPECT_EQ(result.offer->url, QUrl(QStringLiteral("https://example.org/download")));
    EXPECT_EQ(service.lastAccept, "application/json");

    // 2.0.0 equals the installed 2.0, so the same service now leads to no offer.
    service.manifest = manifestWith("2.0.0", "https://example.org/download");
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("2.0")).check(false)).outcome, UpdateChecker::Outcome::UpToDate);
}

TEST_F(UpdateCheckTest, UnreadableOrRefusedAnswersFail)
{
    // Five pieces do not parse, so the manifest is unreadable. That is reported as Failed, not as
    // UpToDate.
    service.manifest = manifestWith("2.0.0.0.1", "https://example.org/");
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("1.0")).check(true)).outcome, UpdateChecker::Outcome::Failed);
    // A readable manifest with a newer version would be an offer, so the failure below comes from
    // the status alone.
    service.manifest = manifestWith("3.0", "https://example.org/");
    service.manifestStatus = QHttpServerResponse::StatusCode::InternalServerError;
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("1.0")).check(true)).outcome, UpdateChecker::Outcome::Failed);
}

TEST_F(UpdateCheckTest, WithoutAConfiguredHostNothingIsAsked)
{
    service.manifest = manifestWith("9.0", "https://example.org/");
    // Built by hand because checker() would store a host. With none stored, the endpoint is empty
    // and check() ends before any request.
    UpdateChecker unconfigured(AppKind::mac, QStringLiteral("1.0"), appDefaults(), UpdateHTTP::live(),
                               serviceEndpoint(appDefaults(), UpdateHostKey, QStringLiteral("/version.json")),
                               currentSeconds);
    const auto result = QCoro::waitFor(unconfigured.check(true));
    EXPECT_EQ(result.outcome, UpdateChecker::Outcome::Failed);
    EXPECT_FALSE(result.configured);
    EXPECT_EQ(service.manifestRequests, 0);

    // A host with a scheme other than the web's counts as not configured: the endpoint comes back
    // empty.
    appDefaults().setValue(QString::fromLatin1(UpdateHostKey), QStringLiteral("ftp://127.0.0.1/"));
    EXPECT_TRUE(serviceEndpoint(appDefaults(), UpdateHostKey, QStringLiteral("/version.json")).isEmpty());
}

TEST_F(UpdateCheckTest, PuttingOffHidesThatVersionFromAutomaticChecksForThreeDays)
{
    service.manifest = manifestWith("2.1", "https://example.org/");
    const qint64 now = 1'700'000'000;
    // This checker is gone after the statement. The ones below know of the snooze through the
    // defaults.
    checker(QStringLiteral("2.0"), now).snooze(QStringLiteral("2.1"));

    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("2.0"), now + 100).check(false)).outcome,
              UpdateChecker::Outcome::UpToDate);
    // A check the user asks for shows the version even while it is put off.
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("2.0"), now + 100).check(true)).outcome,
              UpdateChecker::Outcome::Offer);
    // The end is exclusive: at exactly SnoozeSeconds after putting off, the version is offered
    // again.
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("2.0"), now + UpdateChecker::SnoozeSeconds).check(false)).outcome,
              UpdateChecker::Outcome::Offer);

    // The snooze belongs to 2.1 alone, so 2.2 is offered within the same period.
    service.manifest = manifestWith("2.2", "https://example.org/");
    EXPECT_EQ(QCoro::waitFor(checker(QStringLiteral("2.0"), now + 100).check(false)).outcome,
              UpdateChecker::Outcome::Offer);
}

namespace {
class UsagePingTest : public OndravaTest
{
protected:
    // A ping whose clock stands at noon of `day`.
    UsagePing ping(QDate day)
    {
        // Moves the fixture's shared clock as a side effect, so the latest call decides the day it
        // shows.
        clock.at = QDateTime(day, QTime(12, 0));
        return UsagePing(appDefaults(), UpdateHTTP::live(), QUrl(service.base() + QStringLiteral("/api/ping")), clock);
    }

    LocalService service;
    const QDate today{2026, 3, 5};
    TestClock clock;
};
} // namespace

TEST_F(UsagePingTest, SendsOncePerDayWithTheFourMembers)
{
    EXPECT_TRUE(QCoro::waitFor(ping(today).send(AppKind::mac, QStringLiteral("1.2.3"), QStringLiteral("zh"))));
    ASSERT_EQ(service.pings.size(), 1);
    EXPECT_EQ(service.lastContentType, "application/json");
    const auto body = nlohmann::json::parse(service.pings.first().toStdString());
    // The exact count catches a member added to the ping by accident.
    EXPECT_EQ(body.size(), 4u);
    EXPECT_EQ(body["platform"], "mac");
    EXPECT_EQ(body["version"], "1.2.3");
    EXPECT_EQ(body["lang"], "zh");
    const QString id = QString::fromStdString(body["id"].get<std::string>());
    EXPECT_EQ(id, id.toLower());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    // The day is stored after a successful ping and is what holds back the next one.
    EXPECT_EQ(appDefaults().string(QStringLiteral("usage_ping_day")), QStringLiteral("2026-03-05"));

    // Same day, new object: false is returned and the count stays at one, so no request went out.
    EXPECT_FALSE(QCoro::waitFor(ping(today).send(AppKind::mac, QStringLiteral("1.2.3"), QStringLiteral("zh"))));
    EXPECT_EQ(service.pings.size(), 1);
    EXPECT_TRUE(
        QCoro::waitFor(ping(today.addDays(1)).send(AppKind::mac, QStringLiteral("1.2.3"), QStringLiteral("en"))));
    ASSERT_EQ(service.pings.size(), 2);
    // The id outlives the object that made it, so pings from different days carry the same one.
    EXPECT_EQ(nlohmann::json::parse(service.pings.last().toStdString())["id"], body["id"]);
}

TEST_F(UsagePingTest, SwitchedOffSendsNothing)
{
    appDefaults().setValue(QStringLiteral("usage_stats"), false);
    // Writes the value to the file first, since the next line reads the defaults from there.
    appDefaults().sync();
    setAppDefaultsFile(env.defaultsFile()); // read back from the file, as after a restart
    EXPECT_FALSE(QCoro::waitFor(ping(today).send(AppKind::mac, QStringLiteral("1"), QStringLiteral("zh"))));
    EXPECT_TRUE(service.pings.isEmpty());
}

// What the settings screen shows is what the ping does, for any text a settings file may hold.
TEST_F(UsagePingTest, ThePingAndTheSettingsReadTheSwitchAlike)
{
    // Off is "false" in any case, also with a space before it, or "0". Other texts leave the ping
    // on, even the empty one.
    const struct
    {
        const char *stored;
        bool on;
    } cases[] = {{"false", false}, {"0", false}, {"FALSE", false}, {" false", false},
                 {"true", true},   {"1", true},  {"yes", true},     {"", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        appDefaults().setValue(QStringLiteral("usage_stats"), QString::fromLatin1(c.stored));
        appDefaults().sync();
        setAppDefaultsFile(env.defaultsFile());
        // Made after the defaults were read again, so that both readers start from the text in the
        // file.
        const UserPreferences preferences(appDefaults());
        EXPECT_EQ(preferences.usageStats(), c.on);
        EXPECT_EQ(ping(today).isEnabled(), c.on);
    }
}

TEST_F(UsagePingTest, AFailedPingIsRetriedAtTheNextLaunch)
{
    service.pingStatus = QHttpServerResponse::StatusCode::InternalServerError;
    EXPECT_FALSE(QCoro::waitFor(ping(today).send(AppKind::mac, QStringLiteral("1"), QStringLiteral("zh"))));
    // A refused ping must not mark the day, or the retry below would be held back until tomorrow.
    EXPECT_FALSE(appDefaults().contains(QStringLiteral("usage_ping_day")));
    service.pingStatus = QHttpServerResponse::StatusCode::Ok;
    EXPECT_TRUE(QCoro::waitFor(ping(today).send(AppKind::mac, QStringLiteral("1"), QStringLiteral("zh"))));
    // Two, because the service also recorded the ping it refused.
    EXPECT_EQ(service.pings.size(), 2);
}

TEST_F(UsagePingTest, AnInvalidStoredIdIsReplacedAndKept)
{
    appDefaults().setValue(QStringLiteral("usage_ping_id"), QStringLiteral("not-a-uuid"));
    auto p = ping(today);
    // Reading the id is what replaces the stored text that is no UUID; the second call must return
    // the new id rather than make another.
    const QString id = p.anonymousId();
    EXPECT_NE(id, QStringLiteral("not-a-uuid"));
    EXPECT_EQ(id, id.toLower());
    EXPECT_EQ(p.anonymousId(), id);
}

TEST_F(UsagePingTest, WithoutAConfiguredHostNothingIsSent)
{
    // Set here because ping() is bypassed: it would pass the address of the local service.
    clock.at = QDateTime(today, QTime(12, 0));
    UsagePing unconfigured(appDefaults(), UpdateHTTP::live(),
                           serviceEndpoint(appDefaults(), ServiceHostKey, QStringLiteral("/api/ping")), clock);
    EXPECT_FALSE(QCoro::waitFor(unconfigured.send(AppKind::mac, QStringLiteral("1"), QStringLiteral("zh"))));
    EXPECT_TRUE(service.pings.isEmpty());
    // Nothing was sent, so the day stays open for a later ping.
    EXPECT_FALSE(appDefaults().contains(QStringLiteral("usage_ping_day")));
}

TEST(UpdateTextsTest, HaveTheirEnglishRenderings)
{
    // The Chinese text is itself the key of the translation, so changing its wording in the app
    // loses the English one. Placeholders such as %1 survive the lookup and are filled afterwards;
    // for "zh" the key comes back unchanged.
    EXPECT_EQ(localizedText(QStringLiteral("已是最新版本"), QStringLiteral("en")), QStringLiteral("You are up to date"));
    EXPECT_EQ(localizedText(QStringLiteral("发现新版本 %1"), QStringLiteral("en")).arg(QStringLiteral("2.1")),
              QStringLiteral("New version 2.1 available"));
    EXPECT_EQ(localizedText(QStringLiteral("已是最新版本"), QStringLiteral("zh")), QStringLiteral("已是最新版本"));
}
