// The clipboard history against a real X display of the test's own (its own Xvfb, so no other
// test's windows take the focus or the clipboard meanwhile): copies made by
// another process are kept with their kind (text, link, file list, picture); copies marked as
// secret or concealed, copies made in an excluded application and the history's own writes
// are not.
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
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
        m_process.start(TestPaths::program(u"ondrava_clipboard_owner"), {mode, text});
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
        if (display.name().isEmpty())
            return;
        displayName = display.name();
        // A window manager keeps the active window the history asks for.
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (!openbox.isEmpty()) {
            windowManager.setProcessEnvironment(desktopEnvironment());
            windowManager.start(openbox, {QStringLiteral("--sm-disable")});
            windowManager.waitForStarted(5000);
            QThread::msleep(300);
        }
    }
    void TearDown() override
    {
        windowManager.terminate();
        windowManager.waitForFinished(3000);
    }
    bool hasWindowManager() const { return windowManager.state() == QProcess::Running; }
    // The history recording in a process of its own, over the private display, with its
    // settings in the test's folder.
    bool startHistory(QProcess &probe, QByteArray &output, const QStringList &excluded = {})
    {
        auto environment = desktopEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), env.path(QStringLiteral("config")));
        probe.setProcessEnvironment(environment);
        probe.start(TestPaths::program(u"ondrava_clipboard_probe"),
                    QStringList{env.path(QStringLiteral("clipboard"))} + excluded);
        return waitForReady(probe, output);
    }
    PrivateDisplay display;
    QProcess windowManager;
};

} // namespace

TEST_F(ClipboardDesktopTest, KeepsAnotherApplicationsCopiesButNotMarkedSecrets)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb cannot start here";

    QProcess probe;
    QByteArray output;
    // The copying program's window instance name, as the desktop reports it.
    const QString ownerName = QFileInfo(TestPaths::program(u"ondrava_clipboard_owner")).fileName();
    ASSERT_TRUE(startHistory(probe, output, {ownerName}));

    // A kept copy stays on the clipboard until the history tells of it; one that must not be
    // kept stays for a few of the history's half-second polls.
    const QString file = env.path(QStringLiteral("报告.pdf"));
    struct Copy
    {
        QString mode;
        QString text;
        QByteArray kept;
    };
    const Copy copies[] = {
        {QStringLiteral("plain"), QStringLiteral("复制的 text 1"), "KEPT text|复制的 text 1"},
        {QStringLiteral("secret"), QStringLiteral("hunter2-secret"), {}},
        {QStringLiteral("plain"), QStringLiteral("https://example.org/a"), "KEPT link|https://example.org/a"},
        {QStringLiteral("concealed"), QStringLiteral("concealed-copy"), {}},
        {QStringLiteral("files"), file, "KEPT files|" + file.toUtf8()},
        {QStringLiteral("image"), QString(), "KEPT image|"},
        {QStringLiteral("window"), QStringLiteral("excluded-copy"), {}},
    };
    for (const Copy &copy : copies) {
        if (copy.mode == QLatin1String("window") && !hasWindowManager())
            continue;
        Owner owner(copy.mode, copy.text);
        ASSERT_TRUE(owner.ready()) << copy.mode.toStdString();
        if (copy.kept.isEmpty()) {
            QThread::msleep(1500);
            continue;
        }
        while (!output.contains(copy.kept) && probe.waitForReadyRead(15000))
            output += probe.readAllStandardOutput();
        EXPECT_TRUE(output.contains(copy.kept)) << copy.mode.toStdString();
    }

    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    output += probe.readAllStandardOutput();
    ASSERT_TRUE(output.contains("\nEND\n")) << output.toStdString();
    const QStringList kept =
        QString::fromUtf8(output.mid(output.indexOf("\nEND\n") + 5)).split(u'\n', Qt::SkipEmptyParts);
    const std::string seen = kept.join(u'\n').toStdString();
    EXPECT_TRUE(kept.contains(QStringLiteral("text|复制的 text 1"))) << seen;
    EXPECT_TRUE(kept.contains(QStringLiteral("link|https://example.org/a"))) << seen;
    EXPECT_TRUE(kept.contains(QStringLiteral("files|") + file)) << seen;
    EXPECT_EQ(kept.filter(QRegularExpression(QStringLiteral("^image\\|"))).size(), 1) << seen;
    EXPECT_TRUE(kept.filter(QStringLiteral("hunter2")).isEmpty()) << seen;
    EXPECT_TRUE(kept.filter(QStringLiteral("concealed")).isEmpty()) << seen;
    EXPECT_TRUE(kept.filter(QStringLiteral("excluded-copy")).isEmpty()) << seen;
}

