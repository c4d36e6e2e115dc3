// The clipboard history against the real X display (Xvfb under `make test`): copies made by
// another process are kept with their kind (text, link, file list, picture); copies marked as
// secret or concealed are not.
#include "TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

QProcessEnvironment desktopEnvironment()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

bool waitForReady(QProcess &process, QByteArray &output)
{
    while (!output.contains("READY\n") && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
    return output.contains("READY\n");
}

// Owns the clipboard with `text` until destroyed.
class Owner
{
public:
    Owner(const QString &mode, const QString &text)
    {
        m_process.setProcessEnvironment(desktopEnvironment());
        m_process.start(QStringLiteral(CLIPBOARD_OWNER), {mode, text});
        QByteArray output;
        m_ready = waitForReady(m_process, output);
    }
    ~Owner()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_ready; }

private:
    QProcess m_process;
    bool m_ready = false;
};

class ClipboardDesktopTest : public OndravaTest
{
};

} // namespace

TEST_F(ClipboardDesktopTest, KeepsAnotherApplicationsCopiesButNotMarkedSecrets)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";

    QProcess probe;
    probe.setProcessEnvironment(desktopEnvironment());
    probe.start(QStringLiteral(CLIPBOARD_PROBE), {env.path(QStringLiteral("clipboard"))});
    QByteArray output;
    ASSERT_TRUE(waitForReady(probe, output));

    // Each copy stays on the clipboard for a few of the history's half-second polls.
    const QString file = env.path(QStringLiteral("报告.pdf"));
    const std::pair<QString, QString> copies[] = {
        {QStringLiteral("plain"), QStringLiteral("复制的 text 1")},
        {QStringLiteral("secret"), QStringLiteral("hunter2-secret")},
        {QStringLiteral("plain"), QStringLiteral("https://example.org/a")},
        {QStringLiteral("concealed"), QStringLiteral("concealed-copy")},
        {QStringLiteral("files"), file},
        {QStringLiteral("image"), QString()},
    };
    for (const auto &[mode, text] : copies) {
        Owner owner(mode, text);
        ASSERT_TRUE(owner.ready()) << mode.toStdString();
        QThread::msleep(1500);
    }

    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    output += probe.readAllStandardOutput();
    const QStringList kept = QString::fromUtf8(output).split(u'\n', Qt::SkipEmptyParts).mid(1);
    const std::string seen = kept.join(u'\n').toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("text|复制的 text 1"))) << seen;
    EXPECT_TRUE(kept.contains(QStringLiteral("link|https://example.org/a"))) << seen;
    EXPECT_TRUE(kept.contains(QStringLiteral("files|") + file)) << seen;
    EXPECT_EQ(kept.filter(QRegularExpression(QStringLiteral("^image\\|"))).size(), 1) << seen;
    EXPECT_TRUE(kept.filter(QStringLiteral("hunter2")).isEmpty()) << seen;
    EXPECT_TRUE(kept.filter(QStringLiteral("concealed")).isEmpty()) << seen;
}
