/*
 * Picks the interface language and renders texts keyed by their Chinese wording in it. The
 * localized functions fetch a language's bundle from a process-wide cache and ask it for the text,
 * falling back to the key. A language bound on the thread outranks the system's preference.
 * Separately, the same translation files can be installed into the application, which the main
 * bundle then answers from.
 */
#include "AppLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QMap>
#include <QTranslator>

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

// One value per thread: an override bound on one thread leaves texts built on others unchanged.
thread_local std::optional<QString> t_languageOverride;

struct BundleCache
{
    std::mutex lock;
    QString directory = QStringLiteral(":/i18n");
    // A null entry records that a language has no bundle, so its files are not searched for again.
    QMap<QString, std::shared_ptr<const LanguageBundle>> bundles;
};

BundleCache &cache()
{
    static BundleCache instance;
    return instance;
}

const char *const kMonthNamesShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const kMonthNamesLong[12] = {"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};

// Every role compiles its English texts to "<Role>_en.qm". Matched by hand, as the
// "*_en.qm" name filter would: a filter sets up a regular expression compiler at start.
QStringList englishTranslationFiles(const QDir &dir)
{
    // Sorting by name fixes the load order, and with it which file answers when two translate the
    // same key.
    QStringList files = dir.entryList(QDir::Files, QDir::Name);
    files.removeIf([](const QString &file) { return !file.endsWith(QLatin1String("_en.qm"), Qt::CaseInsensitive); });
    return files;
}

} // namespace

LanguageBundle::LanguageBundle(QString name, bool main)
    : m_name(std::move(name)), m_main(main)
{
}

LanguageBundle::~LanguageBundle() = default;

QString LanguageBundle::text(const QString &key, const char *context) const
{
    if (m_main)
        return QCoreApplication::translate(context, key.toUtf8().constData());
    const QByteArray source = key.toUtf8();
    // The first translator with a non-empty text wins. The Chinese bundle has no translators, so
    // it falls through to the key.
    for (const auto &translator : m_translators) {
        const QString found = translator->translate(context, source.constData());
        if (!found.isEmpty())
            return found;
    }
    return key;
}

QString LanguageBundle::text(const QString &key, qint64 count, const char *context) const
{
    // Translators choose the form from an int of 0 or more (a negative one gets the first form):
    // "-3 days" takes the form of 3, and a count past the int range the form of its end.
    const quint64 size = count < 0 ? quint64(-(count + 1)) + 1 : quint64(count);
    // The size above is built from count + 1 because negating the lowest qint64 would overflow; -3
    // gives 2 + 1 = 3.
    const int form = int(std::min<quint64>(size, std::numeric_limits<int>::max()));
    const QByteArray source = key.toUtf8();
    QString found;
    if (m_main) {
        // The application's translate fills "%n" itself, with the int it was given.
        found = QCoreApplication::translate(context, source.constData(), nullptr, form);
        const QString shown = QString::number(form);
        // When the form differs from the count, its number is swapped for the real one: -3 is
        // looked up as 3, and "3 days" becomes "-3 days".
        const qsizetype at = form == count ? -1 : found.indexOf(shown);
        if (at >= 0)
            found.replace(at, shown.size(), QString::number(count));
        return found;
    }
    for (const auto &translator : m_translators) {
        found = translator->translate(context, source.constData(), nullptr, form);
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty())
        found = key;
    // QTranslator leaves "%n" in place, unlike the application's translate, so it is filled here,
    // also when the key itself is used.
    return found.replace(QLatin1String("%n"), QString::number(count));
}

QString interfaceLanguageFor(const QStringList &preferred)
{
    // Later entries are ignored: "zh-TW" first gives "zh", but "fr" before "zh" gives "en".
    const QString first = preferred.isEmpty() ? QStringLiteral("en") : preferred.first();
    return first.startsWith(u"zh") ? QStringLiteral("zh") : QStringLiteral("en");
}

QString currentLanguage()
{
    if (t_languageOverride)
        return *t_languageOverride;
    return interfaceLanguageFor(QLocale::system().uiLanguages());
}

std::optional<QString> languageOverride()
{
    return t_languageOverride;
}

LanguageOverride::LanguageOverride(const QString &language)
    : m_previous(t_languageOverride)
{
    // The earlier value was saved in the initialiser list, so overrides can nest.
    t_languageOverride = language;
}

