// The inserter against a real form of another process on an X display of the test's own,
// through the accessibility bus and XTest. All scenarios share one display, so they run in
// one test, in turn.
#include "DesktopPrograms.h"
#include "Eventually.h"
#include "PrivateDisplay.h"
#include "TestPaths.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString displayName;

class Form : public HelperWindow
{
public:
    explicit Form(const QString &focused, const QStringList &more = {})
        : HelperWindow(TestPaths::program(u"ondrava_fill_target"), QStringList{focused} + more,
                       desktopEnvironment(displayName))
    {
    }
    // The last value reported for a field so far.
    QString value(const QString &field)
    {
        QString last;
        const QString prefix = u"TEXT:"_s + field + u':';
        for (const QByteArray &line : output(100).split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.startsWith(prefix))
                last = text.mid(prefix.size());
        }
        return last;
    }

    void write(const QByteArray &line)
    {
        m_process.write(line);
        m_process.waitForBytesWritten(3000);
    }
    QList<QByteArray> lines(const QByteArray &prefix)
    {
        QList<QByteArray> found;
        for (const QByteArray &line : output().split('\n')) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }
};

QJsonObject probe(const QStringList &arguments)
{
    return probeOutput(TestPaths::program(u"ondrava_fill_probe"), arguments, desktopEnvironment(displayName), 20000);
}

} // namespace

TEST(FillDesktopTest, FillsAnotherApplicationsForm)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no X display";
    displayName = display.name();
    {
        SCOPED_TRACE("empty field: inserted through the accessibility bus");
        Form form(u"empty"_s);
        ASSERT_TRUE(form.ready()) << form.trouble();
        // The first client starts the accessibility registry, which then learns of the form.
        for (int attempt = 0; attempt < 5 && !probe({u"target"_s}).value(u"element"_s).toBool(); ++attempt)
            QThread::msleep(300);
        const auto result = probe({u"deliver"_s, u"E12345678"_s});
        EXPECT_EQ(result.value(u"app"_s).toString(), u"FillTarget"_s);
        EXPECT_TRUE(result.value(u"element"_s).toBool());
        EXPECT_EQ(result.value(u"outcome"_s).toString(), u"inserted"_s);
        ASSERT_EVENTUALLY_EQ(form.value(u"empty"_s), u"E12345678"_s, 10000);
        EXPECT_EQ(result.value(u"clipboard"_s).toString(), u"before"_s);
        std::printf("insert: %.0f ms\n", result.value(u"ms"_s).toDouble());
    }
    {
        SCOPED_TRACE("filled field: inserted at the caret, nothing overwritten");
        Form form(u"filled"_s);
        ASSERT_TRUE(form.ready()) << form.trouble();
        const auto result = probe({u"deliver"_s, u"E1\nx"_s});
        EXPECT_EQ(result.value(u"outcome"_s).toString(), u"inserted"_s);
        // A single-line field gets the line break as a space.
        ASSERT_EVENTUALLY_EQ(form.value(u"filled"_s), u"No. E1 x"_s, 10000);
    }
    {
        SCOPED_TRACE("password box: seen as secure");
        Form form(u"password"_s);
        ASSERT_TRUE(form.ready()) << form.trouble();
        const auto result = probe({u"target"_s});
        EXPECT_TRUE(result.value(u"secure"_s).toBool());
    }
    {
        SCOPED_TRACE("typing with its check");
        Form form(u"phone"_s);
        ASSERT_TRUE(form.ready()) << form.trouble();
        const auto result = probe({u"type"_s, u"13800001111"_s});
        EXPECT_FALSE(result.value(u"secure"_s).toBool());
        EXPECT_TRUE(result.value(u"tookEffect"_s).toBool());
        ASSERT_EVENTUALLY_EQ(form.value(u"phone"_s), u"13800001111"_s, 10000);
        std::printf("type: %.0f ms\n", result.value(u"ms"_s).toDouble());
    }
    {
        SCOPED_TRACE("paste: the clipboard comes back");
        Form form(u"passport"_s);
        ASSERT_TRUE(form.ready()) << form.trouble();
        const auto result = probe({u"paste"_s, u"P-123"_s});
        ASSERT_EVENTUALLY_EQ(form.value(u"passport"_s), u"P-123"_s, 10000);
        EXPECT_EQ(result.value(u"clipboard"_s).toString(), u"before"_s);
        std::printf("paste: %.0f ms\n", result.value(u"ms"_s).toDouble());
    }
    {
        SCOPED_TRACE("copy only: marked, never in the primary selection, cleared later");
        const auto result = probe({u"copy"_s, u"E12345678"_s});
        EXPECT_EQ(result.value(u"outcome"_s).toString(), u"copied"_s);
        EXPECT_EQ(result.value(u"copied"_s).toString(), u"E12345678"_s);
        EXPECT_EQ(result.value(u"hint"_s).toString(), u"secret"_s);
        EXPECT_NE(result.value(u"selection"_s).toString(), u"E12345678"_s);
        EXPECT_TRUE(result.value(u"clipboard"_s).toString().isEmpty());
    }
}

