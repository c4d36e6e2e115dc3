#pragma once

#include "LLMTypes.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

class ServiceSettings;
class UserPreferences;

// Finds out in the background whether the services whose search ability is not fixed
// search the web for their current model, and records the answer in their capabilities.
class SearchAutoProbe : public QObject
{
    Q_OBJECT
public:
    using Probe = std::function<QCoro::Task<bool>(LLMConfig)>;

    struct Candidate
    {
        QString id;
        QString model;
        bool operator==(const Candidate &) const = default;
    };

    SearchAutoProbe(ServiceSettings *settings, UserPreferences *preferences, Probe probe, QObject *parent = nullptr);

    QList<Candidate> candidates(const QDateTime &now) const;
    // Starts one probe per candidate not already running; the started tasks.
    std::vector<QCoro::Task<>> run(const QDateTime &now);

    const QSet<QString> &inFlight() const { return m_inFlight; }

private:
    static QCoro::Task<> probeOne(QPointer<SearchAutoProbe> self, QString key, Candidate candidate, LLMConfig config);

    QPointer<ServiceSettings> m_settings;
    QPointer<UserPreferences> m_preferences;
    Probe m_probe;
    QSet<QString> m_inFlight;
};
