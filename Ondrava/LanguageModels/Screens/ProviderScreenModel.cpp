/*
 * Holds the unsaved form of one model service and turns the user's actions into writes to the
 * shared ServiceSettings. What the service is known to have comes from the settings on each read,
 * while name, base, key and model are local copies until save() writes them. Saving, testing and
 * key removal are coroutines that wait for the keyring or the network, so each holds a QPointer to
 * the model and checks it after waiting. A test first runs save(), because the client reads the
 * stored connection and not the form. A key still in the form after save() means that the keyring
 * refused it, and both callers of save() rely on that.
 */
#include "ProviderScreenModel.h"

#include "ServiceSettings.h"
#include "LLMError.h"
#include "ModelList.h"
#include "OpenAIClient.h"
#include "ProviderRows.h"
#include "SearchBackends.h"

#include <QDateTime>
#include <QElapsedTimer>

namespace {

const QString kNew = QStringLiteral("new");

// The connection of a service as stored when the request is sent.
QCoro::Task<LLMConfig> storedConfig(const ConfigResolver *configs, QString id)
{
    // The lookup happens here and not when the client is built, so a request uses the connection
    // as it stands at that moment.
    co_return configs->llmConfig(id);
}

// The lambda holds its own copy of the id, and storedConfig takes it by value, so the coroutine
// does not depend on the caller's string. The resolver is held as a bare pointer and must outlive
// the client.
OpenAIClient::ConfigSource configSource(const ConfigResolver *configs, const QString &id)
{
    return [configs, id] { return storedConfig(configs, id); };
}

// The first `count` characters, never cutting a character in two.
QString leadingCodePoints(const QString &text, int count)
{
    // Counts code points but advances in UTF-16 units. For an emoji followed by "ab" and a count
    // of 2, end goes from 0 to 2 and then to 3, which keeps the emoji and "a". A text shorter than
    // the count is returned whole.
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

} // namespace

ProviderScreenModel::ProviderScreenModel(QObject *parent) : QObject(parent) {}

ProviderScreenModel::~ProviderScreenModel()
{
    // Both tokens are cancelled so that running requests can stop early. Their coroutines then
    // find self empty and touch no member.
    m_testTask.cancel();
    m_modelsTask.cancel();
}

void ProviderScreenModel::setServices(ModelServices *value)
{
    if (m_services == value)
        return;
    // The old settings object must be let go before the pointer changes, or its revisions would
    // still refresh this screen.
    disconnect(m_watch);
    m_services = value;
    if (m_services)
        m_watch = connect(&m_services->settings(), &ServiceSettings::providerRevisionChanged, this,
                          &ProviderScreenModel::settingsChanged);
    emit servicesChanged();
    settingsChanged();
}

void ProviderScreenModel::setProviderId(const QString &id)
{
    if (m_id == id)
        return;
    // The id changes before the signals go out, since title, isNew and the other getters compute
    // their answers from it. Without services the form is left as it is; appear() loads it later.
    m_id = id;
    emit providerIdChanged();
    emit settingsRead();
    emit formChanged();
    if (m_services)
        loadForm();
}

// Refreshes what is computed from the settings but leaves the form fields alone, so a revision
// made elsewhere does not wipe what the user is typing. formChanged is sent too because
// effectiveProvider reads the stored row for a built-in service.
void ProviderScreenModel::settingsChanged()
{
    emit settingsRead();
    emit formChanged();
    // The key is empty until the first loadModels(), so a revision before that starts no request.
    // Later the list is fetched again only when the id, the presence of a key or the stored base
    // differs.
    if (m_services && !m_modelsKey.isEmpty() && modelsKey() != m_modelsKey)
        loadModels();
}

void ProviderScreenModel::setName(const QString &value)
{
    const QString kept = value.left(20);
    // With 20 characters held and a 21st typed, kept equals m_name although the field shows 21.
    // The signal makes the field read the shorter text again.
    if (m_name == kept) {
        if (value != kept)
            emit formChanged(); // the field shows what was cut off: take it back
        return;
    }
    m_name = kept;
    emit formChanged();
}

void ProviderScreenModel::setBase(const QString &value)
{
    const QString kept = trimmedText(value);
    // Same case as in setName: typing a space after the address leaves m_base unchanged, yet the
    // field must be told to drop the space.
    if (m_base == kept) {
        if (value != kept)
            emit formChanged();
        return;
    }
    m_base = kept;
    emit formChanged();
}

void ProviderScreenModel::setKey(const QString &value)
{
    if (m_key == value)
        return;
    m_key = value;
    emit formChanged();
}

void ProviderScreenModel::setModel(const QString &value)
{
    if (m_model == value)
        return;
    m_model = value;
    emit formChanged();
}

// Empty without services, for the add form, and for an id the settings do not know. Callers that
// get a row may therefore use m_services without a check of their own.
std::optional<Provider> ProviderScreenModel::foundRow() const
{
    if (!m_services || isNew())
        return std::nullopt;
    return m_services->settings().provider(m_id);
}

QString ProviderScreenModel::title() const
{
    if (isNew())
        return screenText(QT_TRANSLATE_NOOP("Ondrava", "添加自定义服务"));
    const auto row = foundRow();
    return row ? providerDisplayName(*row) : QString();
}

// True for the add form as well, which has no stored row yet. showRemove() and deleteKeyMessage()
// test the stored row instead.
bool ProviderScreenModel::isCustom() const
{
    if (isNew())
        return true;
    const auto row = foundRow();
    return row && row->id.startsWith(u"custom_");
}

// A built-in service passes whatever m_base holds, because save() writes the base only for custom
// rows.
bool ProviderScreenModel::baseValid() const
{
    return !isCustom() || isValidBaseURL(m_base);
}

bool ProviderScreenModel::canSave() const
{
    return !isCustom() || (baseValid() && !trimmedText(m_name).isEmpty());
}

QVariant ProviderScreenModel::effectiveProvider() const
{
    if (isCustom()) {
        // Built from the unsaved form, so the setup fields follow the name and address as they are
        // typed. listModels is on so that models can be offered for an address that is not stored
        // yet.
        Provider row;
        row.id = m_id;
        row.name = m_name;
        row.nameEn = m_name;
        row.baseURL = m_base;
        row.listModels = true;
        row.search = SearchKind::none;
        return providerToVariant(row);
    }
    const auto row = foundRow();
    return row ? QVariant(providerToVariant(*row)) : QVariant();
}

bool ProviderScreenModel::hasKey() const
{
    // Tells about the stored key; a key typed into the form does not count until save() has run.
    return m_services && !isNew() && m_services->settings().llmConfigFor(m_id).hasKey;
}

QString ProviderScreenModel::capabilityText() const
{
    const auto row = foundRow();
    return row ? capabilityLine(m_services->settings(), *row) : QString();
}

bool ProviderScreenModel::showActivate() const
{
    return m_services && !isNew() && m_id != m_services->settings().activeProvider();
}

bool ProviderScreenModel::canActivate() const
{
    if (!m_services || isNew())
        return false;
    // Judged by the stored state, not the form, which is why the hints ask the user to fill in and
    // save.
    const ProviderState state = m_services->settings().llmConfigFor(m_id);
    return isReadyToUse(state.hasKey, state.model, state.baseURL);
}

QString ProviderScreenModel::activateHint() const
{
    if (!showActivate() || canActivate())
        return {};
    const ProviderState state = m_services->settings().llmConfigFor(m_id);
    // The first missing item wins: key, then model. With both present the base is the one left to
    // name, so a service lacking key and model asks for the key first.
    if (!state.hasKey)
        return screenText(QT_TRANSLATE_NOOP("Ondrava", "填上 API Key 并保存后，才能设为当前"));
    if (trimmedText(state.model).isEmpty())
        return screenText(QT_TRANSLATE_NOOP("Ondrava", "填上模型名称并保存后，才能设为当前"));
    return screenText(QT_TRANSLATE_NOOP("Ondrava", "填上 Base URL 并保存后，才能设为当前"));
}

// Needs m_services to be set and compares stored states, so it must run after the form is written.
// If the active service has no key and the saved one is complete, the saved one takes over; if the
// active one is usable, or the saved one still lacks something, nothing changes.
bool ProviderScreenModel::takeOverIfNoneUsable(const QString &id)
{
    ServiceSettings &settings = m_services->settings();
    const QString active = settings.activeProvider();
    if (id == active)
        return false;
    const ProviderState current = settings.llmConfigFor(active);
    const ProviderState saved = settings.llmConfigFor(id);
    if (isReadyToUse(current.hasKey, current.model, current.baseURL)
        || !isReadyToUse(saved.hasKey, saved.model, saved.baseURL))
        return false;
    settings.setActiveProvider(id);
    return true;
}

bool ProviderScreenModel::showRemove() const
{
    const auto row = foundRow();
    return row && row->id.startsWith(u"custom_");
}

QString ProviderScreenModel::deleteKeyMessage() const
{
    const auto row = foundRow();
    return row && row->id.startsWith(u"custom_")
               ? screenText(QT_TRANSLATE_NOOP("Ondrava", "这一家的 Key 会从本机删除。自定义服务的 Key 不同步，其它设备不受影响。"))
               : screenText(QT_TRANSLATE_NOOP("Ondrava", "这一家的 Key 会从本机删除。开着 Key 同步时，其它设备上的也会删除。"));
}

// ---------------------------------------------------------------- actions

void ProviderScreenModel::saveTapped()
{
    // A running test is excluded too, because it calls save() itself and two saves would write the
    // same form at once.
    if (!m_services || !canSave() || m_testing || m_writing)
        return;
    saveAndLeave(); // runs on by itself
}

QCoro::Task<> ProviderScreenModel::saveAndLeave()
{
    QPointer<ProviderScreenModel> self(this);
    // Read before waiting, so that the branches below go by the screen the save was started from.
    const bool adding = isNew();
    QCoro::Task<std::optional<QString>> saving = save();
    const std::optional<QString> id = co_await saving;
    if (!self || !id || !m_services)
        co_return;
    // save() empties the field when the keyring took the key or when none was typed, so text left
    // here can only be a refused key.
    if (!m_key.isEmpty()) {
        // The keyring refused the key: it stays in the form so the user can try again.
        keyRefused();
        // An existing service stays open for another try. When adding, the service has already
        // been created, and staying on the form would let the next tap create a second one; so the
        // flow goes on to the new service's own screen.
        if (!adding)
            co_return;
    } else if (const auto row = m_madeCurrent ? m_services->settings().provider(*id) : std::nullopt) {
        ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "已保存，%1 已设为当前服务")).arg(providerDisplayName(*row)));
    } else {
        ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "已保存")));
    }
    // Copied to a local so that nothing after back() reads a member of this screen.
    ModelServices *services = m_services;
    services->back();
    if (adding)
        services->openProvider(*id);
}

