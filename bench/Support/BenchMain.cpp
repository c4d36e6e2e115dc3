/*
 * Prepares the platform, drawing backend and test environment, then runs the registered
 * benchmarks. The platform variable must be set before QGuiApplication is built, since its
 * constructor reads it to load the platform plugin.
 */
#include "BenchMain.h"

#include "TestEnvironment.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

int runGuiBenchmarks(int argc, char **argv, const BenchSetup &setup)
{
    if (!setup.callerPlatform || qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (setup.softwareQuick)
        qputenv("QT_QUICK_BACKEND", "software");
    TestEnvironment::installProcessDefaults();
    QGuiApplication app(argc, argv);
    std::optional<TestEnvironment> environment;
    if (setup.privateEnvironment)
        environment.emplace();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
