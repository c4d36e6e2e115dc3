/*
 * Puts a QML-facing layer over the chat view model, the settings and the data store. Calls from
 * the screen go straight down to the view model, and its change signals are passed up again, so
 * the getters here read through to the source and keep no copy that could go stale. The exceptions
 * are the message rows, which are rebuilt as a whole when the display model resets, and the
 * consent target, which is remembered so that a change of service can be noticed. Optional values
 * leave as an invalid QVariant, which QML sees as undefined.
 */
#include "ChatScreenModel.h"

#include "AppLanguage.h"
#include "AppSettings.h"
#include "ChatCardFormat.h"
#include "ChatCardJSON.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "MarkdownPlainText.h"
#include "TurnRecords.h"

#include <QUrl>

// The history and the secret source are children of this object and go with it. The consent target
// has to be initialised after the settings pointer, because consentTarget() reads it; the
// declaration order in the class decides this, not the order of the list here.
ChatScreenModel::ChatScreenModel(ChatViewModel *vm, AppSettings *settings, DataStore *store, QObject *parent)
    : QObject(parent)
    , m_vm(vm)
    , m_settings(settings)
    , m_store(store)
    , m_history(new ConversationHistory(
          store,
          {[vm] { return vm->conversationId(); }, [vm](qint64 id) { vm->open(id); },
           [vm](qint64 id) { vm->deleteConversation(id); }},
          this))
    , m_docSecrets(new DocumentSecretSource(DocumentSecretSource::storeLoader(store), nullptr, this))
    , m_consentTarget(consentTarget())
{
    connect(m_vm, &ChatViewModel::conversationIdChanged, m_history, &ConversationHistory::refresh);
    // A reset is what triggers the rebuild, so a change to the display rows reaches the screen
    // once that model resets.
    connect(m_vm->display(), &QAbstractItemModel::modelReset, this, &ChatScreenModel::refreshRows);
    connect(m_vm, &ChatViewModel::streamingChanged, this, &ChatScreenModel::streamingChanged);
    connect(m_vm, &ChatViewModel::thinkingChanged, this, &ChatScreenModel::thinkingChanged);
    connect(m_vm, &ChatViewModel::activityChanged, this, &ChatScreenModel::activityChanged);
    connect(m_vm, &ChatViewModel::busyChanged, this, &ChatScreenModel::busyChanged);
    connect(m_vm, &ChatViewModel::draftImagesChanged, this, &ChatScreenModel::draftImagesChanged);
    connect(m_vm, &ChatViewModel::draftTextChanged, this, &ChatScreenModel::draftTextChanged);
    connect(m_vm, &ChatViewModel::voiceRequestChanged, this, &ChatScreenModel::voiceRequestChanged);
    connect(m_vm, &ChatViewModel::pendingSecretChanged, this, &ChatScreenModel::pendingSecretChanged);
    connect(m_vm, &ChatViewModel::pendingConsentChanged, this, &ChatScreenModel::pendingConsentChanged);
    connect(m_vm, &ChatViewModel::conversationIdChanged, this, &ChatScreenModel::conversationIdChanged);
    // The title is looked up by conversation id, so it changes with the id even when nothing was
    // saved.
    connect(m_vm, &ChatViewModel::conversationIdChanged, this, &ChatScreenModel::conversationTitleChanged);
    // A title arrives with a save after the turn.
    connect(m_store, &DataStore::didSave, this, &ChatScreenModel::conversationTitleChanged);
    // The loop works because these signals share one signature. They all end in one
    // settingsChanged, so a change to any of them makes QML read every property bound to that
    // signal again.
    for (auto signal : {&AppSettings::hasApiKeyChanged, &AppSettings::assistantNameChanged, &AppSettings::avatarChanged,
                        &AppSettings::visionSupportedChanged, &AppSettings::activeProviderChanged,
                        &AppSettings::baseURLChanged})
        connect(m_settings, signal, this, &ChatScreenModel::settingsChanged);
    // Consent names one service: another one gets the question again before anything goes to it.
    connect(m_settings, &AppSettings::activeProviderChanged, this, &ChatScreenModel::checkConsentTarget);
    // The target holds the host as well as the provider id, so a new base URL under the same
    // provider counts as another service.
    connect(m_settings, &AppSettings::baseURLChanged, this, &ChatScreenModel::checkConsentTarget);
    // The display model may hold rows from before the connections were made, and no reset would
    // announce those.
    refreshRows();
}

QString ChatScreenModel::screenCardJSON(const std::optional<QString> &stored)
{
    // No stored card and an unreadable one both end as an empty string.
    if (!stored)
        return QString();
    // Text that already parses in the chat's form is returned unchanged, not written out anew.
    if (chatcard::ChatCard::fromJSON(stored))
        return *stored;
    // The tools' older form lists suggestions as plain texts: each becomes a question.
    const auto card = chatCardFromJSONText(stored);
    return card ? card->jsonText() : QString();
}

void ChatScreenModel::refreshRows()
{
    // The list is built completely and handed over in one call, which starts paging again at the
    // newest page.
    QList<ChatMessageRow> rows;
    const auto &cards = m_vm->cards();
    for (const StoredMessage &m : m_vm->display()->rows()) {
        ChatMessageRow row;
        row.id = m.id;
        row.role = m.role;
        row.content = m.content;
        row.imageNames = messageImages(m);
        row.error = m.error;
        row.toolName = m.toolName;
        row.toolTitle = m.toolTitle;
        row.toolArgs = m.toolArgs;
        row.toolStatus = m.toolStatus;
        // The refreshed card when the view model has one, else the stored text.
        const auto card = cards.constFind(m.id);
        row.cardJSON = screenCardJSON(card != cards.constEnd() ? std::optional(card->jsonText()) : m.cardJSON);
        rows << row;
    }
    m_messages.setMessages(rows);
}