// Putting an entry back pastes it with the keyboard into the window in front, and the
// history's own write is not kept as a new copy.
TEST_F(ClipboardDesktopTest, PasteTypesTheEntryIntoTheWindowInFront)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb cannot start here";

    QProcess probe;
    QByteArray output;
    ASSERT_TRUE(startHistory(probe, output));

    QProcess target;
    target.setProcessEnvironment(desktopEnvironment());
    target.start(TestPaths::program(u"ondrava_selection_target"), {QStringLiteral("type")});
    QByteArray typed;
    while (!typed.contains("READY") && target.waitForReadyRead(10000))
        typed += target.readAllStandardOutput();
    ASSERT_TRUE(typed.contains("READY"));

    probe.write("paste 粘贴 pasted\n");
    ASSERT_TRUE(probe.waitForBytesWritten(3000));
    while (!typed.contains("TEXT:粘贴 pasted") && target.waitForReadyRead(15000))
        typed += target.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(typed).contains(QStringLiteral("TEXT:粘贴 pasted"))) << typed.toStdString();

    target.kill();
    target.waitForFinished(3000);
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
    output += probe.readAllStandardOutput();
    EXPECT_FALSE(output.contains("粘贴 pasted")) << output.toStdString();
}

// While the program's own window is in front another program copies: the history names the
// program that owns the copy where the desktop tells it, and nobody where it does not (xclip,
// a Qt application), never the program itself.
TEST_F(ClipboardDesktopTest, ACopyByAnotherProgramIsNotNamedAfterThisOne)
{
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb cannot start here";
    if (!hasWindowManager())
        GTEST_SKIP() << "no window manager (openbox) installed";
    QProcess probe;
    QByteArray output;
    ASSERT_TRUE(startHistory(probe, output, {QStringLiteral("--front")}));
    const auto keptLine = [&](const QByteArray &start) -> QByteArray {
        while (!output.contains(start) && probe.waitForReadyRead(15000))
            output += probe.readAllStandardOutput();
        const qsizetype at = output.indexOf(start);
        if (at < 0)
            return {};
        while (output.indexOf('\n', at) < 0 && probe.waitForReadyRead(5000))
            output += probe.readAllStandardOutput();
        return output.mid(at, output.indexOf('\n', at) - at);
    };
    {
        Owner named(QStringLiteral("named"), QStringLiteral("named copy"));
        ASSERT_TRUE(named.ready());
        EXPECT_EQ(keptLine("KEPT text|named copy|"), QByteArray("KEPT text|named copy|Named Owner"));
    }
    {
        Owner plain(QStringLiteral("plain"), QStringLiteral("plain copy"));
        ASSERT_TRUE(plain.ready());
        EXPECT_EQ(keptLine("KEPT text|plain copy|"), QByteArray("KEPT text|plain copy|"));
    }
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (!xclip.isEmpty()) {
        QProcess copy;
        copy.setProcessEnvironment(desktopEnvironment());
        copy.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard")});
        ASSERT_TRUE(copy.waitForStarted(5000));
        copy.write("xclip copy");
        ASSERT_TRUE(copy.waitForBytesWritten(5000));
        copy.closeWriteChannel();
        EXPECT_EQ(keptLine("KEPT text|xclip copy|"), QByteArray("KEPT text|xclip copy|"));
        copy.kill();
        copy.waitForFinished(3000);
    }
    probe.closeWriteChannel();
    ASSERT_TRUE(probe.waitForFinished(10000));
}
