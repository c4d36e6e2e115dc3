/*
 * Builds the lists of services that can stand in for reading images or for searching, and drives
 * the two sheets that choose one. In the vision sheet, edits stay in the model until check()
 * starts the coroutine runCheck(), which probes the model, records the answer and calls save().
 * One cancel token links that run to cancel() and the destructor. The search sheet has no draft:
 * choose() writes to the settings, whose change signal refreshes the selection.
 */
#include "FallbackModels.h"

#include "ServiceSettings.h"
#include "ModelList.h"
#include "OpenAIClient.h"
#include "ProviderRows.h"

#include <QDateTime>

QList<Provider> visionFallbackOptions(const ServiceSettings &settings)
{
    // Runs before the keys are read below, as the screen model's rebuild() also does.
    settings.configs().ensureMigrated();
    QList<Provider> options;
    for (const Provider &row : settings.allProviders()) {
        if (settings.keys().hasKey(row.id))
            options.append(row);
    }
    return options;
}

QList<Provider> searchFallbackOptions(const ServiceSettings &settings)
{
    QList<Provider> options;
    for (const Provider &row : settings.allProviders()) {
        if (!Provider::find(row.id) || row.id == settings.activeProvider())
            continue;
        const ProviderState state = settings.llmConfigFor(row.id);
        if (!state.hasKey)
            continue;
        switch (row.search) {
        case SearchKind::probe: {
            // The capabilities are stored per model, so a service that has to be probed counts by
            // its selected model alone. With model "a" selected, a search answer of true for "a"
            // admits the service; an answer for "b", an unset answer or false does not.
            const auto entry = state.caps.constFind(state.model);
            if (entry != state.caps.constEnd() && entry->search.value_or(false))
                options.append(row);
            break;
        }
        case SearchKind::none:
            break;
        case SearchKind::arkResponses:
        case SearchKind::kimiTools:
        case SearchKind::zhipuSearch:
            options.append(row);
            break;
        }
    }
    return options;
}

// ---------------------------------------------------------------- vision

VisionFallbackModel::VisionFallbackModel(QObject *parent) : QObject(parent) {}

// Cancelling makes a run that is still waiting stop. The coroutine holds its own copy of the token
// and a guarded pointer, so it can tell that the model is gone.
VisionFallbackModel::~VisionFallbackModel()
{
    m_task.cancel();
}

void VisionFallbackModel::setServices(ModelServices *value)
{
    if (m_services == value)
        return;
    m_services = value;
    if (m_services) {
        // Each showing starts from what is stored.
        const ServiceSettings &settings = m_services->settings();
        m_options = providersToVariant(visionFallbackOptions(settings));
        m_pick = settings.visionFallback();
        m_model = settings.visionFallbackModel();
    }
    emit servicesChanged();
    emit changed();
}

void VisionFallbackModel::setPickText(const QString &id)
{
    // Empty text from the view becomes an unset pick, which is different from a pick holding an
    // empty id.
    const std::optional<QString> pick = id.isEmpty() ? std::nullopt : std::optional(id);
    // After a failed verdict, choosing the same service again still goes on, to clear the
    // unsupported mark.
    if (m_pick == pick && !m_unsupported)
        return;
    m_pick = pick;
    m_unsupported = false;
    emit changed();
}

void VisionFallbackModel::setModel(const QString &value)
{
    const QString trimmed = trimmedText(value);
    if (m_model == trimmed && !m_unsupported) {
        // For " abc " when "abc" is already stored, nothing changes here, but the view still shows
        // the spaces and has to read the property again.
        if (value != trimmed)
            emit changed(); // the field drops the white space at once
        return;
    }
    m_model = trimmed;
    m_unsupported = false;
    emit changed();
}

QString VisionFallbackModel::modelPlaceholder() const
{
    if (!m_pick)
        return {};
    for (const QVariant &item : m_options) {
        const Provider row = providerFromVariant(item);
        if (row.id != *m_pick)
            continue;
        // Suggests the first model listed as able to read images; an unset vision flag counts as
        // no.
        for (const ProviderModel &m : row.models) {
            if (m.vision.value_or(false))
                return m.id;
        }
    }
    return {};
}

