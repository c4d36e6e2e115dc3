#include <QGuiApplication>
#include <gtest/gtest.h>

#include "TestEnvironment.h"

int main(int argc, char **argv)
{
    // Test discovery runs the program too, before CTest sets the environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("OndravaTests"));
    QGuiApplication::setOrganizationName(QStringLiteral("OndravaTests"));
    TestEnvironment::installProcessDefaults();
    return RUN_ALL_TESTS();
}