QCoro::Task<std::optional<QString>> ProviderScreenModel::save()
{
    if (!m_services)
        co_return std::nullopt;
    QPointer<ProviderScreenModel> self(this);
    ServiceSettings &settings = m_services->settings();
    QString id;
    if (isNew()) {
        id = settings.addCustom(m_name, m_base);
    } else {
        id = m_id;
        const auto row = foundRow();
        // Only custom rows have an editable name and base. Each is written only when it differs
        // from the stored value, which avoids needless writes.
        if (row && row->id.startsWith(u"custom_")) {
            if (trimmedText(m_name) != row->name)
                settings.renameCustom(id, m_name);
            if (trimmedText(m_base) != settings.configs().llmConfig(id).baseURL)
                settings.saveBase(id, m_base);
        }
    }
    const QString key = trimmedText(m_key);
    const QString model = trimmedText(m_model);
    // Stays true when no key was typed, so a field holding only spaces is cleared below like a
    // saved one.
    bool keyStored = true;
    if (!key.isEmpty()) {
        // Set for the whole wait: saveTapped(), deleteKey() and test() turn away further taps
        // while it is true.
        m_writing = true;
        QCoro::Task<bool> saving = settings.saveProviderKey(id, key);
        keyStored = co_await saving;
        if (!self || !m_services)
            co_return std::nullopt;
        m_writing = false;
    }
    // An empty model field writes nothing, so the stored model stays.
    if (!model.isEmpty()) {
        const auto catalogued = Provider::find(id);
        // A model equal to the catalogue's default is passed on as an empty string and not by
        // name. A custom id without a catalogue entry passes its model as typed.
        settings.saveModel(id, catalogued && model == catalogued->defaultModel ? QString() : model);
    }
    if (keyStored)
        setKey(QString());
    // Comes last because it reads the key, model and base just stored. saveAndLeave() uses the
    // answer to choose its message.
    m_madeCurrent = takeOverIfNoneUsable(id);
    co_return id;
}

