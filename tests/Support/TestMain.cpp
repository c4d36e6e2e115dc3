#include <QGuiApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char **argv)
{
    // Test discovery runs the program too, before CTest sets the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test writes (logs, desktop entries, caches) may land in the real home folder.
    static QTemporaryDir home;
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, (home.path() + u'/' + QString::fromLatin1(name)).toLocal8Bit());
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("OndravaTests"));
    QGuiApplication::setOrganizationName(QStringLiteral("OndravaTests"));
    TestEnvironment::installProcessDefaults();
    return RUN_ALL_TESTS();
}
