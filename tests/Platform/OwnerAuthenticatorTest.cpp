#include "OwnerAuthenticator.h"

#include "FakeBusService.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

namespace {

// Each test process offers its own name: CTest runs the tests of this file at once on one bus.
QString serviceName()
{
    return QStringLiteral("org.ondrava.test.PolicyKit1.p%1").arg(QCoreApplication::applicationPid());
}
// A name nobody owns: polkit is not running.
constexpr const char *kMissing = "org.ondrava.test.Nobody";

// Answers CheckAuthorization the way polkit does, on the test's private session bus.
class FakeAuthority : public QDBusVirtualObject
{
public:
    enum class Answer { authorized, refused, noAgent, error };
    Answer answer = Answer::authorized;
    QString action;
    QString subjectKind;
    QString subjectName;
    quint32 flags = 0;
    int calls = 0;

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() != QLatin1String("CheckAuthorization"))
            return false;
        ++calls;
        const QList<QVariant> args = message.arguments();
        const QDBusArgument subject = args.value(0).value<QDBusArgument>();
        subject.beginStructure();
        QVariantMap details;
        subject >> subjectKind >> details;
        subject.endStructure();
        subjectName = details.value(QStringLiteral("name")).toString();
        action = args.value(1).toString();
        flags = args.value(3).toUInt();
        if (answer == Answer::error) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled"),
                                                     QStringLiteral("cancelled")));
            return true;
        }
        QDBusArgument result;
        result.beginStructure();
        // Without an agent polkit hands back the challenge it could not put to anyone.
        result << (answer == Answer::authorized) << (answer == Answer::noAgent);
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }
};

// The fake authority offered on the session bus under `serviceName()`, as polkitd offers its own.
struct OfferedAuthority
{
    FakeAuthority authority;
    FakeBusService service{&authority, serviceName(),
                           QStringLiteral("/org/freedesktop/PolicyKit1/Authority")};
};

std::optional<bool> ask(OwnerAuthenticator &authenticator, QObject *context)
{
    std::optional<bool> answer;
    authenticator.authenticateOwner(QStringLiteral("查看护照"), context, [&](bool ok) { answer = ok; });
    QElapsedTimer timer;
    timer.start();
    while (!answer && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer;
}

} // namespace

