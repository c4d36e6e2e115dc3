#pragma once

#include "ToolPolicy.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

class AppDefaults;

struct PersonalityPreset
{
    const char *label;
    const char *text;
};

// The user's own preferences, over the user defaults: who the assistant is, how it speaks,
// what it may do and how the program looks. Every property is read once at construction and
// written back to its key on assignment.
class UserPreferences : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString assistantName READ assistantName WRITE setAssistantName NOTIFY assistantNameChanged)
    Q_PROPERTY(QString personality READ personality WRITE setPersonality NOTIFY personalityChanged)
    Q_PROPERTY(int avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(bool vaultLock READ vaultLock WRITE setVaultLock NOTIFY vaultLockChanged)
    Q_PROPERTY(bool autoSpeak READ autoSpeak WRITE setAutoSpeak NOTIFY autoSpeakChanged)
    Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
    Q_PROPERTY(bool pushBriefing READ pushBriefing WRITE setPushBriefing NOTIFY pushBriefingChanged)
    Q_PROPERTY(bool proactiveCare READ proactiveCare WRITE setProactiveCare NOTIFY proactiveCareChanged)
    Q_PROPERTY(bool aiConsent READ aiConsent WRITE setAiConsent NOTIFY aiConsentChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool usageStats READ usageStats WRITE setUsageStats NOTIFY usageStatsChanged)

public:
    explicit UserPreferences(AppDefaults &defaults, QObject *parent = nullptr);

    // Names and presets the program ships: fixed texts, the same for every instance.
    static const QMap<QString, QString> &legacyAssistantNames();
    static const QSet<QString> &defaultAssistantNames();
    static const QList<PersonalityPreset> &personalityPresets();
    // 1-based preset number of a personality text in either language, or none.
    static std::optional<int> presetIndex(const QString &text);
    static QString presetText(const QString &text, const QString &language);

    AppDefaults &defaults() const { return m_defaults; }

    QString assistantName() const { return m_assistantName; }
    void setAssistantName(const QString &value);
    QString userName() const { return m_userName; }
    void setUserName(const QString &value);
    QString personality() const { return m_personality; }
    void setPersonality(const QString &value);
    int avatar() const { return m_avatar; }
    void setAvatar(int value);
    double monthlyBudget() const { return m_monthlyBudget; }
    void setMonthlyBudget(double value);
    bool vaultLock() const { return m_vaultLock; }
    void setVaultLock(bool value);
    bool autoSpeak() const { return m_autoSpeak; }
    void setAutoSpeak(bool value);
    QMap<QString, QString> policies() const { return m_policies; }
    void setPolicies(const QMap<QString, QString> &value);
    bool onboarded() const { return m_onboarded; }
    void setOnboarded(bool value);
    bool pushBriefing() const { return m_pushBriefing; }
    void setPushBriefing(bool value);
    bool proactiveCare() const { return m_proactiveCare; }
    void setProactiveCare(bool value);
    bool aiConsent() const { return m_aiConsent; }
    void setAiConsent(bool value);
    QString appearance() const { return m_appearance; }
    void setAppearance(const QString &value);
    bool usageStats() const { return m_usageStats; }
    void setUsageStats(bool value);

    // Seconds a reply may go without a word from the model service before the chat offers to
    // wait longer or stop ("first_byte_timeout", 30 unless set; read at each request).
    int firstByteTimeout() const;

    // The approval policy of a tool: the user's override when valid, else its risk's default.
    Policy policy(const QString &toolName, Risk risk) const;

signals:
    void assistantNameChanged();
    void userNameChanged();
    void personalityChanged();
    void avatarChanged();
    void monthlyBudgetChanged();
    void vaultLockChanged();
    void autoSpeakChanged();
    void policiesChanged();
    void onboardedChanged();
    void pushBriefingChanged();
    void proactiveCareChanged();
    void aiConsentChanged();
    void appearanceChanged();
    void usageStatsChanged();

private:
    void load();

    AppDefaults &m_defaults;
    QString m_assistantName;
    QString m_userName;
    QString m_personality;
    int m_avatar = 0;
    double m_monthlyBudget = 0;
    bool m_vaultLock = false;
    bool m_autoSpeak = false;
    QMap<QString, QString> m_policies;
    bool m_onboarded = false;
    bool m_pushBriefing = true;
    bool m_proactiveCare = true;
    bool m_aiConsent = false;
    QString m_appearance = QStringLiteral("system");
    bool m_usageStats = true;
};
