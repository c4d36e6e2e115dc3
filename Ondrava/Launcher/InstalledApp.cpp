#include "InstalledApp.h"

#include <QHashFunctions>

namespace {

// Unicode scalar order of the composed forms (UTF-16 order differs above the surrogates).
int compareScalars(const QString &a, const QString &b)
{
    const QList<uint> x = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> y = b.normalized(QString::NormalizationForm_C).toUcs4();
    const bool less = std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    if (less)
        return -1;
    return x == y ? 0 : 1;
}

} // namespace

bool InstalledApp::alphabeticalOrder(const InstalledApp &a, const InstalledApp &b)
{
    const int bySortKey = compareScalars(a.keys.sortKey, b.keys.sortKey);
    if (bySortKey != 0)
        return bySortKey < 0;
    return compareScalars(a.name, b.name) < 0;
}

size_t qHash(const InstalledApp &app, size_t seed)
{
    return qHashMulti(seed, app.id, app.url, app.name, app.aliases, app.keys, app.category.value_or(QString()),
                      app.category.has_value());
}