TEST(OwnerAuthenticator, AsksPolkitForTheApplicationsActionAndTrustsOnlyAYes)
{
    OfferedAuthority polkitd;
    ASSERT_TRUE(polkitd.service.isOffered());
    FakeAuthority &authority = polkitd.authority;

    PolkitOwnerAuthenticator polkit(PolkitOwnerAuthenticator::Bus::session, serviceName());
    EXPECT_TRUE(polkit.isAvailable());
    QObject context;
    const struct {
        FakeAuthority::Answer answer;
        bool expected;
    } cases[] = {{FakeAuthority::Answer::authorized, true},
                 {FakeAuthority::Answer::refused, false},
                 {FakeAuthority::Answer::error, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        authority.answer = c.answer;
        EXPECT_EQ(ask(polkit, &context), std::optional(c.expected));
    }
    EXPECT_EQ(authority.calls, 3);
    EXPECT_EQ(authority.action, QStringLiteral("org.ondrava.Ondrava.verifyOwner"));
    EXPECT_EQ(authority.subjectKind, QStringLiteral("system-bus-name"));
    EXPECT_EQ(authority.subjectName, QDBusConnection::sessionBus().baseService());
    EXPECT_EQ(authority.flags, 1u); // the agent may prompt
}

TEST(OwnerAuthenticator, NoAuthorityMeansNoAndSaysWhy)
{
    PolkitOwnerAuthenticator missing(PolkitOwnerAuthenticator::Bus::session, QString::fromLatin1(kMissing));
    EXPECT_FALSE(missing.isAvailable());
    EXPECT_FALSE(missing.errorString().isEmpty());
    QObject context;
    EXPECT_EQ(ask(missing, &context), std::optional(false));

    UnavailableOwnerAuthenticator none(QStringLiteral("no agent"));
    EXPECT_EQ(ask(none, &context), std::optional(false));

    // An answer for a view that has gone away is dropped.
    bool called = false;
    {
        QObject gone;
        none.authenticateOwner(QString(), &gone, [&](bool) { called = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

namespace {

// A PAM configuration folder of its own: "ondrava" lets everyone in, "ondrava-deny" nobody.
struct PamFolder
{
    QTemporaryDir dir;
    PamFolder()
    {
        write(QStringLiteral("ondrava"), "auth required pam_permit.so\n");
        write(QStringLiteral("ondrava-deny"), "auth required pam_deny.so\n");
    }
    void write(const QString &name, const QByteArray &text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    PolkitOwnerAuthenticator::PasswordCheck check(const QString &service, QStringList *seen = nullptr)
    {
        return [pam = PamPasswordCheck(service, dir.path()), seen](QByteArray &password) {
            if (seen)
                seen->append(QString::fromUtf8(password));
            return pam.verify(password);
        };
    }
};

// The prompt as a person answers it: the next typed password, or a cancel once none is left.
struct ScriptedPrompt : OwnerPasswordPrompt
{
    QList<QByteArray> typed;
    QStringList reasons, errors;
    void ask(const QString &reason, const QString &error, Answer answer) override
    {
        reasons << reason;
        errors << error;
        if (typed.isEmpty())
            answer(std::nullopt);
        else
            answer(typed.takeFirst());
    }
};

} // namespace

TEST(OwnerAuthenticator, PamChecksThePasswordAndWipesIt)
{
    PamFolder pam;
    const QString user = PamPasswordCheck::currentUser();
    ASSERT_FALSE(user.isEmpty());
    QByteArray password("s3cret");
    EXPECT_TRUE(PamPasswordCheck(QStringLiteral("ondrava"), pam.dir.path()).verify(password));
    EXPECT_TRUE(password.isEmpty());
    password = "s3cret";
    EXPECT_FALSE(PamPasswordCheck(QStringLiteral("ondrava-deny"), pam.dir.path()).verify(password));
    EXPECT_TRUE(password.isEmpty());
    // An empty password never reaches PAM, nor one PAM would read cut at a zero byte.
    QByteArray empty;
    EXPECT_FALSE(PamPasswordCheck(QStringLiteral("ondrava"), pam.dir.path()).verify(empty));
    QByteArray cut("ab\0cd", 5);
    EXPECT_FALSE(PamPasswordCheck(QStringLiteral("ondrava"), pam.dir.path()).verify(cut));
}

// The requests a window answers once it is made: nobody listening, the check cannot ask and says
// no without a prompt; a listening dialog gets the reason and its answer decides.
TEST(OwnerAuthenticator, ThePromptRequestsAskOnlyOnceAWindowListens)
{
    PamFolder pam;
    QObject context;
    auto requests = std::make_shared<OwnerPasswordRequests>();
    PolkitOwnerAuthenticator noPolkit(PolkitOwnerAuthenticator::Bus::session, QString::fromLatin1(kMissing), requests,
                                      pam.check(QStringLiteral("ondrava")));
    EXPECT_FALSE(noPolkit.isAvailable());
    EXPECT_EQ(ask(noPolkit, &context), std::optional(false));

    ScriptedPrompt window;
    window.typed = {"right"};
    {
        QObject listening;
        QObject::connect(requests.get(), &OwnerPasswordRequests::asked, &listening,
                         [&window](const QString &reason, const QString &error, const OwnerPasswordPrompt::Answer &answer) {
                             window.ask(reason, error, answer);
                         });
        EXPECT_TRUE(noPolkit.isAvailable());
        EXPECT_EQ(ask(noPolkit, &context), std::optional(true));
        EXPECT_EQ(window.reasons, QStringList{QStringLiteral("查看护照")});
    }
    // The window gone, nothing asks any more.
    EXPECT_FALSE(noPolkit.isAvailable());
}

// No polkit, or polkit without an agent: the application's own prompt shows the reason and
// PAM decides; a wrong password is asked again, at most three times; cancelling is a no.
TEST(OwnerAuthenticator, WithoutAnAgentTheOwnPromptAndPamDecide)
{
    PamFolder pam;
    QObject context;
    {
        auto prompt = std::make_shared<ScriptedPrompt>();
        prompt->typed = {"right"};
        QStringList seen;
        PolkitOwnerAuthenticator noPolkit(PolkitOwnerAuthenticator::Bus::session,
                                          QString::fromLatin1(kMissing), prompt,
                                          pam.check(QStringLiteral("ondrava"), &seen));
        EXPECT_TRUE(noPolkit.isAvailable());
        EXPECT_EQ(ask(noPolkit, &context), std::optional(true));
        EXPECT_EQ(prompt->reasons, QStringList{QStringLiteral("查看护照")});
        EXPECT_EQ(seen, QStringList{QStringLiteral("right")});
    }
    {
        auto prompt = std::make_shared<ScriptedPrompt>();
        prompt->typed = {"one", "two", "three", "four"};
        PolkitOwnerAuthenticator denied(PolkitOwnerAuthenticator::Bus::session,
                                        QString::fromLatin1(kMissing), prompt,
                                        pam.check(QStringLiteral("ondrava-deny")));
        EXPECT_EQ(ask(denied, &context), std::optional(false));
        EXPECT_EQ(prompt->errors.size(), 3);
        EXPECT_TRUE(prompt->errors.first().isEmpty());
        EXPECT_FALSE(prompt->errors.last().isEmpty());
        EXPECT_EQ(prompt->typed.size(), 1);
    }
    {
        auto prompt = std::make_shared<ScriptedPrompt>();
        QStringList seen;
        PolkitOwnerAuthenticator cancelled(PolkitOwnerAuthenticator::Bus::session,
                                           QString::fromLatin1(kMissing), prompt,
                                           pam.check(QStringLiteral("ondrava"), &seen));
        EXPECT_EQ(ask(cancelled, &context), std::optional(false));
        EXPECT_TRUE(seen.isEmpty());
    }

    // Polkit runs but no agent answers; an agent's refusal stays a refusal.
    OfferedAuthority polkitd;
    ASSERT_TRUE(polkitd.service.isOffered());
    FakeAuthority &authority = polkitd.authority;
    auto prompt = std::make_shared<ScriptedPrompt>();
    PolkitOwnerAuthenticator polkit(PolkitOwnerAuthenticator::Bus::session, serviceName(), prompt,
                                    pam.check(QStringLiteral("ondrava")));
    authority.answer = FakeAuthority::Answer::noAgent;
    prompt->typed = {"right"};
    EXPECT_EQ(ask(polkit, &context), std::optional(true));
    authority.answer = FakeAuthority::Answer::refused;
    prompt->typed = {"right"};
    EXPECT_EQ(ask(polkit, &context), std::optional(false));
    EXPECT_EQ(prompt->reasons.size(), 1);
}