void ProviderScreenModel::keyRefused()
{
    ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "Key 没有保存：系统钥匙串不可用")));
}

void ProviderScreenModel::activate()
{
    if (!m_services || isNew())
        return;
    m_services->settings().setActiveProvider(m_id);
    if (const auto row = foundRow())
        ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "已切换到 %1")).arg(providerDisplayName(*row)));
}

void ProviderScreenModel::deleteKey()
{
    if (!m_services || isNew() || m_writing)
        return;
    removeKey(); // runs on by itself
}

QCoro::Task<> ProviderScreenModel::removeKey()
{
    QPointer<ProviderScreenModel> self(this);
    m_writing = true;
    // Deletion goes through the same call as saving, with an empty key.
    QCoro::Task<bool> removing = m_services->settings().saveProviderKey(m_id, QString());
    const bool removed = co_await removing;
    if (!self)
        co_return;
    m_writing = false;
    if (!removed) {
        ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "Key 没有删除：系统钥匙串不可用")));
        co_return;
    }
    // The test result, its notes and the fetched models were all obtained with the key that is now
    // gone. When removal fails they stay, as the key does.
    m_result.reset();
    m_notes.clear();
    m_storedFetched.clear();
    emit stateChanged();
    ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "已删除 Key")));
}

void ProviderScreenModel::removeService()
{
    if (!m_services || !showRemove())
        return;
    // A test of a service about to be removed has nothing left to report.
    m_testTask.cancel();
    ModelServices *services = m_services;
    services->settings().removeCustom(m_id);
    services->back();
}

