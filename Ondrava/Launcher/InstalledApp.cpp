#include "InstalledApp.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

// Unicode scalar order of the composed forms (UTF-16 order differs above the surrogates).
QList<uint> scalars(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toUcs4();
}

int compareScalars(const QList<uint> &x, const QList<uint> &y)
{
    const bool less = std::lexicographical_compare(x.cbegin(), x.cend(), y.cbegin(), y.cend());
    if (less)
        return -1;
    return x == y ? 0 : 1;
}

} // namespace

void InstalledApp::sortAlphabetically(QList<InstalledApp> &apps)
{
    // Composing and widening both texts in every comparison made sorting two thousand
    // entries cost tens of milliseconds: each app's are made once.
    struct Keyed
    {
        QList<uint> sortKey;
        QList<uint> name;
        qsizetype at;
    };
    QList<Keyed> keyed;
    keyed.reserve(apps.size());
    for (qsizetype at = 0; at < apps.size(); ++at)
        keyed.append({scalars(apps.at(at).keys.sortKey), scalars(apps.at(at).name), at});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int bySortKey = compareScalars(a.sortKey, b.sortKey);
        if (bySortKey != 0)
            return bySortKey < 0;
        return compareScalars(a.name, b.name) < 0;
    });
    QList<InstalledApp> sorted;
    sorted.reserve(apps.size());
    for (const Keyed &each : std::as_const(keyed))
        sorted.append(apps.at(each.at));
    apps = std::move(sorted);
}

size_t qHash(const InstalledApp &app, size_t seed)
{
    return qHashMulti(seed, app.id, app.url, app.name, app.aliases, app.keys, app.category.value_or(QString()),
                      app.category.has_value());
}
