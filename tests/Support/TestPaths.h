#pragma once

#include <QString>
#include <QStringView>

// Where a test finds what it reads, looked up when it runs: files of the checkout by their path
// under the source root, and the build's helper programs, which sit beside the test programs.
// No compile line names a folder of its checkout, so ccache reuses every test object in another
// clone, and the sources join their batches.
namespace TestPaths {

// `relative` under the source root, e.g. "tests/Store/fixtures/lunar-reference.txt".
QString source(QStringView relative);

// A program of this build by its target's name, e.g. "ondrava" or "ondrava_fill_probe".
QString program(QStringView name);

} // namespace TestPaths
