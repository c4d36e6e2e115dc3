/*
 * Chooses which configured services still need their web-search ability tested, asks through the
 * injected probe coroutine and records a yes or no in the settings. run() takes the list from
 * candidates(), marks each id and model pair in m_inFlight and returns the started tasks.
 * probeOne() clears the mark, then stores the answer only if the model and key are still those it
 * asked about.
 */
#include "SearchAutoProbe.h"

#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "CancelToken.h"
#include "LLMError.h"
#include "ProviderCatalog.h"

namespace {
// Six hours. A recorded no is asked again once it is this old; a recorded yes is not asked again.
constexpr double kRetryNegativeAfter = 21600; // seconds
}

SearchAutoProbe::SearchAutoProbe(ServiceSettings *settings, UserPreferences *preferences, Probe probe,
                                 QObject *parent)
    : QObject(parent), m_settings(settings), m_preferences(preferences), m_probe(std::move(probe))
{
}

QList<SearchAutoProbe::Candidate> SearchAutoProbe::candidates(const QDateTime &now) const
{
    QList<Candidate> out;
    if (!m_settings || !m_preferences || !m_preferences->aiConsent())
        return out;
    QStringList ids{m_settings->activeProvider()};
    if (const auto fallback = m_settings->searchFallback(); fallback && *fallback != ids.first())
        ids << *fallback;
    const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
    for (const QString &id : ids) {
        const auto row = Provider::find(id);
        if (!row || row->search != SearchKind::probe)
            continue;
        const LLMConfig config = m_settings->configs().llmConfig(id);
        const QString model = config.model.trimmed();
        if (config.apiKey.trimmed().isEmpty() || model.isEmpty())
            continue;
        const auto caps = m_settings->configs().caps(id);
        const auto it = caps.constFind(config.model);
        // A no recorded 21599 seconds ago still stands, at 21600 it is due, and a no without a
        // time is due at once.
        const bool probe = it == caps.constEnd() || !it->search
                           || (!*it->search && (!it->searchAt || nowSeconds - *it->searchAt >= kRetryNegativeAfter));
        if (probe)
            out.append({id, config.model});
    }
    return out;
}

std::vector<QCoro::Task<>> SearchAutoProbe::run(const QDateTime &now)
{
    std::vector<QCoro::Task<>> started;
    for (const auto &candidate : candidates(now)) {
        const QString key = candidate.id + u'\n' + candidate.model;
        if (m_inFlight.contains(key))
            continue;
        // Marked before the call, because the task starts running at once and may already reach
        // the removal.
        m_inFlight.insert(key);
        started.push_back(probeOne(QPointer(this), key, candidate,
                                   m_settings->configs().llmConfig(candidate.id, candidate.model)));
    }
    return started;
}

QCoro::Task<> SearchAutoProbe::probeOne(QPointer<SearchAutoProbe> self, QString key, Candidate candidate,
                                        LLMConfig config)
{
    std::optional<bool> result;
    bool cancelled = false;
    try {
        result = co_await self->m_probe(config);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (...) {
        // Undecided: nothing is recorded and the next run asks again.
    }
    if (!self)
        co_return;
    // Must come before the run() below: the mark holds only id and model, so after a change of key
    // alone the new run would skip this pair as still running.
    self->m_inFlight.remove(key);
    if (cancelled || !self->m_settings)
        co_return;
    const LLMConfig current = self->m_settings->configs().llmConfig(candidate.id);
    if (current.model == config.model && current.apiKey == config.apiKey) {
        if (result)
            self->m_settings->updateCaps(candidate.id, candidate.model, std::nullopt, *result,
                                         QDateTime::currentDateTimeUtc());
        co_return;
    }
    // The model or key changed meanwhile: this answer is about settings that are gone.
    self->run(QDateTime::currentDateTimeUtc());
}
