#include "OwnerAuthenticator.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr const char *kService = "org.ondrava.test.PolicyKit1";

// Answers CheckAuthorization the way polkit does, on the test's private session bus.
class FakeAuthority : public QDBusVirtualObject
{
public:
    enum class Answer { authorized, refused, error };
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
        result << (answer == Answer::authorized) << (answer != Answer::authorized);
        result.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
        result.endMap();
        result.endStructure();
        connection.send(message.createReply(QVariant::fromValue(result)));
        return true;
    }
    QString introspect(const QString &) const override { return QString(); }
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
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeAuthority authority;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"), &authority));
    ASSERT_TRUE(bus.registerService(QString::fromLatin1(kService)));

    PolkitOwnerAuthenticator polkit(PolkitOwnerAuthenticator::Bus::session, QString::fromLatin1(kService));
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
    EXPECT_EQ(authority.subjectName, bus.baseService());
    EXPECT_EQ(authority.flags, 1u); // the agent may prompt

    bus.unregisterService(QString::fromLatin1(kService));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/PolicyKit1/Authority"));
}

TEST(OwnerAuthenticator, NoAuthorityMeansNoAndSaysWhy)
{
    PolkitOwnerAuthenticator missing(PolkitOwnerAuthenticator::Bus::session, QStringLiteral("org.ondrava.test.Nobody"));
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
