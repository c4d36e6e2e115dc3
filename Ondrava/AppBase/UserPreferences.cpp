/*
 * Loads the user's choices from the defaults into members once and writes each assignment straight
 * back. load() replaces missing or unusable values with defaults in memory only, leaving the
 * stored ones alone; the setters share one macro that stores first and signals only a real change.
 * policy() and presetText() resolve what is stored into what applies: a tool's override or its
 * risk's default, a shipped personality in the wanted language or the user's own words.
 */
#include "UserPreferences.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString textOf(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

const QMap<QString, QString> &UserPreferences::legacyAssistantNames()
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("栖语"), QStringLiteral("岚朵")},
        {QStringLiteral("岚禾"), QStringLiteral("岚朵")},
        {QStringLiteral("Ondrava"), QStringLiteral("Velmor")},
    };
    return names;
}

// Joins the current names with the keys of the legacy map, so a name added there counts as a
// default here too. With the present entries the set holds five names.
const QSet<QString> &UserPreferences::defaultAssistantNames()
{
    static const QSet<QString> names = [] {
        QSet<QString> set{QStringLiteral("岚朵"), QStringLiteral("Velmor")};
        for (auto it = legacyAssistantNames().constBegin(); it != legacyAssistantNames().constEnd(); ++it)
            set.insert(it.key());
        return set;
    }();
    return names;
}

const QList<PersonalityPreset> &UserPreferences::personalityPresets()
{
    // The macro only marks the texts for translation and leaves the Chinese source in the table,
    // so each use must pass it through localizedText() to get another language.
    static const QList<PersonalityPreset> presets = {
        {QT_TRANSLATE_NOOP("Ondrava", "温和"), QT_TRANSLATE_NOOP("Ondrava", "温和、耐心、善于倾听，说话简洁自然，像一位老朋友。")},
        {QT_TRANSLATE_NOOP("Ondrava", "干练"), QT_TRANSLATE_NOOP("Ondrava", "干练、直接、重效率，先给结论再给理由，少寒暄。")},
        {QT_TRANSLATE_NOOP("Ondrava", "幽默"), QT_TRANSLATE_NOOP("Ondrava", "轻松幽默但有分寸，在合适的时候开个小玩笑，关键事务依然严谨。")},
    };
    return presets;
}

// Compares the trimmed text with the Chinese sources first and their English translations second.
// A single changed character makes it a custom text and gives none.
std::optional<int> UserPreferences::presetIndex(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto &presets = personalityPresets();
    for (int i = 0; i < presets.size(); ++i) {
        // Numbers start at 1, so the first preset gives 1 and presetText() subtracts 1 again.
        if (trimmed == textOf(presets[i].text))
            return i + 1;
    }
    for (int i = 0; i < presets.size(); ++i) {
        if (trimmed == localizedText(textOf(presets[i].text), QStringLiteral("en")))
            return i + 1;
    }
    return std::nullopt;
}

QString UserPreferences::presetText(const QString &text, const QString &language)
{
    const auto index = presetIndex(text);
    // Custom words come back exactly as given, untrimmed.
    if (!index)
        return text;
    return localizedText(textOf(personalityPresets()[*index - 1].text), language);
}

UserPreferences::UserPreferences(AppDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    load();
}

// Goes to the defaults at each call instead of a member, so a changed setting counts without a
// reload. A missing key gives 30; a stored 0 becomes 1 and 1000 becomes 600.
int UserPreferences::firstByteTimeout() const
{
    const QString key = QStringLiteral("first_byte_timeout");
    if (!m_defaults.contains(key))
        return 30;
    return int(std::clamp<qint64>(m_defaults.integer(key), 1, 600));
}

