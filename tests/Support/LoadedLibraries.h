#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <link.h>

#include <cstring>

// Whether a shared library whose path contains `name` is mapped into this process: tells
// a library opened on first use from one linked directly.
inline bool isLibraryLoaded(const char *name)
{
    struct Probe
    {
        const char *name;
        bool found = false;
    } probe{name};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *probe = static_cast<Probe *>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, probe->name))
                probe->found = true;
            return 0;
        },
        &probe);
    return probe.found;
}

// A test that asks whether a library is still closed cannot trust a process in which other
// tests of the same program ran first. Called first in such a test: runs this program again
// for the current test alone and passes on its outcome, then returns true (the caller returns);
// in that fresh run it returns false and the test goes on.
inline bool ranInFreshProcess()
{
    static const char *const marker = "ONDRAVA_TEST_FRESH_PROCESS";
    if (qEnvironmentVariableIsSet(marker))
        return false;
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(marker), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=%1.%2")
                   .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    const bool finished = run.waitForFinished(120000);
    const QByteArray output = run.readAll();
    EXPECT_TRUE(finished && run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0) << output.toStdString();
    // A filter that matched nothing also exits with 0.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    return true;
}
