// Selection capture and typing against a real window on the X display (Xvfb under
// `make test`). All scenarios share one display, so they run in one test, in turn.
#include "DesktopPrograms.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace {

// The first argument selects how the window behaves: select, copy, terminal or type. Each block
// makes its own.
class Target : public HelperWindow
{
public:
    explicit Target(const QStringList &arguments)
        : HelperWindow(TestPaths::program(u"ondrava_selection_target"), arguments, desktopEnvironment())
    {
    }
};

// Runs a separate program and returns its JSON answer. With "capture" the second argument is the
// text the tests expect on the clipboard afterwards; with "type" it is the text to type.
QJsonObject probe(const QStringList &arguments)
{
    return probeOutput(TestPaths::program(u"ondrava_selection_probe"), arguments, desktopEnvironment(), 15000);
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
        // The text check alone would also pass if the copy had stayed on the clipboard.
        EXPECT_EQ(result.value(QStringLiteral("clipboard")).toString(), QStringLiteral("before"));
    }
    {
        SCOPED_TRACE("a terminal never gets Ctrl+C");
        Target target({QStringLiteral("terminal")});
        ASSERT_TRUE(target.ready());
        const auto result = probe({QStringLiteral("capture"), QStringLiteral("before")});
        // Holds only for an explicit JSON null: a missing key reads as undefined and an empty
        // string is a string, so either would fail here.
        EXPECT_TRUE(result.value(QStringLiteral("text")).isNull());
        EXPECT_EQ(result.value(QStringLiteral("clipboard")).toString(), QStringLiteral("before"));
        // The target's own output shows whether an interrupt reached it, which a null text does
        // not tell.
        EXPECT_FALSE(target.output().contains("INTERRUPT"));
    }
    {
        SCOPED_TRACE("typing Chinese and Latin text");
        Target target({QStringLiteral("type")});
        ASSERT_TRUE(target.ready());
        probe({QStringLiteral("type"), QStringLiteral("你好 abc")});
        // Only the last line counts. Without trimmed(), "TEXT:a\n" would split into "TEXT:a" and
        // an empty last element; split() yields at least one element even for empty output, so
        // last() has one to read.
        const QList<QByteArray> lines = target.output().trimmed().split('\n');
        EXPECT_EQ(QString::fromUtf8(lines.last()), QStringLiteral("TEXT:你好 abc"));
    }
}