void UserPreferences::load()
{
    AppDefaults &d = m_defaults;
    // contains() separates a key never set from a stored empty text: an empty name stays empty,
    // while a missing one follows the system's languages.
    m_assistantName = d.contains(QStringLiteral("assistant_name"))
        ? d.string(QStringLiteral("assistant_name"))
        : localizedText(QStringLiteral("岚朵"), interfaceLanguageFor(QLocale::system().uiLanguages()));
    m_userName = d.string(QStringLiteral("user_name"));
    m_personality = d.contains(QStringLiteral("personality")) ? d.string(QStringLiteral("personality"))
                                                              : textOf(personalityPresets().first().text);
    // Clamped while still 64 bits wide, because narrowing first could turn a huge number into a
    // wrong one. A stored -3 becomes 0.
    m_avatar = int(std::clamp<qint64>(d.integer(QStringLiteral("avatar")), 0, std::numeric_limits<int>::max()));
    bool ok = false;
    const double budget = d.value(QStringLiteral("monthly_budget")).toDouble(&ok);
    // Text that is no number, infinity and NaN all fall back to 0; a negative amount is kept.
    m_monthlyBudget = ok && std::isfinite(budget) ? budget : 0;
    m_vaultLock = d.boolean(QStringLiteral("vault_lock"));
    m_autoSpeak = d.boolean(QStringLiteral("auto_speak"));

    m_policies.clear();
    const QVariant stored = d.value(QStringLiteral("policies"));
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = stored.toMap();
        // The map is taken whole or not at all: a single value that is not text discards every
        // override. Texts that name no policy do get in, and policy() passes over them.
        const bool allText = std::all_of(map.cbegin(), map.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (allText) {
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_policies.insert(it.key(), it.value().toString());
        }
    }

    m_onboarded = d.boolean(QStringLiteral("onboarded"));
    m_pushBriefing = d.boolean(QStringLiteral("push_briefing"), true);
    m_proactiveCare = d.boolean(QStringLiteral("proactive_care"), true);
    m_aiConsent = d.boolean(QStringLiteral("ai_consent"));
    const QString appearance = d.string(QStringLiteral("appearance"));
    // Any word but the two known ones, including a missing setting, follows the system.
    m_appearance = (appearance == u"light" || appearance == u"dark") ? appearance : QStringLiteral("system");
    m_usageStats = d.boolean(QStringLiteral("usage_stats"), true);
}

// Relies on the setter's parameter being called `value`. The key is written even when nothing
// changed, so confirming a default makes it an explicit choice that contains() will see. The
// member changes before the signal, so a handler reads the new value, and an equal value emits
// nothing, which ends two-way binding loops. `stored` is separate because the policies need
// another type on disk than in memory.
#define ONDRAVA_WRITE_BACK(member, signal, key, stored) \
    m_defaults.setValue(QStringLiteral(key), stored); \
    if (member != value) { \
        member = value; \
        emit signal(); \
    }

void UserPreferences::setAssistantName(const QString &value) { ONDRAVA_WRITE_BACK(m_assistantName, assistantNameChanged, "assistant_name", value) }
void UserPreferences::setUserName(const QString &value) { ONDRAVA_WRITE_BACK(m_userName, userNameChanged, "user_name", value) }
void UserPreferences::setPersonality(const QString &value) { ONDRAVA_WRITE_BACK(m_personality, personalityChanged, "personality", value) }
void UserPreferences::setAvatar(int value) { ONDRAVA_WRITE_BACK(m_avatar, avatarChanged, "avatar", value) }
void UserPreferences::setVaultLock(bool value) { ONDRAVA_WRITE_BACK(m_vaultLock, vaultLockChanged, "vault_lock", value) }
void UserPreferences::setAutoSpeak(bool value) { ONDRAVA_WRITE_BACK(m_autoSpeak, autoSpeakChanged, "auto_speak", value) }
void UserPreferences::setOnboarded(bool value) { ONDRAVA_WRITE_BACK(m_onboarded, onboardedChanged, "onboarded", value) }
void UserPreferences::setPushBriefing(bool value) { ONDRAVA_WRITE_BACK(m_pushBriefing, pushBriefingChanged, "push_briefing", value) }
void UserPreferences::setProactiveCare(bool value) { ONDRAVA_WRITE_BACK(m_proactiveCare, proactiveCareChanged, "proactive_care", value) }
void UserPreferences::setAiConsent(bool value) { ONDRAVA_WRITE_BACK(m_aiConsent, aiConsentChanged, "ai_consent", value) }
void UserPreferences::setUsageStats(bool value) { ONDRAVA_WRITE_BACK(m_usageStats, usageStatsChanged, "usage_stats", value) }
void UserPreferences::setAppearance(const QString &value) { ONDRAVA_WRITE_BACK(m_appearance, appearanceChanged, "appearance", value) }

void UserPreferences::setMonthlyBudget(double value)
{
    // NaN also differs from itself, so the macro's comparison would take it for a change at every
    // call.
    if (!std::isfinite(value))
        return; // never store what cannot be read back
    ONDRAVA_WRITE_BACK(m_monthlyBudget, monthlyBudgetChanged, "monthly_budget", value)
}

void UserPreferences::setPolicies(const QMap<QString, QString> &value)
{
    // load() accepts only a QVariantMap of texts, so the typed map is converted to that form.
    QVariantMap stored;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        stored.insert(it.key(), it.value());
    ONDRAVA_WRITE_BACK(m_policies, policiesChanged, "policies", stored)
}

#undef ONDRAVA_WRITE_BACK

// An override with an unknown word, such as "auto" in lower case, is treated like no override and
// the default for `risk` applies.
Policy UserPreferences::policy(const QString &toolName, Risk risk) const
{
    if (const auto it = m_policies.constFind(toolName); it != m_policies.constEnd()) {
        if (const auto chosen = policyFromRawValue(*it))
            return *chosen;
    }
    return defaultPolicy(risk);
}
