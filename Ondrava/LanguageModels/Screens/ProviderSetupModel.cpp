/*
 * Builds the model choices from the service row, the current model, the extra models and a list
 * fetched with the key being typed. Every setter ends in inputChanged(), which first decides
 * whether a fetch must start again and then rebuilds the choices. A fetch passes through a
 * one-shot timer to fetchNow() and fetch(), whose result is tagged with the id and base it was
 * made for. That tag keeps one service's models from being offered for another.
 */
#include "ProviderSetupModel.h"

#include "AppLanguage.h"
#include "ModelList.h"
#include "ProviderRows.h"

#include <QPointer>
#include <QUrl>

ProviderSetupModel::ProviderSetupModel(QObject *parent) : QObject(parent)
{
    // One shot per pause: starting the timer again while it runs resets the wait, so only the last
    // keystroke leads to a request.
    m_wait.setSingleShot(true);
    connect(&m_wait, &QTimer::timeout, this, &ProviderSetupModel::fetchNow);
}

ProviderSetupModel::~ProviderSetupModel()
{
    m_fetchToken.cancel();
}

void ProviderSetupModel::setServices(ModelServices *value)
{
    if (m_services == value)
        return;
    m_services = value;
    inputChanged();
}

void ProviderSetupModel::setProvider(const QVariantMap &value)
{
    if (m_provider == value)
        return;
    m_provider = value;
    inputChanged();
}

void ProviderSetupModel::setHasKey(bool value)
{
    if (m_hasKey == value)
        return;
    m_hasKey = value;
    inputChanged();
}

void ProviderSetupModel::setModel(const QString &value)
{
    if (m_model == value)
        return;
    m_model = value;
    inputChanged();
}

void ProviderSetupModel::setKey(const QString &value)
{
    if (m_key == value)
        return;
    m_key = value;
    inputChanged();
}

void ProviderSetupModel::setExtraModels(const QStringList &value)
{
    if (m_extraModels == value)
        return;
    m_extraModels = value;
    inputChanged();
}

void ProviderSetupModel::inputChanged()
{
    emit inputsChanged();
    // Runs before the rebuild so that a fetched list that no longer applies is already gone when
    // the choices are made.
    restartFetch();
    rebuildChoices();
}

bool ProviderSetupModel::isCloud() const
{
    return m_provider.value(u"id"_qs).toString() == QString::fromUtf16(kCloudProviderId);
}

QString ProviderSetupModel::modelLabel(const QString &id) const
{
    const Provider row = providerFromVariant(m_provider);
    for (const ProviderModel &m : row.models) {
        // Without an English label the plain label is used; an id missing from the row, such as a
        // fetched one, is shown as it is.
        if (m.id == id)
            return currentLanguage() == u"en" && m.labelEn ? *m.labelEn : m.label;
    }
    return id;
}

QString ProviderSetupModel::modelPlaceholder() const
{
    return m_provider.value(u"defaultModel"_qs).toString();
}

QString ProviderSetupModel::keyPlaceholder() const
{
    return m_hasKey ? screenText(QT_TRANSLATE_NOOP("Ondrava", "已配置（输入新 Key 以替换）"))
                    : screenText(QT_TRANSLATE_NOOP("Ondrava", "粘贴 API Key"));
}

QString ProviderSetupModel::keyURL() const
{
    const QString text = m_provider.value(u"keyURL"_qs).toString();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    // Strict parsing alone would accept other schemes, so an ftp address or one without a host
    // gives an empty text and no link.
    const bool web = url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
    return web ? text : QString();
}

void ProviderSetupModel::rebuildChoices()
{
    const Provider row = providerFromVariant(m_provider);
    const QString forThis = row.id + u'|' + row.baseURL;
    // The fetched list counts only for the id and base it came from. After a switch to another
    // service the tag differs and the list is left out, even before a new fetch has ended.
    const QStringList usable = m_fetchedFor == forThis ? m_fetched : QStringList();
    const auto [shortIds, fullIds] = modelChoices(row, m_model, uniqued(m_extraModels + usable));
    m_shortList.clear();
    m_labels.clear();
    for (const QString &id : shortIds) {
        m_shortList.append(QVariantMap{{u"value"_qs, id}, {u"label"_qs, modelLabel(id)}});
        m_labels.insert(id, modelLabel(id));
    }
    // The full list gets labels too, so a view can look up any id from either list.
    for (const QString &id : fullIds)
        m_labels.insert(id, modelLabel(id));
    m_fullList = fullIds;
    emit changed();
}

void ProviderSetupModel::restartFetch()
{
    const Provider row = providerFromVariant(m_provider);
    const QString identity = row.id + u'|' + row.baseURL + u'|' + m_key;
    // Changes to the model, the extra models or hasKey leave this text the same, so a waiting or
    // running fetch goes on undisturbed.
    if (m_started && identity == m_identity)
        return;
    m_started = true;
    m_identity = identity;
    // Cancelled before the checks below, so an answer for the old key cannot arrive even when the
    // new input allows no fetch.
    m_fetchToken.cancel();
    m_fetchToken = CancelToken();
    m_wait.stop();

    const QString key = trimmedText(m_key);
    const QString base = trimmedText(row.baseURL);
    const bool known = Provider::find(row.id).has_value();
    // The add form ("new") lists too: its models are offered before the first save.
    const bool typed = row.id.startsWith(u"custom_") || row.id == u"new";
    // The trimmed key needs at least 8 characters: "abc1234" has 7 and starts nothing. A catalogue
    // service needs only a non-empty base, while a custom or new one needs a valid address.
    const bool allowed = row.listModels && key.size() >= 8 && !base.isEmpty()
                         && (known || (typed && isValidBaseURL(base)));
    if (!allowed || isCloud()) {
        // The tag is checked as well because a fetch may have ended with an empty list.
        if (!m_fetched.isEmpty() || !m_fetchedFor.isEmpty()) {
            m_fetched.clear();
            m_fetchedFor.clear();
            rebuildChoices();
        }
        return;
    }
    if (m_services)
        m_wait.start(m_services->fetchDelayMs());
}

void ProviderSetupModel::fetchNow()
{
    if (!m_services || !m_services->modelList())
        return;
    const Provider row = providerFromVariant(m_provider);
    // The base goes along twice: trimmed for the request, and as it stands in the row for the tag,
    // since rebuildChoices() compares with the untrimmed text.
    fetch(row.id, trimmedText(row.baseURL), trimmedText(m_key), row.baseURL, m_fetchToken);
}

QCoro::Task<> ProviderSetupModel::fetch(QString id, QString base, QString key, QString untrimmedBase, CancelToken token)
{
    QPointer<ProviderSetupModel> self(this);
    const Provider row = providerFromVariant(m_provider);
    // Uses the typed key, not a stored one, and leaves the model empty because a list is being
    // asked for.
    LLMConfig config{base, key, QString(), providerDisplayName(row)};
    QStringList ids;
    try {
        ids = co_await m_services->modelList()->models(config, token);
    } catch (const CancelledError &) {
        co_return;
    }
    // Input that changed during the request has cancelled this token, so the late list is dropped.
    if (!self || token.isCancelled())
        co_return;
    m_fetched = ids;
    m_fetchedFor = id + u'|' + untrimmedBase;
    rebuildChoices();
}
