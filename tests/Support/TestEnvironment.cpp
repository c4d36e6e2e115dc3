/*
 * Redirects the application's data directory and defaults file into temporary folders: one per
 * object while it lives, then one process-wide folder.
 */
#include "TestEnvironment.h"

#include "InMemorySecretStore.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"

#include <QDir>

TestEnvironment::TestEnvironment()
{
    setAppDataDirectory(dataDirectory());
    setAppDefaultsFile(defaultsFile());
}

TestEnvironment::~TestEnvironment()
{
    // Runs before m_dir deletes its folder, and also replaces any secret store the test installed.
    installProcessDefaults();
}

QString TestEnvironment::dataDirectory() const
{
    return m_dir.path() + QStringLiteral("/data");
}

QString TestEnvironment::defaultsFile() const
{
    return m_dir.path() + QStringLiteral("/settings.ini");
}

QString TestEnvironment::path(const QString &name) const
{
    return m_dir.path() + u'/' + name;
}

void TestEnvironment::installProcessDefaults()
{
    // Static, so later calls return to the same folder and what was written there remains.
    static QTemporaryDir processDir;
    setAppDataDirectory(processDir.path() + QStringLiteral("/data"));
    setAppDefaultsFile(processDir.path() + QStringLiteral("/settings.ini"));
    // No test reaches the desktop keyring; a test that needs its own keyring installs it.
    setSecretStore(std::make_shared<InMemorySecretStore>());
}
