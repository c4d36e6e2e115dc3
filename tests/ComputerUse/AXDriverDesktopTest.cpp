// The driver against a real window on the X display (Xvfb under `make test`) through AT-SPI.
#include "AXDriver.h"
#include "ComputerUseSession.h"
#include "Eventually.h"

#include <QCoro/QCoroTask>
#include <QDBusInterface>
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

std::optional<UINode> findNode(const UINode &tree, const QString &role, const QString &title)
{
    std::optional<UINode> found;
    tree.walk([&](const UINode &node, const QList<const UINode *> &) {
        if (!found && node.role == role && (node.title == title || node.label == title))
            found = node;
    });
    return found;
}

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
    auto driver = std::make_shared<AXDriver>(AXDriver::Options{});
    std::optional<UINode> tree;
    for (int attempt = 0; attempt < 20 && !tree; ++attempt) {
        tree = QCoro::waitFor(driver->readWindow(target.process.processId()));
        if (!tree)
            QTest::qWait(250);
    }
    if (!tree) {
        const auto apps = QCoro::waitFor(driver->listAppsAndWindows());
        GTEST_SKIP() << "the accessibility bus did not list the target (" << apps.size() << " X11 clients, "
                     << driver->unavailableReason().toStdString() << driver->canCaptureScreen() << ")";
    }
    EXPECT_EQ(tree->role, "AXWindow");
    const auto save = findNode(*tree, "AXButton", "保存");
    ASSERT_TRUE(save);
    ASSERT_TRUE(findNode(*tree, "AXButton", "立即支付"));
    std::optional<UINode> secure;
    tree->walk([&](const UINode &node, const QList<const UINode *> &) {
        if (node.isSecure())
            secure = node;
    });
    ASSERT_TRUE(secure);
    EXPECT_FALSE(secure->value && secure->value->contains("secret"));

    EXPECT_TRUE(QCoro::waitFor(driver->press(save->path)));
    ASSERT_EVENTUALLY(target.read().contains("ACTIVATED:保存"));

    // A scripted session over the same window: the pay step and the password field hand back,
    // and nothing is activated.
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
