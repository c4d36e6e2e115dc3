#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Every test gets its own data folder and its own user defaults, so tests never
// touch the user's real files and can run in parallel.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString dataDirectory() const;
    QString defaultsFile() const;
    QString path(const QString &name) const;

    // Points data and defaults at a throwaway folder for the whole process,
    // so nothing reaches the user's files even before a fixture runs.
    static void installProcessDefaults();

private:
    QTemporaryDir m_dir;
};

// Base fixture: a fresh TestEnvironment around each test.
class OndravaTest : public ::testing::Test
{
protected:
    TestEnvironment env;
};
