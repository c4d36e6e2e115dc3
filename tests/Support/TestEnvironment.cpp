#include "TestEnvironment.h"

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
    static QTemporaryDir processDir;
    setAppDataDirectory(processDir.path() + QStringLiteral("/data"));
    setAppDefaultsFile(processDir.path() + QStringLiteral("/settings.ini"));
}