void VisionFallbackModel::check()
{
    if (!m_services || !canCheck())
        return;
    // Set before the signal goes out, so canCheck() already refuses a second run. It stays set
    // after cancel() until the coroutine itself ends.
    m_checking = true;
    m_unsupported = false;
    emit changed();
    const ServiceSettings &settings = m_services->settings();
    const QString service = m_pick ? *m_pick : settings.activeProvider();
    const QString model = m_pick ? m_model : settings.model();
    // A cancelled token is not reused: the old run keeps its own, and the new run gets a fresh
    // one.
    m_task.cancel();
    m_task = CancelToken();
    runCheck(service, model, m_pick, m_task);
}

void VisionFallbackModel::cancel()
{
    m_task.cancel();
}

// The arguments are taken by value because the coroutine outlives the call to check(). They also
// fix what is tested and saved, even if the fields are edited meanwhile.
QCoro::Task<> VisionFallbackModel::runCheck(QString service, QString model, std::optional<QString> pick, CancelToken token)
{
    QPointer<VisionFallbackModel> self(this);
    OpenAIClient client(m_services->session(),
                        OpenAIClient::fixedConfig(m_services->settings().configs().llmConfig(service, model)));
    std::optional<bool> answer;
    try {
        answer = co_await probeVision(client, token);
    } catch (const CancelledError &) {
        if (self) {
            m_checking = false;
            emit changed();
        }
        co_return;
    }
    // Members may be touched after the wait only if the model still exists.
    if (!self)
        co_return;
    // The probe can finish just as it is cancelled, without throwing, so the token is checked
    // again before anything is stored.
    if (token.isCancelled() || !m_services) {
        m_checking = false;
        emit changed();
        co_return;
    }
    ServiceSettings &settings = m_services->settings();
    if (answer)
        settings.updateCaps(service, model, answer, std::nullopt, QDateTime::currentDateTimeUtc());
    // An unset answer is not equal to false, so just a definite "no" for a picked service keeps
    // the sheet open unsaved. An unset answer, or a "no" for the active service, goes on to save
    // and is reported by the toast.
    if (answer == false && pick) {
        m_unsupported = true;
        m_checking = false;
        emit changed();
        co_return;
    }
    save(pick, model);
    const char *toast = !answer ? QT_TRANSLATE_NOOP("Ondrava", "检测失败，请检查 Key 和模型名称")
                        : *answer ? QT_TRANSLATE_NOOP("Ondrava", "图片理解可用")
                                  : QT_TRANSLATE_NOOP("Ondrava", "该模型不支持图片");
    ModelServices::toastsOf(m_services).show(screenText(toast));
    emit done();
    // A handler of done() may close the sheet and destroy this model, so the guard is tested once
    // more.
    if (self) {
        m_checking = false;
        emit changed();
    }
}

void VisionFallbackModel::save(const std::optional<QString> &pick, const QString &model)
{
    ServiceSettings &settings = m_services->settings();
    // The model is written first, so it is in place when the service is set. Without a pick it is
    // cleared.
    settings.setVisionFallbackModel(pick ? model : QString());
    settings.setVisionFallback(pick);
}

// ---------------------------------------------------------------- search

SearchFallbackModel::SearchFallbackModel(QObject *parent) : QObject(parent) {}

void SearchFallbackModel::setServices(ModelServices *value)
{
    if (m_services == value)
        return;
    m_services = value;
    if (m_services)
        connect(&m_services->settings(), &ServiceSettings::searchFallbackChanged, this, &SearchFallbackModel::changed);
    // Rebuilding also runs for null services, which empties the options.
    emit servicesChanged();
    rebuild();
}

QString SearchFallbackModel::selection() const
{
    return m_services ? m_services->settings().searchFallback().value_or(QString()) : QString();
}

void SearchFallbackModel::rebuild()
{
    m_options = m_services ? providersToVariant(searchFallbackOptions(m_services->settings())) : QVariantList();
    emit changed();
}

void SearchFallbackModel::choose(const QString &id)
{
    if (!m_services)
        return;
    m_services->settings().setSearchFallback(id.isEmpty() ? std::nullopt : std::optional(id));
    emit done();
}
