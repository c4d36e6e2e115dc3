#include "TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// The build writes the source root beside the programs when it is configured (tests/Support's
// CMakeLists): a file read here, not a definition compiled in.
QString sourceRoot()
{
    static const QString root = [] {
        QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-source-root.txt"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The test cannot find the source root: %s is missing (configure the build again)",
                   qPrintable(file.fileName()));
        return QDir::cleanPath(QString::fromUtf8(file.readAll()).trimmed());
    }();
    return root;
}

} // namespace

namespace TestPaths {

QString source(QStringView relative)
{
    return sourceRoot() + u'/' + relative.toString();
}

QString program(QStringView name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name.toString();
}

} // namespace TestPaths
