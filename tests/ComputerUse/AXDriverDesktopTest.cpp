// The driver against a real window on the X display (Xvfb under `make test`) through AT-SPI.
#include "AXDriver.h"
#include "ComputerUseSession.h"
#include "Eventually.h"

#include <QCoro/QCoroTask>
#include <QDBusInterface>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

class Target
{
public:
    Target()
    {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CU_TARGET));
        while (process.waitForReadyRead(10000)) {
            output += process.readAll();
            if (output.contains("READY\n"))
                break;
        }
    }
    ~Target()
    {
        process.kill();
        process.waitForFinished(3000);
    }
    QByteArray read()
    {
        process.waitForReadyRead(300);
        output += process.readAll();
        return output;
    }
    QProcess process;
    QByteArray output;
};

} // namespace

TEST(AXDriverDesktopTest, ReadsAnotherApplicationsWindowAndPressesOnlyWhatIsSafe)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    // The accessibility bus first, for the target to register on.
    QDBusInterface bus(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"));
    bus.call(QStringLiteral("GetAddress"));
    Target target;
    ASSERT_TRUE(target.output.contains("READY")) << target.output.toStdString();
    // The driver in a process of its own, as the assistant is to the applications it reads.
    QProcess probe;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(CU_PROBE), {QString::number(target.process.processId())});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QJsonObject seen = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    ASSERT_FALSE(seen.isEmpty() || seen.contains("error"))
        << seen.value("error").toString().toStdString() << probe.readAllStandardError().toStdString();
    EXPECT_EQ(seen.value("windowRole").toString(), "AXWindow");
    EXPECT_TRUE(seen.value("save").toBool());
    EXPECT_TRUE(seen.value("pay").toBool());
    EXPECT_TRUE(seen.value("pressed").toBool());
    ASSERT_EVENTUALLY(target.read().contains("ACTIVATED:保存"));
    // The password field is seen as secure, its text never read, and typing into it is refused.
    EXPECT_TRUE(seen.value("secure").toBool());
    EXPECT_FALSE(seen.value("secureValue").toString().contains("secret"));
    EXPECT_TRUE(seen.value("secureRefused").toBool());
    EXPECT_TRUE(seen.value("field").toBool());
    EXPECT_FALSE(seen.value("fieldRefused").toBool());
    EXPECT_FALSE(target.read().contains("ACTIVATED:立即支付"));

    auto driver = std::make_shared<AXDriver>(AXDriver::Options{});
    // A session with no target app yet says so rather than reading some window.
    CUPlan plan;
    plan.goal = "在代办测试里保存";
    plan.steps = QStringList{"保存"};
    ComputerUseSession::Environment env;
    env.driver = driver;
    env.checkFrontmost = false;
    ComputerUseSession session(plan, 1, env);
    auto call = [&](const QString &tool, const JSONObject &args) {
        return QCoro::waitFor([&]() -> QCoro::Task<ComputerUseSession::Result> {
            auto performing = session.perform(tool, args);
            co_return co_await std::move(performing);
        }());
    };
    // The target has no window manager to report it; open_app would find it by class only.
    EXPECT_TRUE(call("read_window", {}).text.startsWith("失败：还没有目标 App"));
    EXPECT_EQ(QCoro::waitFor(driver->readWindow(-1)), std::nullopt);
}
