#pragma once

#include "Briefing.h"
#include "BriefingSignals.h"
#include "Clock.h"

#include "Day.h"
#include "LLMClient.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ServiceSettings;
class UserPreferences;
class ContextLoader;
class DataStore;

// One local notification the assistant asks for.
struct ProactiveNotification
{
    QString identifier;
    QString title;
    QString body;
    QString prompt;   // user info "prompt"
    qint64 inboxId = 0; // user info "inbox_id"
    std::optional<QDateTime> at; // none: deliver now (1 s)
    QString thread = QStringLiteral("ondrava");
};

// What the assistant needs of the notification centre.
class ProactiveNotifier
{
public:
    virtual ~ProactiveNotifier() = default;
    // Adds (or replaces) a pending request; the reason when the centre refused it.
    virtual std::optional<QString> add(const ProactiveNotification &request) = 0;
    // The "scheduled_keys" list.
    virtual QStringList scheduledKeys() const = 0;
    virtual void addScheduledKey(const QString &key) = 0;
};

struct ProactiveOutcome
{
    enum class Kind { pushed, scheduled, skipped };
    Kind kind = Kind::skipped;
    QString text;
    bool operator==(const ProactiveOutcome &) const = default;
};

struct CarePush
{
    QString title;
    QString body;
    QString prompt;
    bool operator==(const CarePush &) const = default;
};

QString carePushPrompt(const QList<Signal> &found);
std::optional<CarePush> parseCarePush(const QString &text);

// The assistant that speaks first: the daily brief and the evening care message.
class ProactiveService : public QObject
{
    Q_OBJECT
public:
    // The switches it obeys, read when used.
    struct Switches
    {
        std::function<bool()> pushBriefing;
        std::function<bool()> proactiveCare;
        std::function<bool()> hasApiKey;
        std::function<bool()> aiConsent;
        std::function<double()> monthlyBudget;
        static Switches of(UserPreferences &preferences, ServiceSettings &services);
    };

    ProactiveService(DataStore &store, Switches switches, std::shared_ptr<LLMClient> llm, const ContextLoader &context,
                     ProactiveNotifier &notifier, const Clock &clock = Clock::system(), QObject *parent = nullptr);

    QCoro::Task<ProactiveOutcome> refreshBrief(bool atLaunch);
    // Today's brief from the model. One request at a time: a caller that comes while one runs
    // takes its outcome. After an automatic (unforced) attempt failed, further automatic ones
    // wait for the periodic refresh or `allowAutomaticRetry`, so the several places that find
    // the brief missing at start ask the service once.
    QCoro::Task<> generateBrief(bool force);
    // The key, the consent or the service changed: the next automatic attempt may ask again.
    void allowAutomaticRetry() { m_automaticFailed = false; }
    std::optional<Briefing> todayBrief() const;
    QCoro::Task<ProactiveOutcome> refreshCare(bool force);
    bool generating() const { return m_generating; }

signals:
    void briefGenerationEnded();

private:
    // Reads nothing but `store`, so that it may run on a worker over a reader.
    static QList<Signal> careSignalsOf(DataStore &store, const Day &today, double monthlyBudget);
    // The new item's number; nothing when it could not be saved.
    std::optional<qint64> addInboxItem(const QString &key, const QString &kind, const QString &title, const QString &body,
                        const QString &prompt, bool read);

    DataStore &m_store;
    Switches m_switches;
    std::shared_ptr<LLMClient> m_llm;
    const ContextLoader &m_context;
    ProactiveNotifier &m_notifier;
    const Clock &m_clock;
    bool m_generating = false;
    bool m_automaticFailed = false;
};
