// Qt's own texts where the program shows them are in the interface language: the start box's
// details button, the folder chooser's type column.
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

class QtTextsTest : public OndravaTest
{
};

} // namespace

// Runs the probe program once per language in a process of its own, because the locale variables
// have to be in place before it starts. Each run must exit with 0 and print both expected lines;
// other lines are ignored.
TEST_F(QtTextsTest, TheStartBoxAndTheFolderChooserSpeakTheInterfaceLanguage)
{
    const struct
    {
        const char *language;
        const char *locale;
        QStringList lines;
    } cases[] = {
        {"zh_CN", "zh_CN.UTF-8", {QStringLiteral("button 显示详情..."), QStringLiteral("type 文件夹")}},
        {"en", "en_US.UTF-8", {QStringLiteral("button Show Details..."), QStringLiteral("type Folder")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        // LC_ALL takes precedence over LANG and the single LC_ variables, so a locale inherited
        // from the system environment cannot win.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(TestPaths::program(u"ondrava_qt_texts_probe"), {env.path(QStringLiteral("chosen"))});
        // False on a failed start as well as on a timeout, so the exit code is only read from a
        // process that ended.
        ASSERT_TRUE(probe.waitForFinished(20000));
        EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        // The list is searched for whole entries: "type Folder" is not satisfied by a longer line
        // that merely contains it.
        for (const QString &line : c.lines)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << " not in\n" << lines.join(u'\n').toStdString();
    }
}
