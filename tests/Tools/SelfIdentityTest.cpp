/*
 * Checks how a person's own name, the assistant's name and the birthday move between a key-to-text
 * profile and typed values, and how long numbers in a text give way to placeholders. The birthday
 * and masking tests call functions on plain values and need no fixture. The name test uses the
 * fixture's in-memory store and preferences. It runs as one sequence in which refresh carries
 * values in both directions, so each expectation there depends on the writes and refreshes before
 * it.
 */
#include "SelfIdentity.h"

#include "TestSettings.h"
#include "DataStore.h"
#include "ProfileEntry.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class SelfIdentityTest : public OndravaTest
{
protected:
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    TestSettings made;
    // Bound through made, so made must stay declared first: members are initialised in declaration
    // order.
    UserPreferences &settings = made.preferences;

    // A missing key gives the same empty text as a stored empty one, so a test that must tell them
    // apart asks contains() instead.
    QString profile(const QString &key) { return store->profileValues().value(key); }
};

} // namespace

TEST(SelfIdentityBirthday, ParsesStoredTexts)
{
    // The year may be missing and month or day may have one digit. The day is not checked against
    // its month (1990-02-31 passes), but month 13 is refused. The year of a refused row is not
    // compared.
    const struct
    {
        const char *text;
        bool valid;
        std::optional<qint64> year;
        int month, day;
    } cases[] = {
        {"--03-05", true, std::nullopt, 3, 5}, {"1990-3-5", true, 1990, 3, 5}, {"03-05", false, {}, 0, 0},
        {"1990--03-05", true, 1990, 3, 5},     {"1990-02-31", true, 1990, 2, 31}, {"1990-13-01", false, {}, 0, 0},
        {"--02-30", true, std::nullopt, 2, 30}, {" 2001-01-01 ", true, 2001, 1, 1}, {"x-01-01", false, {}, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = SelfIdentity::parseBirthday(QString::fromUtf8(c.text));
        // Ends the whole test on a mismatch, because the checks below dereference parsed.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(parsed->year, c.year);
            EXPECT_EQ(parsed->month, c.month);
            EXPECT_EQ(parsed->day, c.day);
        }
    }
    EXPECT_FALSE(SelfIdentity::parseBirthday(std::nullopt));

    // A self_birthday without a year stays without one: birth_year 1990 is not used to complete
    // it.
    EXPECT_EQ(SelfIdentity::selfBirthday({{QStringLiteral("self_birthday"), QStringLiteral("--03-05")},
                                          {QStringLiteral("birth_year"), QStringLiteral("1990")}}),
              (SelfBirthday{std::nullopt, 3, 5, false}));
    // With no self_birthday, birth_year alone gives a birthday that has a year but no month or
    // day.
    EXPECT_EQ(SelfIdentity::selfBirthday({{QStringLiteral("birth_year"), QStringLiteral(" 1990 ")}}),
              (SelfBirthday{1990, std::nullopt, std::nullopt, false}));
    // The word "true" does not set the lunar flag; the stored form is "1", as the fields below
    // show.
    EXPECT_FALSE(SelfIdentity::selfBirthday({{QStringLiteral("self_birthday"), QStringLiteral("--03-05")},
                                             {QStringLiteral("self_birthday_lunar"), QStringLiteral("true")}})
                     ->lunar);

    auto fields = SelfIdentity::profileBirthdayFields({1990, std::nullopt, std::nullopt, false});
    // The size is checked because value() cannot show whether self_birthday is present but empty
    // or not there at all.
    EXPECT_EQ(fields.size(), 3);
    EXPECT_EQ(fields.value(QStringLiteral("self_birthday")), QString());
    EXPECT_EQ(fields.value(QStringLiteral("birth_year")), QStringLiteral("1990"));
    fields = SelfIdentity::profileBirthdayFields({std::nullopt, 3, 5, true});
    EXPECT_EQ(fields.value(QStringLiteral("self_birthday")), QStringLiteral("--03-05"));
    EXPECT_EQ(fields.value(QStringLiteral("self_birthday_lunar")), QStringLiteral("1"));
    // Lunar 1990, twelfth month: the Gregorian birth year is 1991.
    fields = SelfIdentity::profileBirthdayFields({1990, 12, 20, true});
    // self_birthday keeps the lunar date as given, so its year can differ from birth_year.
    EXPECT_EQ(fields.value(QStringLiteral("self_birthday")), QStringLiteral("1990-12-20"));
    EXPECT_EQ(fields.value(QStringLiteral("birth_year")), QStringLiteral("1991"));
}

