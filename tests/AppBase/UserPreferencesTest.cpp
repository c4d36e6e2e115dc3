/*
 * Checks how UserPreferences reads, repairs and writes the settings kept in the app defaults.
 * Tests put raw values into the store or use the setters, then build a second UserPreferences on
 * the same store to see what a later reader gets. The rest covers when change signals fire, how a
 * stored policy outranks the default for a risk, and how preset texts are recognised in both
 * languages.
 */
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "TestEnvironment.h"
#include "UserPreferences.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

class UserPreferencesTest : public OndravaTest
{
protected:
    AppDefaults &d() { return appDefaults(); }
};

TEST_F(UserPreferencesTest, ReadDefaultsAndRejectBadValues)
{
    // Each bad value falls back by itself: "Dark" fails on its capital, "maybe" is no switch
    // value, and "nan" is no usable amount.
    d().setValue("appearance", "Dark");
    d().setValue("push_briefing", "maybe");
    d().setValue("proactive_care", false);
    d().setValue("monthly_budget", "nan");
    d().setValue("avatar", "three");
    // One entry that is not text discards the whole map, so the valid "DENY" goes too.
    d().setValue("policies", QVariantMap{{"web_search", "DENY"}, {"delete_record", 5}});
    UserPreferences settings(d());
    EXPECT_EQ(settings.appearance(), u"system");
    EXPECT_TRUE(settings.pushBriefing());
    EXPECT_FALSE(settings.proactiveCare());
    EXPECT_TRUE(settings.usageStats());
    EXPECT_EQ(settings.monthlyBudget(), 0);
    EXPECT_EQ(settings.avatar(), 0);
    EXPECT_TRUE(settings.policies().isEmpty());
    EXPECT_EQ(settings.personality(), QString::fromUtf8(UserPreferences::personalityPresets()[0].text));
    EXPECT_TRUE(UserPreferences::defaultAssistantNames().contains(settings.assistantName()));

    const struct {
        const char *stored;
        const char *read;
    } appearances[] = {{"", "system"}, {"light", "light"}, {"dark", "dark"}, {"LIGHT", "system"}};
    for (const auto &c : appearances) {
        d().setValue("appearance", c.stored);
        // Built anew for each case, so the value is read from the store and not from an earlier
        // object.
        EXPECT_EQ(UserPreferences(d()).appearance(), QString::fromUtf8(c.read)) << c.stored;
    }
}

TEST_F(UserPreferencesTest, AssignmentWritesBackButNotifiesOnlyOnChange)
{
    UserPreferences settings(d());
    QSignalSpy spy(&settings, &UserPreferences::userNameChanged);
    // The name was empty already, so no signal fires, yet the key is written. A stored empty name
    // differs from one that was never set.
    settings.setUserName(QString());
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(d().contains("user_name"));
    settings.setUserName(QStringLiteral("小林"));
    settings.setUserName(QStringLiteral("小林"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(UserPreferences(d()).userName(), u"小林");

    // The consent decides which services may be asked: its changes are announced.
    QSignalSpy consent(&settings, &UserPreferences::aiConsentChanged);
    // Consent starts as false, so this call is silent and the next one gives the single signal.
    settings.setAiConsent(false);
    settings.setAiConsent(true);
    EXPECT_EQ(consent.count(), 1);
    settings.setMonthlyBudget(3000.5);
    settings.setPolicies({{QStringLiteral("web_search"), QStringLiteral("ASK")}});
    UserPreferences reread(d());
    EXPECT_TRUE(reread.aiConsent());
    EXPECT_EQ(reread.monthlyBudget(), 3000.5);
    EXPECT_EQ(reread.policies().value("web_search"), u"ASK");
}

TEST_F(UserPreferencesTest, PolicyOverridesOnlyExactRawValues)
{
    UserPreferences settings(d());
    // "auto" is not the exact "AUTO", so "a" falls back to the default for Delete, which is Ask.
    // The exact values of "b" and "c" win over the risk.
    settings.setPolicies({{"a", "auto"}, {"b", "DENY"}, {"c", "AUTO"}});
    EXPECT_EQ(settings.policy("a", Risk::Delete), Policy::Ask);
    EXPECT_EQ(settings.policy("b", Risk::Read), Policy::Deny);
    EXPECT_EQ(settings.policy("c", Risk::External), Policy::Auto);
    // Without an entry the risk decides: Write runs by itself, External asks.
    EXPECT_EQ(settings.policy("none", Risk::Write), Policy::Auto);
    EXPECT_EQ(settings.policy("none", Risk::External), Policy::Ask);
}

TEST_F(UserPreferencesTest, PersonalityPresetsInBothLanguages)
{
    const QString gentle = QString::fromUtf8(UserPreferences::personalityPresets()[0].text);
    const QString english = localizedText(gentle, QStringLiteral("en"));
    ASSERT_NE(english, gentle);
    // The index counts from 1, so preset [0] gives 1, and a newline at the end does not matter. A
    // text that is no preset has no index.
    EXPECT_EQ(UserPreferences::presetIndex(gentle + u'\n'), 1);
    EXPECT_EQ(UserPreferences::presetIndex(english), 1);
    EXPECT_EQ(UserPreferences::presetText(gentle + u'\n', QStringLiteral("en")), english);
    EXPECT_EQ(UserPreferences::presetText(english, QStringLiteral("zh")), gentle);
    // The user's own wording is returned as it is, whatever the language.
    EXPECT_EQ(UserPreferences::presetText(QStringLiteral("随便"), QStringLiteral("en")), u"随便");
    EXPECT_FALSE(UserPreferences::presetIndex(QStringLiteral("随便")));
    // An old default name leads to its successor and still counts as a default, not as a name the
    // user chose.
    EXPECT_EQ(UserPreferences::legacyAssistantNames().value(QStringLiteral("栖语")), u"岚朵");
    EXPECT_TRUE(UserPreferences::defaultAssistantNames().contains(QStringLiteral("栖语")));
}