void ProviderScreenModel::appear()
{
    loadForm();
    loadModels();
}

// Overwrites the form with the stored values. The add form has no row, so its fields all become
// empty. The key field is emptied in every case; a stored key shows only through hasKey().
void ProviderScreenModel::loadForm()
{
    if (!m_services)
        return;
    const auto row = foundRow();
    m_name = row ? row->name : QString();
    if (isNew()) {
        m_base.clear();
        m_model.clear();
    } else {
        const LLMConfig config = m_services->settings().configs().llmConfig(m_id);
        m_base = config.baseURL;
        m_model = config.model;
    }
    m_key.clear();
    emit formChanged();
}

// Marks which state the model list was asked for. A service custom_1 with a key gives
// "custom_1|true|" followed by its base, so saving a first key or a new base changes the text.
QString ProviderScreenModel::modelsKey() const
{
    if (!m_services)
        return {};
    const ProviderState state = m_services->settings().llmConfigFor(m_id);
    return m_id + u'|' + (state.hasKey ? u"true"_qs : u"false"_qs) + u'|' + state.baseURL;
}

void ProviderScreenModel::loadModels()
{
    if (!m_services)
        return;
    m_modelsTask.cancel();
    // The cancelled token cannot serve the next request, so a fresh one is made. The key is noted
    // even when no request follows, so that a later change is still recognised.
    m_modelsTask = CancelToken();
    m_modelsKey = modelsKey();
    const auto row = foundRow();
    if (row && row->listModels && hasKey() && m_services->modelList()) {
        // The previous list stays visible until the new one arrives; it is dropped at once only
        // when no list can be fetched any more.
        fetchModels(m_id, m_modelsTask);
    } else if (!m_storedFetched.isEmpty()) {
        m_storedFetched.clear();
        emit stateChanged();
    }
}

// Id and token are taken by value because the coroutine outlives the call that started it, and
// m_modelsTask may hold a newer token by the time it resumes.
QCoro::Task<> ProviderScreenModel::fetchModels(QString id, CancelToken token)
{
    QPointer<ProviderScreenModel> self(this);
    QStringList ids;
    try {
        ids = co_await m_services->modelList()->models(m_services->settings().configs().llmConfig(id), token);
    } catch (const CancelledError &) {
        co_return;
    }
    // A list that arrives after a newer load or leave() cancelled this one is dropped, so it
    // cannot replace newer results.
    if (!self || token.isCancelled())
        co_return;
    m_storedFetched = ids;
    emit stateChanged();
}

void ProviderScreenModel::test()
{
    if (!m_services || m_testing || isNew())
        return;
    if (m_writing)
        return;
    // Set before the save begins, so a second tap is refused during the save as well as during the
    // requests.
    m_testing = true;
    m_result.reset();
    m_notes.clear();
    emit stateChanged();
    saveAndTest(); // runs on by itself
}

QCoro::Task<> ProviderScreenModel::saveAndTest()
{
    QPointer<ProviderScreenModel> self(this);
    QCoro::Task<std::optional<QString>> saving = save();
    const std::optional<QString> saved = co_await saving;
    if (!self || !saved)
        co_return;
    if (!m_key.isEmpty()) {
        // Testing would use the old key, or none: say so instead.
        finishTest(std::pair(false, screenText(QT_TRANSLATE_NOOP("Ondrava", "Key 没有保存：系统钥匙串不可用"))), {});
        co_return;
    }
    m_testTask.cancel();
    m_testTask = CancelToken();
    // The row is looked up after the save, so the test sees what was just written.
    runTest(m_id, foundRow(), m_testTask);
}

