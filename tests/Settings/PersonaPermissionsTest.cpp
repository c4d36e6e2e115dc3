#include "AppLanguage.h"
#include "PermissionsScreenModel.h"
#include "PersonaScreenModel.h"
#include "PlatformShims.h"
#include "ProfileEntry.h"
#include "QmlTestHelpers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"
#include "Tool.h"
#include "ToolPolicy.h"

#include <gtest/gtest.h>

namespace {

class PersonaPermissionsTest : public OndravaTest
{
};

QString profile(DataStore &store, const QString &key)
{
    const auto entry = store.first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == key);
    return entry ? entry->value() : QStringLiteral("<none>");
}

TEST_F(PersonaPermissionsTest, PersonaKeepsUntouchedDefaultsAndCutsNames)
{
    struct Case
    {
        const char *language;
        const char *stored;
        const char *typed;    // null: left as shown
        const char *expected;
    };
    for (const Case &c : {Case{"en", "岚朵", nullptr, "岚朵"}, Case{"en", "栖语", nullptr, "栖语"},
                          Case{"zh", "小岚", "", "岚朵"}, Case{"zh", "小岚", "一二三四五六七八九十", "一二三四五六七八"},
                          Case{"en", "岚朵", "Robin", "Robin"}}) {
        SCOPED_TRACE(c.typed ? c.typed : "untouched");
        LanguageOverride language(QString::fromLatin1(c.language));
        SettingsRig rig;
        rig.settings.setAssistantName(QString::fromUtf8(c.stored));
        PersonaScreenModel persona(rig.environment());
        if (QString::fromLatin1(c.language) == "en" && UserPreferences::defaultAssistantNames().contains(c.stored)) {
            EXPECT_EQ(persona.name(), localizedText(QStringLiteral("岚朵"))) << "a built-in name shows translated";
        }
        if (c.typed)
            persona.setName(QString::fromUtf8(c.typed));
        persona.save();
        EXPECT_EQ(rig.settings.assistantName(), QString::fromUtf8(c.expected));
    }

    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    const QString preset = localizedText(QString::fromUtf8(UserPreferences::personalityPresets()[1].text));
    rig.settings.setPersonality(preset);
    rig.settings.setUserName(QStringLiteral("阿明"));
    rig.settings.setAvatar(2);
    {
        PersonaScreenModel persona(rig.environment());
        EXPECT_EQ(persona.personality(), preset);
        EXPECT_EQ(persona.user(), "阿明");
        // Leaving without saving writes nothing.
        persona.setUser(QStringLiteral("别的"));
        persona.setAvatar(4);
    }
    EXPECT_EQ(rig.settings.userName(), "阿明");
    EXPECT_EQ(rig.settings.avatar(), 2);

    PersonaScreenModel persona(rig.environment());
    persona.setUser(QStringLiteral("一二三四五六七八九十一二三四五"));
    persona.setPersonality(QString());
    persona.setAvatar(5);
    persona.save();
    EXPECT_EQ(rig.settings.userName(), "一二三四五六七八九十一二");
    EXPECT_EQ(profile(*rig.store, "self_nickname"), "一二三四五六七八九十一二");
    EXPECT_EQ(rig.settings.personality(), "") << "a custom text is stored as typed, also empty";
    EXPECT_EQ(rig.settings.avatar(), 5);
    EXPECT_EQ(rig.toasts, QStringList{"已保存"});
}

TEST_F(PersonaPermissionsTest, PermissionsListEveryRegisteredToolAndStoreChoices)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    ToolList tools;
    auto tool = [](const char *name, Risk risk) {
        Tool t;
        t.name = QString::fromLatin1(name);
        t.risk = risk;
        t.titleFn = [name] { return QStringLiteral("T-") + QString::fromLatin1(name); };
        return t;
    };
    tools.push_back(tool("search_memory", Risk::Read));
    tools.push_back(tool("delete_item", Risk::Delete));
    tools.push_back(tool("web_search", Risk::Read));
    tools.push_back(tool("make_call", Risk::External));
    // Left out by the agent right now, listed all the same.
    ToolRegistry registry(tools, [](const QString &name) { return name != "web_search"; });
    SettingsDeps env = rig.environment();
    env.registry = &registry;
    rig.settings.setPolicies({{"search_memory", "auto"}, {"not_a_tool", "DENY"}});
    PermissionsScreenModel screen(env);

    const QVariantList groups = screen.groups();
    ASSERT_EQ(groups.size(), 4);
    QStringList headings;
    for (const QVariant &group : groups)
        headings << group.toMap().value("heading").toString();
    EXPECT_EQ(headings, (QStringList{"在" + PlatformText::device() + "上办事", "删除数据", "记录与修改", "读取你的数据"}));
    EXPECT_TRUE(groups[2].toMap().value("rows").toList().isEmpty()) << "an empty group is still headed";
    const QVariantList reads = groups[3].toMap().value("rows").toList();
    ASSERT_EQ(reads.size(), 2);
    EXPECT_EQ(reads[0].toMap().value("name").toString(), "search_memory");
    EXPECT_EQ(reads[0].toMap().value("policy").toString(), "AUTO") << "lower case is no choice: the default";
    EXPECT_EQ(reads[1].toMap().value("name").toString(), "web_search");
    EXPECT_EQ(groups[1].toMap().value("rows").toList()[0].toMap().value("policy").toString(), "ASK");

    screen.setPolicy("delete_item", "DENY");
    screen.setPolicy("delete_item", "ASK");
    screen.setPolicy("make_call", "sometimes");
    const auto stored = rig.settings.policies();
    EXPECT_EQ(stored.value("delete_item"), "ASK") << "the default is stored as an explicit entry";
    EXPECT_EQ(stored.value("not_a_tool"), "DENY");
    EXPECT_FALSE(stored.contains("make_call"));
}

TEST_F(PersonaPermissionsTest, ViewsLoadOffscreen)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    ToolList tools;
    Tool t;
    t.name = QStringLiteral("remember");
    t.risk = Risk::Write;
    tools.push_back(t);
    ToolRegistry registry(tools, [](const QString &) { return true; });
    SettingsDeps env = rig.environment();
    env.registry = &registry;
    SettingsScreens screens(env);
    {
        SettingsView view(QStringLiteral("PersonaScreen {}"), {{"model", QVariant::fromValue(screens.persona())}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        QObject *swatch = view.find(QStringLiteral("persona-swatch-3"));
        ASSERT_TRUE(swatch);
        QObject *save = view.find(QStringLiteral("persona-save"));
        ASSERT_TRUE(save);
        view.bothSchemes();
    }
    {
        QObject *model = screens.permissions();
        SettingsView view(QStringLiteral("PermissionsScreen {}"), {{"model", QVariant::fromValue(model)}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        QObject *policy = view.find(QStringLiteral("permission-remember-policy"));
        ASSERT_TRUE(policy);
        QMetaObject::invokeMethod(policy, "select", Q_ARG(QVariant, QVariant(QStringLiteral("DENY"))));
        EXPECT_EQ(rig.settings.policies().value("remember"), "DENY");
        QTest::qWait(30);
        EXPECT_EQ(view.find(QStringLiteral("permission-remember-policy"))->property("selected").toString(), "DENY");
        view.bothSchemes();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