LanguageOverride::~LanguageOverride()
{
    // Puts back the outer override, or none. Nested ones must end in reverse order, on the thread
    // that made them.
    t_languageOverride = m_previous;
}

QString bundleName(const QString &language)
{
    return language == u"en" ? QStringLiteral("en") : QStringLiteral("zh-Hans");
}

std::shared_ptr<const LanguageBundle> bundleForLanguage(const QString &language)
{
    const QString name = bundleName(language);
    auto &c = cache();
    // Held through loading as well, so two threads asking at once do not load the same bundle
    // twice.
    std::lock_guard guard(c.lock);
    if (auto it = c.bundles.constFind(name); it != c.bundles.constEnd())
        return *it;

    std::shared_ptr<LanguageBundle> bundle(new LanguageBundle(name, false));
    if (name == u"en") {
        // Every role's English texts together are the English bundle.
        const QDir dir(c.directory);
        const QStringList files = englishTranslationFiles(dir);
        for (const QString &file : files) {
            auto translator = std::make_unique<QTranslator>();
            // A file that fails to load is dropped, and the others still serve.
            if (translator->load(dir.filePath(file)))
                bundle->m_translators.push_back(std::move(translator));
        }
        // With nothing loaded the bundle is null rather than empty, which lets callers tell a
        // missing language apart.
        if (bundle->m_translators.empty())
            bundle.reset();
    }
    c.bundles.insert(name, bundle);
    return bundle;
}

std::shared_ptr<const LanguageBundle> localizationBundle()
{
    // An override whose bundle is missing falls through to the application's translators.
    if (t_languageOverride) {
        if (auto bundle = bundleForLanguage(*t_languageOverride))
            return bundle;
    }
    static const std::shared_ptr<const LanguageBundle> mainBundle(new LanguageBundle(QStringLiteral("main"), true));
    return mainBundle;
}

QString localizedText(const QString &key, const QString &language, const char *context)
{
    const auto bundle = bundleForLanguage(language);
    return bundle ? bundle->text(key, context) : key;
}

QString localizedText(const QString &key, const char *context)
{
    return localizedText(key, currentLanguage(), context);
}

QString joinSentences(const QStringList &sentences)
{
    QStringList present = sentences;
    // Empty entries go first, or English would get doubled spaces where they stood.
    present.removeAll(QString());
    return present.join(currentLanguage() == u"en" ? QStringLiteral(" ") : QString());
}

QString localizedCount(const QString &key, qint64 count, const QString &language, const char *context)
{
    if (const auto bundle = bundleForLanguage(language))
        return bundle->text(key, count, context);
    // Even without a bundle the count is filled in, so no raw "%n" is shown.
    return QString(key).replace(QLatin1String("%n"), QString::number(count));
}

QString localizedCount(const QString &key, qint64 count, const char *context)
{
    return localizedCount(key, count, currentLanguage(), context);
}

QString monthDayText(int month, int day, const QString &language)
{
    // The index wraps into 0 to 11 for any month near the range: 3 gives 14 % 12 = 2, "Mar", and 0
    // gives 11, "Dec". The second + 12 corrects negative remainders.
    if (language == u"en")
        return QStringLiteral("%1 %2").arg(QLatin1String(kMonthNamesShort[((month + 11) % 12 + 12) % 12])).arg(day);
    return QStringLiteral("%1月%2日").arg(month).arg(day);
}

QString monthText(int month, const QString &language)
{
    if (language == u"en")
        return QLatin1String(kMonthNamesLong[((month + 11) % 12 + 12) % 12]);
    return QStringLiteral("%1 月").arg(month);
}

void installInterfaceTranslators()
{
    // Texts are written in Chinese in the source, so that interface needs no translators.
    if (currentLanguage() != u"en")
        return;
    auto &c = cache();
    const QDir dir(c.directory);
    for (const QString &file : englishTranslationFiles(dir)) {
        // Installing does not pass ownership; the application as parent deletes the translator at
        // its end.
        auto *translator = new QTranslator(QCoreApplication::instance());
        if (translator->load(dir.filePath(file)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}

void setLanguageResourceDirectory(const QString &directory)
{
    auto &c = cache();
    std::lock_guard guard(c.lock);
    c.directory = directory;
    // Bundles loaded from the old directory must go, null entries included. Callers still holding
    // one keep it alive through their pointer.
    c.bundles.clear();
}
