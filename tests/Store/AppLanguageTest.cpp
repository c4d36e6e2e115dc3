/*
 * Checks language selection, translated text lookup, count and month formatting, and region
 * parsing against fixed expected strings. Lookups use the Chinese source text as key, so a missing
 * bundle or entry shows up as that key coming back. The tests share state: the resource directory
 * and installed translators belong to the whole process, while a language override belongs to one
 * thread. Tests that change shared state therefore put it back before they end.
 */
#include "AppLanguage.h"
#include "Region.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

#include <limits>
#include <thread>

TEST(AppLanguage, InterfaceLanguageFollowsFirstPreferredLanguage)
{
    // The first entry alone decides: {"fr-FR", "zh-CN"} gives "en", without moving on to the
    // Chinese entry behind it. An empty list also gives "en".
    const struct {
        QStringList preferred;
        const char *language;
    } cases[] = {
        {{"zh-Hant-TW", "en-US"}, "zh"},
        {{"zh-CN"}, "zh"},
        {{"zh"}, "zh"},
        {{"en-GB", "zh-CN"}, "en"},
        {{"fr-FR", "zh-CN"}, "en"},
        {{}, "en"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(interfaceLanguageFor(c.preferred), QString::fromLatin1(c.language)) << c.preferred.join(',').toStdString();
}

TEST(AppLanguage, OverrideIsScopedToItsThreadAndReturnedUnchanged)
{
    // Captured rather than hard-coded, since the language outside an override can differ between
    // machines.
    const QString outside = currentLanguage();
    {
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_EQ(currentLanguage(), u"en");
        EXPECT_EQ(localizationBundle()->text(QStringLiteral("美国")), u"United States");
        QString other;
        // A new thread starts without the override, so it must see the outer language even while
        // "en" is active here. The join comes before the read of other, which keeps the two
        // threads from racing on it.
        std::thread([&] { other = currentLanguage(); }).join();
        EXPECT_EQ(other, outside);
        {
            LanguageOverride chinese(QStringLiteral("zh"));
            EXPECT_EQ(currentLanguage(), u"zh");
            EXPECT_EQ(localizationBundle()->text(QStringLiteral("美国")), u"美国");
        }
        EXPECT_EQ(currentLanguage(), u"en");
        // Stacked in the same scope as english, so destruction in reverse order must unwind
        // "en-GB" first, then "en", leaving no override at all.
        LanguageOverride british(QStringLiteral("en-GB"));
        EXPECT_EQ(currentLanguage(), u"en-GB");
        // The tag is not shortened to "en" here, unlike in interfaceLanguageFor: "en-GB" selects
        // the "zh-Hans" bundle.
        EXPECT_EQ(bundleName(currentLanguage()), u"zh-Hans");
    }
    EXPECT_EQ(currentLanguage(), outside);
    EXPECT_FALSE(languageOverride().has_value());
}

TEST(AppLanguage, BundlesAreCachedAndMissingEnglishFallsBackToKey)
{
    auto english = bundleForLanguage(QStringLiteral("en"));
    ASSERT_TRUE(english);
    // Comparing addresses, not contents, proves that the second call returns the cached object.
    EXPECT_EQ(english.get(), bundleForLanguage(QStringLiteral("en")).get());
    EXPECT_EQ(localizedText(QStringLiteral("中国大陆"), QStringLiteral("en")), u"Mainland China");
    EXPECT_EQ(localizedText(QStringLiteral("中国大陆"), QStringLiteral("zh")), u"中国大陆");
    EXPECT_EQ(localizedText(QStringLiteral("没有这个词"), QStringLiteral("en")), u"没有这个词");

    QTemporaryDir empty;
    // The English bundle was already cached above, so the null result that follows also shows that
    // a directory change stops the old entry from being served.
    setLanguageResourceDirectory(empty.path());
    EXPECT_FALSE(bundleForLanguage(QStringLiteral("en")));
    EXPECT_EQ(localizedText(QStringLiteral("中国大陆"), QStringLiteral("en")), u"中国大陆");
    setLanguageResourceDirectory(QStringLiteral(":/i18n"));
    EXPECT_TRUE(bundleForLanguage(QStringLiteral("en")));
}

TEST(AppLanguage, BundleLoadsOnceUnderConcurrentUse)
{
    setLanguageResourceDirectory(QStringLiteral(":/i18n"));
    // Sized up front so that each thread writes its own element and the vector never reallocates;
    // no lock is needed. The pointers are only compared, never dereferenced.
    std::vector<const LanguageBundle *> seen(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { seen[i] = bundleForLanguage(QStringLiteral("en")).get(); });
    for (auto &t : threads)
        t.join();
    for (auto *bundle : seen)
        EXPECT_EQ(bundle, seen.front());
}

TEST(AppLanguage, CountTextsTakeTheFormOfTheirCount)
{
    setLanguageResourceDirectory(QStringLiteral(":/i18n"));
    const QString key = QStringLiteral("还有 %n 天");
    const struct
    {
        // The qint64 minimum has no positive counterpart in its type, so its size cannot be
        // obtained by simply negating it.
        const char *language;
        qint64 count;
        const char *text;
    } cases[] = {
        {"en", 1, "1 day left"},
        {"en", 2, "2 days left"},
        {"en", 0, "0 days left"},
        // Past what a translator counts in: the plural form, the whole number.
        {"en", 3'000'000'000, "3000000000 days left"},
        // Below zero the form follows the size, as it does above.
        {"en", -1, "-1 day left"},
        {"en", -3, "-3 days left"},
        {"en", -3'000'000'000, "-3000000000 days left"},
        {"en", std::numeric_limits<qint64>::min(), "-9223372036854775808 days left"},
        {"zh", 1, "还有 1 天"},
        {"zh", 12345, "还有 12345 天"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(localizedCount(key, c.count, QString::fromLatin1(c.language)), QString::fromUtf8(c.text));
    }
    // No entry: the key with its count.
    EXPECT_EQ(localizedCount(QStringLiteral("没有这个词 %n"), 1, QStringLiteral("en")), u"没有这个词 1");

    // The installed translations (none here) fill the count the same way, however large.
    QStringList installed;
    // No override exists on this new thread, so the texts come through the application's
    // translators. With none installed, the key itself is filled in: 7 gives "还有 7 天".
    std::thread([&] {
        for (const qint64 count : {qint64(7), qint64(3'000'000'000), qint64(-3'000'000'000), qint64(-1)})
            installed << localizationBundle()->text(key, count);
    }).join();
    EXPECT_EQ(installed, (QStringList{u"还有 7 天"_qs, u"还有 3000000000 天"_qs, u"还有 -3000000000 天"_qs, u"还有 -1 天"_qs}));

    // With English installed, as an English desktop has it.
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral(":/i18n/Store_en.qm")));
    // Installation does not transfer ownership, and it affects the whole application. The
    // translator is removed before the results are compared, so later tests do not pick up
    // English.
    QCoreApplication::installTranslator(&english);
    installed.clear();
    std::thread([&] {
        for (const qint64 count : {qint64(1), qint64(-1), qint64(-3), qint64(3'000'000'000), qint64(-3'000'000'000)})
            installed << localizationBundle()->text(key, count);
    }).join();
    QCoreApplication::removeTranslator(&english);
    EXPECT_EQ(installed, (QStringList{u"1 day left"_qs, u"-1 day left"_qs, u"-3 days left"_qs,
                                      u"3000000000 days left"_qs, u"-3000000000 days left"_qs}));
}

TEST(AppLanguage, MonthTexts)
{
    // Months count from 1, so 1 is January and 12 is December.
    EXPECT_EQ(monthDayText(3, 7, QStringLiteral("en")), u"Mar 7");
    EXPECT_EQ(monthDayText(3, 7, QStringLiteral("zh")), u"3月7日");
    EXPECT_EQ(monthDayText(12, 31, QStringLiteral("en")), u"Dec 31");
    EXPECT_EQ(monthText(12, QStringLiteral("zh")), u"12 月");
    EXPECT_EQ(monthText(12, QStringLiteral("en")), u"December");
    EXPECT_EQ(monthText(1, QStringLiteral("en")), u"January");
}

TEST(Region, RawValuesAndCodes)
{
    EXPECT_EQ(Region::allCases(), (QList<Region>{Region::cn, Region::us, Region::other}));
    EXPECT_EQ(Region::fromRawValue(QStringLiteral("us")), Region(Region::us));
    // Raw values match by exact case, whereas fromLocaleRegion accepts both "CN" and "cn".
    EXPECT_FALSE(Region::fromRawValue(QStringLiteral("US")));
    const struct
    {
        // Optional so that a null string and no value at all can be tested separately; both end as
        // Region::other.
        std::optional<QString> identifier;
        Region expected;
    } cases[] = {
        {QStringLiteral(" us\t"), Region::us}, {QStringLiteral("CN"), Region::cn}, {QStringLiteral("cn"), Region::cn},
        {QStringLiteral("HK"), Region::other}, {QStringLiteral("TW"), Region::other},
        // Only spaces and tabs are stripped.
        {QStringLiteral("\nUS"), Region::other}, {QString(), Region::other}, {std::nullopt, Region::other},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.identifier.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(Region::fromLocaleRegion(c.identifier), c.expected);
    }
}

TEST(Region, LabelNamesTheSystemRegion)
{
    // The expected name is built from the machine's own region, so the test holds wherever it
    // runs.
    const QString name = Region::name(Region::fromLocaleRegion(Region::systemRegionCode()), QStringLiteral("zh"));
    EXPECT_EQ(Region::label(QStringLiteral("zh")), QStringLiteral("自动（%1）").arg(name));
    EXPECT_EQ(Region::name(Region::cn, QStringLiteral("zh")), u"中国大陆");
    EXPECT_TRUE(Region::label(QStringLiteral("en")).startsWith(u"Automatic ("));
}

