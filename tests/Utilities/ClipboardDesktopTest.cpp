// The clipboard history against a real X display of the test's own (its own Xvfb, so no other
// test's windows take the focus or the clipboard meanwhile): copies made by
// another process are kept with their kind (text, link, file list, picture); copies marked as
// secret or concealed are not.
#include "TestEnvironment.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include "PrivateDisplay.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

QString displayName;

QProcessEnvironment desktopEnvironment()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), displayName);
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
protected:
    void SetUp() override
    {
        if (!display.name().isEmpty())
            displayName = display.name();
    }
    // The history recording in a process of its own, over the private display.
    bool startHistory(QProcess &probe, QByteArray &output)
    {
        probe.setProcessEnvironment(desktopEnvironment());
        probe.start(QStringLiteral(CLIPBOARD_PROBE), {env.path(QStringLiteral("clipboard"))});
        return waitForReady(probe, output);
    }
    PrivateDisplay display;
};

} // namespace

TEST_F(ClipboardDesktopTest, KeepsAnotherApplicationsCopiesButNotMarkedSecrets)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb cannot start here";

    QProcess probe;
    QByteArray output;
    ASSERT_TRUE(startHistory(probe, output));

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

// Putting an entry back pastes it with the keyboard into the window in front.
TEST_F(ClipboardDesktopTest, PasteTypesTheEntryIntoTheWindowInFront)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb cannot start here";

    QProcess probe;
    QByteArray output;
    ASSERT_TRUE(startHistory(probe, output));

    QProcess target;
    target.setProcessEnvironment(desktopEnvironment());
    target.start(QStringLiteral(PASTE_TARGET), {QStringLiteral("type")});
    QByteArray typed;
    while (!typed.contains("READY") && target.waitForReadyRead(10000))
        typed += target.readAllStandardOutput();
    ASSERT_TRUE(typed.contains("READY"));

    probe.write("paste 粘贴 pasted\n");
    ASSERT_TRUE(probe.waitForBytesWritten(3000));
    while (!typed.contains("TEXT:粘贴 pasted") && target.waitForReadyRead(5000))
        typed += target.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(typed).contains(QStringLiteral("TEXT:粘贴 pasted"))) << typed.toStdString();

    target.kill();
    target.waitForFinished(3000);
    probe.closeWriteChannel();
    probe.waitForFinished(10000);
}