QString ChatScreenModel::streaming() const { return m_vm->streaming(); }
bool ChatScreenModel::thinking() const { return m_vm->thinking(); }
bool ChatScreenModel::busy() const { return m_vm->busy(); }
QStringList ChatScreenModel::draftImages() const { return m_vm->draftImages(); }
bool ChatScreenModel::voiceRequest() const { return m_vm->voiceRequest(); }
void ChatScreenModel::setVoiceRequest(bool value) { m_vm->setVoiceRequest(value); }

QVariant ChatScreenModel::activity() const
{
    const QString text = m_vm->activity();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QVariant ChatScreenModel::draftText() const
{
    const QString text = m_vm->draftText();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void ChatScreenModel::setDraftText(const QVariant &text)
{
    // Undefined or null from QML clears the draft, so what draftText() gives for an empty draft
    // can be written back.
    m_vm->setDraftText(text.isNull() ? QString() : text.toString());
}

QVariant ChatScreenModel::pendingSecret() const
{
    // Gives true or undefined, never false, and tells only that a secret is waiting, not what it
    // is.
    return m_vm->hasPendingSecret() ? QVariant(true) : QVariant();
}

QVariant ChatScreenModel::pendingConsent() const
{
    return m_vm->hasPendingConsent() ? QVariant(true) : QVariant();
}

QVariant ChatScreenModel::conversationId() const
{
    const auto id = m_vm->conversationId();
    // Undefined stands for no conversation, so no id number has to be reserved for that.
    return id ? QVariant(*id) : QVariant();
}

QString ChatScreenModel::conversationTitle() const
{
    const auto id = m_vm->conversationId();
    if (!id)
        return QString();
    // The leading :: is needed: without it the name would find this method instead of the free
    // function. A conversation without a title gives an empty string.
    return markdownPlainText(::conversationTitle(*m_store, *id).value_or(QString()));
}

bool ChatScreenModel::hasApiKey() const { return m_settings->hasApiKey(); }
QString ChatScreenModel::assistantName() const { return m_settings->assistantName(); }
int ChatScreenModel::avatar() const { return m_settings->avatar(); }
QVariant ChatScreenModel::visionSupported() const
{
    // Three states reach QML: true, false, and undefined while the settings hold no value.
    const auto value = m_settings->visionSupported();
    return value ? QVariant(*value) : QVariant();
}

QVariantMap ChatScreenModel::consentService() const
{
    const QString id = m_settings->activeProvider();
    const auto provider = AppSettings::providerById(id);
    // A provider id that is not found is shown as it stands. The English name is used only when
    // the language is "en" and that name is not empty.
    QString name = id;
    if (provider)
        name = currentLanguage() == QLatin1String("en") && !provider->nameEn.isEmpty() ? provider->nameEn : provider->name;
    const QString host = QUrl(AppSettings::llmConfig(id).baseURL).host();
    return {{QStringLiteral("name"), name}, {QStringLiteral("host"), host}};
}

QString ChatScreenModel::consentTarget() const
{
    const QString id = m_settings->activeProvider();
    // Only the host of the base URL counts: a new path or port on the same host gives the same
    // target. Provider "a" at host "h" gives "a h".
    return id + u' ' + QUrl(m_settings->baseURL()).host();
}

void ChatScreenModel::checkConsentTarget()
{
    const QString target = consentTarget();
    // One switch of provider can arrive through both connected signals; the second call finds the
    // target already stored and leaves the consent alone.
    if (target == m_consentTarget)
        return;
    // Stored before consent is withdrawn, so a nested call during setAiConsent() already compares
    // with the new target. Only the latest target is kept: going from A to B and back to A
    // withdraws consent given for B.
    m_consentTarget = target;
    if (m_settings->aiConsent())
        m_settings->setAiConsent(false);
}

// These calls return nothing; their effects come back through the signals connected in the
// constructor.
void ChatScreenModel::send(const QString &text) { m_vm->sendDraft(text); }
void ChatScreenModel::stop() { m_vm->stop(); }
void ChatScreenModel::retry() { m_vm->retry(); }
void ChatScreenModel::decideApproval(qint64 messageId, bool approved) { m_vm->decideApproval(messageId, approved); }
void ChatScreenModel::resolveConsent(bool accepted) { m_vm->resolveConsent(accepted); }
void ChatScreenModel::resolveSecret(bool save, bool mask) { m_vm->resolveSecret(save, mask); }
void ChatScreenModel::newConversation() { m_vm->newConversation(); }
void ChatScreenModel::addDraftImages(const QStringList &names) { m_vm->addDraftImages(names); }
void ChatScreenModel::removeDraftImage(int index) { m_vm->removeDraftImage(index); }

void ChatScreenModel::performCardAction(qint64 messageId, const QString &action)
{
    m_vm->performCardAction(messageId, action);
}

void ChatScreenModel::cardAction(qint64 messageId, int index)
{
    // The view model hands the card to this callback. A document or person opens only if the card
    // has an id and the store still finds that record; otherwise nothing is emitted. A reminder
    // card needs no id: without one, the "reminders" route is opened with an undefined id.
    m_vm->cardAction(messageId, index, [this](const chatcard::ChatCard &card) {
        if (card.type == u"document" && card.id && m_store->document(*card.id))
            emit openRequested(QStringLiteral("doc"), *card.id);
        else if (card.type == u"person" && card.id && m_store->person(*card.id))
            emit openRequested(QStringLiteral("person"), *card.id);
        else if (card.type == u"reminder")
            emit openRequested(QStringLiteral("reminders"), card.id ? QVariant(*card.id) : QVariant());
    });
}