TEST(FillDesktopTest, TheFieldButtonFollowsTheFocusInAnotherApplication)
{
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "no X display";
    displayName = display.name();
    Form form(u"empty"_s, {u"cycle"_s});
    ASSERT_TRUE(form.ready());
    QProcess watcher;
    watcher.setProcessEnvironment(desktopEnvironment(displayName));
    watcher.start(TestPaths::program(u"ondrava_fill_probe"), {u"watch"_s});
    QByteArray watched;
    while (!watched.contains("WATCHING\n") && watcher.waitForReadyRead(20000))
        watched += watcher.readAllStandardOutput();
    ASSERT_TRUE(watched.contains("WATCHING\n"));
    // The focus moves on once the watcher has answered the last move, so a slow machine
    // stretches the cycle instead of losing steps.
    const auto waitFor = [&](const QByteArray &what, int count) {
        while (watched.count(what) < count && watcher.waitForReadyRead(15000))
            watched += watcher.readAllStandardOutput();
        return watched.count(what) >= count;
    };
    form.write("\n"); // passport
    ASSERT_TRUE(waitFor("BUTTON:", 1) && waitFor("SEEN:", 1)) << watched.toStdString();
    form.write("\n"); // phone
    ASSERT_TRUE(waitFor("BUTTON:", 2) && waitFor("SEEN:", 2)) << watched.toStdString();
    form.write("\n"); // password
    // The button must stay hidden here: wait until the watcher has taken the move.
    ASSERT_TRUE(waitFor("SEEN:1:", 1)) << watched.toStdString();
    form.write("\n"); // passport again
    ASSERT_TRUE(watcher.waitForFinished(90000));
    watched += watcher.readAllStandardOutput();
    // BUTTON:<shown>:<ms>:<x,y,w,h> and FOCUS:<field>:<ms>, in order.
    QList<QList<QByteArray>> buttons;
    for (const QByteArray &line : watched.split('\n')) {
        if (line.startsWith("BUTTON:"))
            buttons << line.split(':');
    }
    QList<QList<QByteArray>> focus;
    for (const QByteArray &line : form.lines("FOCUS:"))
        focus << line.split(':');
    ASSERT_EQ(focus.size(), 4);
    // Shown beside the passport field, hidden for the phone and password fields, shown again.
    ASSERT_EQ(buttons.size(), 3) << watched.toStdString() << watcher.readAllStandardError().toStdString();
    EXPECT_EQ(buttons[0][1], "1");
    EXPECT_EQ(buttons[1][1], "0");
    EXPECT_EQ(buttons[2][1], "1");
    EXPECT_GE(buttons[0][2].toLongLong(), focus[0][2].toLongLong());
    EXPECT_GE(buttons[1][2].toLongLong(), focus[1][2].toLongLong());
    // Not at the password field: only when the passport field has the focus again.
    EXPECT_GE(buttons[2][2].toLongLong(), focus[3][2].toLongLong());
    const QList<QByteArray> frame = buttons[0][3].split(',');
    ASSERT_EQ(frame.size(), 4);
    EXPECT_GT(frame[0].toInt(), 0);
    EXPECT_EQ(frame[2].toInt(), 132);
    EXPECT_EQ(frame[3].toInt(), 34);
    std::printf("focus to button shown: %lld ms, hidden: %lld ms, shown again: %lld ms\n",
                buttons[0][2].toLongLong() - focus[0][2].toLongLong(),
                buttons[1][2].toLongLong() - focus[1][2].toLongLong(),
                buttons[2][2].toLongLong() - focus[3][2].toLongLong());
}