void ProviderScreenModel::leave()
{
    // Cancelling is enough here: runTest() notices it and calls finishTest() without a result,
    // which also clears m_testing.
    m_testTask.cancel();
    m_modelsTask.cancel();
}

// Ends a test and lets the next one start. An empty result shows nothing, as after a cancelled
// test.
void ProviderScreenModel::finishTest(std::optional<std::pair<bool, QString>> result, QStringList notes)
{
    m_result = std::move(result);
    m_notes = std::move(notes);
    m_testing = false;
    emit stateChanged();
}

// Sends one short chat request, then probes vision, then search where the row calls for it. Only
// the chat request decides between success and failure; a probe without an answer adds a note.
QCoro::Task<> ProviderScreenModel::runTest(QString id, std::optional<Provider> row, CancelToken token)
{
    QPointer<ProviderScreenModel> self(this);
    QNetworkAccessManager *session = m_services->session();
    SearchBackends *search = m_services->searchBackends();
    ServiceSettings *settings = &m_services->settings();

    QElapsedTimer clock;
    clock.start();
    OpenAIClient client(session, configSource(&settings->configs(), id));
    ChatMessage reply;
    std::optional<std::pair<bool, QString>> failure;
    bool cancelled = false;
    // Built before the await: GCC 12 cannot keep a braced list alive across a suspension.
    QList<ChatMessage> messages;
    messages.append(ChatMessage::user(QStringLiteral("用一句话介绍你自己，不超过 20 字")));
    const QList<ToolSpec> noTools;
    try {
        reply = co_await client.complete(messages, noTools, token);
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (const LLMError &error) {
        failure = std::pair(false, error.detailText());
    } catch (const std::exception &error) {
        failure = std::pair(false, screenText(QT_TRANSLATE_NOOP("Ondrava", "失败：%1")).arg(QString::fromUtf8(error.what())));
    }
    // The handlers above fill locals only, because the model may have been destroyed during the
    // wait. Members may be used from here on.
    if (!self)
        co_return;
    // The token is checked as well as the exception, since the screen may be left just after the
    // reply came in.
    if (cancelled || token.isCancelled()) {
        finishTest(std::nullopt, {});
        co_return;
    }
    if (failure) {
        finishTest(failure, {});
        co_return;
    }
    // Taken before the probes, so the time shown covers the chat request alone.
    const qint64 latency = clock.elapsed();
    const LLMConfig config = settings->configs().llmConfig(id);

    QStringList notes;
    OpenAIClient probeClient(session, configSource(&settings->configs(), id));
    std::optional<bool> vision;
    try {
        vision = co_await probeVision(probeClient, token);
    } catch (const CancelledError &) {
        cancelled = true;
    }
    if (!self)
        co_return;
    if (cancelled || token.isCancelled()) {
        finishTest(std::nullopt, {});
        co_return;
    }
    // A value of false is an answer too and is stored; only an empty optional means that the probe
    // could not tell.
    if (vision)
        settings->updateCaps(id, config.model, vision, std::nullopt, QDateTime::currentDateTimeUtc());
    else
        notes << screenText(QT_TRANSLATE_NOOP("Ondrava", "这次没能检测看图能力，稍后再测试一次。"));

    if (row && row->search == SearchKind::probe && search) {
        std::optional<bool> searches;
        QString problem;
        try {
            searches = co_await search->probe(config, token);
        } catch (const CancelledError &) {
            cancelled = true;
        } catch (const LLMError &error) {
            problem = error.errorDescription();
        } catch (const std::exception &error) {
            problem = QString::fromUtf8(error.what());
        }
        if (!self)
            co_return;
        if (cancelled || token.isCancelled()) {
            finishTest(std::nullopt, {});
            co_return;
        }
        if (searches)
            settings->updateCaps(id, config.model, std::nullopt, searches, QDateTime::currentDateTimeUtc());
        else
            notes << screenText(QT_TRANSLATE_NOOP("Ondrava", "这次没能检测联网能力：%1")).arg(problem);
    }

    // The reply is inserted last, so a "%1" or "%2" inside it is not taken for a placeholder. It
    // is cut to 60 code points.
    finishTest(std::pair(true, screenText(QT_TRANSLATE_NOOP("Ondrava", "连接正常（%1ms）：%2"))
                                   .arg(latency)
                                   .arg(leadingCodePoints(reply.text(), 60))),
               notes);
}
