#include "DesktopSettings.h"

#include "Eventually.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DesktopSettingsTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
    }

    // A settings program that writes the page it was given; `starts` false gives one whose
    // interpreter is missing, so it is found but never runs.
    void install(const QString &name, bool starts = true)
    {
        QFile script(bin.filePath(name));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(starts ? QByteArray("#!/bin/sh\necho \"$0 $1\" > ") + bin.filePath(QStringLiteral("opened")).toUtf8() + '\n'
                            : QByteArray("#!/nonexistent/interpreter\n"));
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString opened() const
    {
        QFile file(bin.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

    QTemporaryDir bin;
    QByteArray oldPath;
};

} // namespace

TEST_F(DesktopSettingsTest, GnomeFirstThenKde)
{
    install(QStringLiteral("gnome-control-center"));
    install(QStringLiteral("systemsettings"));
    EXPECT_TRUE(openDesktopSettings(QStringLiteral("notifications"), QStringLiteral("kcm_notifications")));
    ASSERT_EVENTUALLY_EQ(opened(), bin.filePath(QStringLiteral("gnome-control-center")) + QStringLiteral(" notifications"));
}

// A GNOME settings program that does not start leaves the page to KDE's, whichever caller asks.
TEST_F(DesktopSettingsTest, AProgramThatDoesNotStartFallsThrough)
{
    install(QStringLiteral("gnome-control-center"), false);
    install(QStringLiteral("systemsettings"));
    EXPECT_TRUE(openDesktopSettings(QStringLiteral("region"), QStringLiteral("kcm_regionandlang")));
    ASSERT_EVENTUALLY_EQ(opened(), bin.filePath(QStringLiteral("systemsettings")) + QStringLiteral(" kcm_regionandlang"));
}

TEST_F(DesktopSettingsTest, NothingToOpen)
{
    EXPECT_FALSE(openDesktopSettings(QStringLiteral("notifications"), QStringLiteral("kcm_notifications")));
    install(QStringLiteral("gnome-control-center"), false);
    EXPECT_FALSE(openDesktopSettings(QStringLiteral("notifications"), QString()));
}