TEST(SelfIdentityBirthday, NextOccurrence)
{
    // 29 February falls on the 28th in a common year. From 1 March 2025 that day has passed, so
    // the next is 2026-02-28; from 1 March 2027 it is the real 29th of 2028.
    const SelfBirthday leap{std::nullopt, 2, 29, false};
    EXPECT_EQ(SelfIdentity::nextBirthday(Day{2025, 1, 10}, leap), (Day{2025, 2, 28}));
    EXPECT_EQ(SelfIdentity::nextBirthday(Day{2025, 3, 1}, leap), (Day{2026, 2, 28}));
    EXPECT_EQ(SelfIdentity::nextBirthday(Day{2027, 3, 1}, leap), (Day{2028, 2, 29}));
    // A birthday that falls today is the next one, not the one a year later.
    EXPECT_EQ(SelfIdentity::nextBirthday(Day{2025, 3, 5}, SelfBirthday{1990, 3, 5, false}), (Day{2025, 3, 5}));
    // A year alone names no day that could come round, so there is no result.
    EXPECT_FALSE(SelfIdentity::nextBirthday(Day{2025, 3, 5}, SelfBirthday{1990, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(SelfIdentity::birthdayText({1990, std::nullopt, std::nullopt, false}, QStringLiteral("zh")),
              QStringLiteral("1990 年"));
}

TEST_F(SelfIdentityTest, ProfileWinsAndSettingsFillIt)
{
    // The profile is still empty here, so refresh fills it from the preferences, without the outer
    // spaces.
    settings.setUserName(QStringLiteral(" 小林 "));
    settings.setAssistantName(QStringLiteral("栖语"));
    SelfIdentity::refresh(*store, settings);
    EXPECT_EQ(profile(QStringLiteral("self_nickname")), QStringLiteral("小林"));
    EXPECT_EQ(profile(QStringLiteral("assistant_name")), QString()); // a built-in name is not copied

    // The profile now holds both names while the preferences still hold the old ones; the next
    // refresh overwrites the preferences.
    SelfIdentity::storeProfileValue(*store, QStringLiteral("assistant_name"), QStringLiteral("小助"));
    SelfIdentity::storeProfileValue(*store, QStringLiteral("self_nickname"), QStringLiteral("阿明"));
    SelfIdentity::refresh(*store, settings);
    EXPECT_EQ(settings.userName(), QStringLiteral("阿明"));
    EXPECT_EQ(settings.assistantName(), QStringLiteral("小助"));
    EXPECT_EQ(SelfIdentity::userName(*store, settings), qMakePair(QStringLiteral("阿明"), QString()));

    // A text of white space alone removes the key instead of storing an empty value.
    SelfIdentity::storeProfileValue(*store, QStringLiteral("self_nickname"), QStringLiteral("\n"));
    EXPECT_FALSE(store->profileValues().contains(QStringLiteral("self_nickname")));
    // A blank name sets 岚朵 in the preferences and also writes it to the profile, whereas the
    // refresh above left 栖语 out of it.
    SelfIdentity::setAssistantName(*store, settings, QStringLiteral("   "));
    EXPECT_EQ(settings.assistantName(), QStringLiteral("岚朵"));
    EXPECT_EQ(profile(QStringLiteral("assistant_name")), QStringLiteral("岚朵"));
}

TEST(SelfIdentityMasking, NumbersBecomePlaceholdersDatesStay)
{
    // A repeated number reuses its placeholder, so three masked places give two entries. Both date
    // forms stay, as do the shorter AB-123 and A1234.
    const auto masked = SelfIdentity::maskNumbers(
        QStringLiteral("卡号 AB12345678，再说一次 AB12345678；日期 2024-01-15 与 20240115，AB-123，AB-1234，A1234。"));
    EXPECT_EQ(masked.text, QStringLiteral("卡号 [号码1]，再说一次 [号码1]；日期 2024-01-15 与 20240115，AB-123，[号码2]，A1234。"));
    EXPECT_EQ(masked.placeholders.size(), 2);
    EXPECT_EQ(masked.placeholders.value(QStringLiteral("[号码1]")), QStringLiteral("AB12345678"));
    // Hyphens around a number stay outside its placeholder.
    EXPECT_EQ(SelfIdentity::maskNumbers(QStringLiteral("--123456--")).text, QStringLiteral("--[号码1]--"));

    // A megabyte of hyphens and letters runs in linear time.
    QString big;
    for (int i = 0; i < 100000; ++i)
        big += QStringLiteral("a-b-c-d-1-");
    big += QString(500000, u'-');
    QElapsedTimer timer;
    timer.start();
    const auto result = SelfIdentity::maskNumbers(big);
    // The text has 1,000,000 characters of pieces and 500,000 hyphens. Two seconds is a loose
    // limit for one pass, but a scan that starts again at each hyphen would far exceed it.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_EQ(result.placeholders.size(), 1);
}
