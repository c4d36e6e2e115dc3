// Selection capture and typing against a real window on the X display (Xvfb under
// `make test`). All scenarios share one display, so they run in one test, in turn.
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

QProcessEnvironment desktopEnvironment()
{
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    return environment;
}

class Target
{
public:
    explicit Target(const QStringList &arguments)
    {
        m_process.setProcessEnvironment(desktopEnvironment());
        m_process.start(QStringLiteral(SELECTION_TARGET), arguments);
        while (m_process.waitForReadyRead(10000)) {
            m_output += m_process.readAll();
            if (m_output.contains("READY\n"))
                break;
        }
    }
    ~Target()
    {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    bool ready() const { return m_output.contains("READY\n"); }
    QByteArray output()
    {
        m_process.waitForReadyRead(300);
        m_output += m_process.readAll();
        return m_output;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

QJsonObject probe(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(desktopEnvironment());
    process.start(QStringLiteral(SELECTION_PROBE), arguments);
    if (!process.waitForFinished(15000))
        return {};
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

TEST(SelectionDesktopTest, ReadsCopiesAndTypesInAnotherApplication)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";

    {
        SCOPED_TRACE("selected text of another window");
        Target target({QStringLiteral("select"), QStringLiteral("hello 选中")});
        ASSERT_TRUE(target.ready());
        const auto result = probe({QStringLiteral("capture"), QStringLiteral("before")});
        EXPECT_EQ(result.value(QStringLiteral("name")).toString(), QStringLiteral("SelectionTarget"));
        EXPECT_EQ(result.value(QStringLiteral("text")).toString(), QStringLiteral("hello 选中"));
        EXPECT_EQ(result.value(QStringLiteral("clipboard")).toString(), QStringLiteral("before"));
    }
    {
        SCOPED_TRACE("simulated copy, clipboard put back");
        Target target({QStringLiteral("copy"), QStringLiteral("copied 文字")});
        ASSERT_TRUE(target.ready());
        const auto result = probe({QStringLiteral("capture"), QStringLiteral("before")});
        EXPECT_EQ(result.value(QStringLiteral("text")).toString(), QStringLiteral("copied 文字"));
        EXPECT_EQ(result.value(QStringLiteral("clipboard")).toString(), QStringLiteral("before"));
    }
    {
        SCOPED_TRACE("a terminal never gets Ctrl+C");
        Target target({QStringLiteral("terminal")});
        ASSERT_TRUE(target.ready());
        const auto result = probe({QStringLiteral("capture"), QStringLiteral("before")});
        EXPECT_TRUE(result.value(QStringLiteral("text")).isNull());
        EXPECT_EQ(result.value(QStringLiteral("clipboard")).toString(), QStringLiteral("before"));
        EXPECT_FALSE(target.output().contains("INTERRUPT"));
    }
    {
        SCOPED_TRACE("typing Chinese and Latin text");
        Target target({QStringLiteral("type")});
        ASSERT_TRUE(target.ready());
        probe({QStringLiteral("type"), QStringLiteral("你好 abc")});
        const QList<QByteArray> lines = target.output().trimmed().split('\n');
        EXPECT_EQ(QString::fromUtf8(lines.last()), QStringLiteral("TEXT:你好 abc"));
    }
}
