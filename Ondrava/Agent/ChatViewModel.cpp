/*
 * Holds the state of one open chat and drives its turns. A message passes the secret and consent
 * checks, where it may be parked until the user decides, and then the runner's event stream goes
 * to consume, which marks the chat busy and starts eventLoop. Each event goes through apply, which
 * updates the live text and flags and reloads the rows from the store. A turn ends when its stream
 * closes, or early through stop or cancelRunning; these cancel the token first, so a loop left
 * over from an old turn does not touch the state of a new one.
 */
#include "ChatViewModel.h"

#include "ReplyTexts.h"

#include "AppLanguage.h"

#include <QPointer>

namespace {
constexpr int kMaxImages = 9;
}

// ---- rows ----

int ChatMessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ChatMessageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const StoredMessage &m = m_rows.at(index.row());
    const QString language = currentLanguage();
    switch (role) {
    case IdRole: return m.id;
    case RoleRole: return m.role;
    // Only assistant text is localized; what the user typed is shown unchanged.
    case ContentRole: return m.role == u"assistant" ? localizedReplyText(m.content, language) : m.content;
    case ErrorRole: return m.error ? replyErrorText(*m.error, language) : QString();
    case ImagesRole: return messageImages(m);
    case ToolTitleRole: return m.toolTitle.value_or(QString());
    case ToolStatusRole: return m.toolStatus.value_or(QString());
    case ToolNameRole: return m.toolName.value_or(QString());
    case CardJSONRole: return m.cardJSON.value_or(QString());
    case CreatedAtRole: return m.createdAt;
    default: return {};
    }
}

QHash<int, QByteArray> ChatMessageListModel::roleNames() const
{
    return {{IdRole, "messageId"},       {RoleRole, "role"},         {ContentRole, "content"},
            {ErrorRole, "error"},        {ImagesRole, "images"},     {ToolTitleRole, "toolTitle"},
            {ToolStatusRole, "toolStatus"}, {ToolNameRole, "toolName"}, {CardJSONRole, "cardJSON"},
            {CreatedAtRole, "createdAt"}};
}

void ChatMessageListModel::setRows(const QList<StoredMessage> &rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// ---- view model ----

ChatViewModel::ChatViewModel(ChatEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
}

ChatViewModel::~ChatViewModel()
{
    // A suspended eventLoop can outlive this object. It holds its own token copy and a QPointer,
    // and checks both before touching a member.
    m_task.cancel();
}

void ChatViewModel::log(const QString &line) const
{
    if (m_env.chatLog)
        m_env.chatLog(line);
}

void ChatViewModel::setDraftText(const QString &text)
{
    std::optional<QString> value = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    if (value == m_draftText)
        return;
    m_draftText = value;
    emit draftTextChanged();
}

void ChatViewModel::setVoiceRequest(bool value)
{
    if (value == m_voiceRequest)
        return;
    m_voiceRequest = value;
    emit voiceRequestChanged();
}

void ChatViewModel::setStreaming(const QString &text)
{
    // Logs only the change between empty and non-empty: the first delta logs a start, further
    // deltas log nothing, and clearing the text logs an end.
    if (m_streaming.isEmpty() != text.isEmpty())
        log(QStringLiteral("vm streaming ") + (text.isEmpty() ? QStringLiteral("end") : QStringLiteral("start")));
    if (text == m_streaming)
        return;
    m_streaming = text;
    emit streamingChanged();
}

void ChatViewModel::setThinking(bool value)
{
    if (value == m_thinking)
        return;
    m_thinking = value;
    log(QStringLiteral("vm thinking ") + (value ? QStringLiteral("true") : QStringLiteral("false")));
    emit thinkingChanged();
}

void ChatViewModel::setActivity(std::optional<QString> value)
{
    if (value == m_activity)
        return;
    m_activity = std::move(value);
    emit activityChanged();
}

void ChatViewModel::setBusy(bool value)
{
    if (value == m_busy)
        return;
    m_busy = value;
    log(QStringLiteral("vm busy ") + (value ? QStringLiteral("true") : QStringLiteral("false")));
    emit busyChanged();
}

void ChatViewModel::setConversationId(std::optional<qint64> id)
{
    if (id == m_conversationId)
        return;
    m_conversationId = id;
    emit conversationIdChanged();
}

void ChatViewModel::setDraftImages(const QStringList &images)
{
    if (images == m_draftImages)
        return;
    m_draftImages = images;
    emit draftImagesChanged();
}

void ChatViewModel::send(const QString &text, const QStringList &images, bool force)
{
    sendImpl(text, images, force);
}

void ChatViewModel::sendImpl(const QString &rawText, std::optional<QStringList> given, bool force)
{
    const QString text = rawText.trimmed();
    // No list means the draft images are used, while an empty list means no images at all.
    // Whatever the source, those past the ninth are dropped.
    QStringList images = given.value_or(m_draftImages).mid(0, kMaxImages);
    if (text.isEmpty() && images.isEmpty())
        return;
    // Both checks return before the draft images are cleared and before a running reply is
    // cancelled, so parking a message leaves these as they were. force skips the secret check
    // only; consent is still asked.
    if (!force && m_env.containsSecret && m_env.containsSecret(text)) {
        m_pendingSecret = Parked{text, images};
        emit pendingSecretChanged();
        return;
    }
    // Consent is asked whatever service is active: a keyless service still receives the data.
    if (m_env.aiConsent && !m_env.aiConsent()) {
        m_pendingConsent = Parked{text, images};
        emit pendingConsentChanged();
        return;
    }
    // A new message replaces the running reply. Unlike stop, cancelRunning does not store the
    // partial text.
    if (m_busy)
        cancelRunning();
    // An id of 0 counts as no conversation, matching conversationIdOrZero, so a new one is created
    // for it.
    const std::optional<qint64> conversation =
        m_conversationId.value_or(0) ? m_conversationId : ensureConversation();
    // Without a conversation the message would be stored nowhere: keep the draft.
    if (!conversation)
        return;
    setDraftImages({});
    if (m_env.stopSpeaking)
        m_env.stopSpeaking();
    consume(m_env.runner->send(*conversation, text, images), *conversation);
}

void ChatViewModel::resolveSecret(bool save, bool mask)
{
    if (!m_pendingSecret)
        return;
    Parked parked = *m_pendingSecret;
    m_pendingSecret.reset();
    emit pendingSecretChanged();
    // Saving also masks: the original text goes to the vault draft and the masked text is sent.
    // With neither save nor mask the text goes out as typed.
    if (save) {
        if (m_env.saveSecretDraft && m_env.containsSecret && m_env.containsSecret(parked.text))
            m_env.saveSecretDraft(parked.text);
        if (m_env.maskSecrets)
            parked.text = m_env.maskSecrets(parked.text);
    } else if (mask && m_env.maskSecrets) {
        parked.text = m_env.maskSecrets(parked.text);
    }
    // Forced, because text sent unmasked would otherwise be parked again by the same check.
    sendImpl(parked.text, parked.images, true);
}

void ChatViewModel::resolveConsent(bool accepted)
{
    const std::optional<Parked> parked = m_pendingConsent;
    m_pendingConsent.reset();
    emit pendingConsentChanged();
    if (!accepted || !parked)
        return;
    // Consent is recorded before sending because sendImpl asks for it again and would park the
    // message once more.
    if (m_env.setAiConsent)
        m_env.setAiConsent(true);
    // Forcing is right here, since a message reaches the consent slot only after the secret check
    // has let it pass or was skipped.
    sendImpl(parked->text, parked->images, true);
}

void ChatViewModel::addDraftImages(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // With seven drafts and four new names there is room for two: the toast appears and the first
    // two names are added.
    const int room = m_draftImages.size() > kMaxImages ? 0 : kMaxImages - int(m_draftImages.size());
    if (names.size() > room && m_env.toast)
        m_env.toast(localizedText(QStringLiteral("一次最多发送 %1 张图片")).arg(kMaxImages));
    setDraftImages(m_draftImages + names.mid(0, room));
}

void ChatViewModel::removeDraftImage(int index)
{
    if (index < 0 || index >= m_draftImages.size())
        return;
    QStringList images = m_draftImages;
    images.removeAt(index);
    setDraftImages(images);
}

void ChatViewModel::newConversation()
{
    // Stopping must come before the id changes, because stop appends the partial reply to the
    // conversation in m_conversationId. The new conversation itself is not stored until the first
    // message is sent.
    if (m_busy)
        stop();
    setConversationId(std::nullopt);
    setDraftImages({});
    reload();
}

void ChatViewModel::open(qint64 conversation)
{
    if (m_busy)
        stop();
    setConversationId(conversation);
    reload();
}

void ChatViewModel::deleteConversation(qint64 conversation)
{
    m_env.store->deleteConversation(conversation);
    if (m_conversationId == conversation)
        setConversationId(std::nullopt);
    reload();
}

void ChatViewModel::ask(std::optional<qint64> conversation, std::optional<QString> prompt, bool voice)
{
    // A prompt takes precedence over a conversation id and starts a new conversation; sendImpl
    // then finds its id already set and does not create a second one. The prompt still goes
    // through the secret and consent checks.
    if (prompt) {
        const std::optional<qint64> created = ensureConversation();
        if (!created)
            return;
        reload();
        sendImpl(*prompt, QStringList(), false);
    } else if (conversation) {
        open(*conversation);
    } else if (!m_initialized) {
        // Runs only until the chat has been initialized; later calls with neither prompt nor
        // conversation leave the open chat as it is.
        const QList<qint64> ids = conversationsByUpdate(*m_env.store);
        setConversationId(ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first()));
        reload();
    }
    m_initialized = true;
    if (voice)
        setVoiceRequest(true);
}

void ChatViewModel::retry()
{
    if (!m_conversationId || m_busy)
        return;
    consume(m_env.runner->retryTurn(*m_conversationId), *m_conversationId);
}

void ChatViewModel::stop()
{
    // The token is cancelled before the stream, so the loop returns at its next check without
    // resetting state or emitting turnEnded.
    m_task.cancel();
    if (m_stream)
        m_stream->cancel();
    m_stream.reset();
    // The text streamed so far is stored with the stopped marker, so this must run before the
    // streaming text is cleared. If nothing had streamed, no message is added.
    if (!m_streaming.isEmpty() && m_conversationId) {
        StoredMessage stopped;
        stopped.conversationId = *m_conversationId;
        stopped.role = QStringLiteral("assistant");
        stopped.content = m_streaming + kStoppedMarker;
        stopped.createdAt = QDateTime::currentDateTime();
        m_env.store->appendMessage(stopped);
    }
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setBusy(false);
    reload();
}

void ChatViewModel::cancelRunning()
{
    m_task.cancel();
    if (m_stream)
        m_stream->cancel();
    m_stream.reset();
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setBusy(false);
}

void ChatViewModel::decideApproval(qint64 messageId, bool approved)
{
    // An answer is ignored while busy, so it takes effect only once the stream that asked for
    // approval has closed.
    if (!m_conversationId || m_busy)
        return;
    consume(m_env.runner->resume(*m_conversationId, messageId, approved), *m_conversationId);
}

std::optional<qint64> ChatViewModel::ensureConversation()
{
    // Creates a conversation on every call without looking at the current id; callers decide
    // whether one is needed. On failure the current id stays unchanged.
    const std::optional<qint64> id = m_env.store->createConversation();
    if (!id) {
        if (m_env.toast)
            m_env.toast(localizedText(QStringLiteral("对话没能保存，请稍后再试")));
        return std::nullopt;
    }
    setConversationId(id);
    return id;
}

int ChatViewModel::displayIndex(qint64 messageId) const
{
    // Searches the filtered rows, so the result is a row of the display model and not an index
    // into m_messages. A hidden message gives -1.
    const auto &rows = m_display.rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).id == messageId)
            return i;
    }
    return -1;
}

bool ChatViewModel::isShown(const StoredMessage &m, const QHash<qint64, ChatCard> &cards)
{
    if (m.role == u"user")
        return !m.content.isEmpty() || !messageImages(m).isEmpty();
    // A card row whose JSON could not be read has no entry in cards and stays hidden.
    if (m.role == u"card")
        return cards.contains(m.id);
    if (m.role == u"tool" || m.role == u"event" || m.role == u"intent")
        return true;
    return !m.content.isEmpty() || m.error.has_value();
}

void ChatViewModel::reload()
{
    const auto before = m_messages.size();
    m_messages = m_conversationId ? m_env.store->messages(*m_conversationId) : QList<StoredMessage>();
    log(QStringLiteral("vm reload conv=%1 messages %2->%3")
            .arg(m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("new"))
            .arg(before)
            .arg(m_messages.size()));
    // Cards are built before the rows are filtered, because isShown looks them up. A refreshed
    // card is kept in memory only; the stored JSON is not rewritten here.
    QHash<qint64, ChatCard> cards;
    for (const StoredMessage &m : m_messages) {
        if (auto card = chatCardFromJSONText(m.cardJSON))
            cards.insert(m.id, m_env.refreshCard ? m_env.refreshCard(*card) : *card);
    }
    m_cards = cards;
    QList<StoredMessage> shown;
    for (const StoredMessage &m : m_messages) {
        if (isShown(m, m_cards))
            shown << m;
    }
    m_display.setRows(shown);
}

void ChatViewModel::consume(AgentEventStream stream, qint64 conversation)
{
    setBusy(true);
    setStreaming(QString());
    setThinking(true);
    setActivity(std::nullopt);
    reload();
    // A fresh token is needed because the previous one may be cancelled. The earlier loop keeps
    // its own copy and so stays cancelled.
    m_task = CancelToken();
    // The stream is shared with the loop, so stop can drop m_stream while the coroutine is still
    // suspended on it.
    m_stream = std::make_shared<AgentEventStream>(std::move(stream));
    eventLoop(m_stream, conversation, m_task);
}

QCoro::Task<> ChatViewModel::eventLoop(std::shared_ptr<AgentEventStream> stream, qint64 conversation, CancelToken token)
{
    QPointer<ChatViewModel> self(this);
    while (auto event = co_await stream->next()) {
        if (!self || token.isCancelled())
            co_return;
        apply(*event, conversation);
    }
    // Checked again after the stream closes: a cancelled loop that went on would reset the stream
    // and busy flag of the turn that replaced it.
    if (!self || token.isCancelled())
        co_return;
    m_stream.reset();
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setBusy(false);
    reload();
    emit turnEnded();
}

void ChatViewModel::apply(const AgentEvent &event, qint64 conversation)
{
    switch (event.kind) {
    case AgentEvent::Kind::delta:
        setThinking(false);
        setActivity(std::nullopt);
        // Deltas carry only the new piece, so "Hel" followed by "lo" shows "Hello".
        setStreaming(m_streaming + event.text);
        break;
    case AgentEvent::Kind::toolStarted:
        setThinking(true);
        setActivity(event.detail);
        reload();
        break;
    case AgentEvent::Kind::toolRan:
        setActivity(std::nullopt);
        reload();
        break;
    case AgentEvent::Kind::awaitingApproval:
        setThinking(false);
        setActivity(std::nullopt);
        reload();
        break;
    case AgentEvent::Kind::error:
        setThinking(false);
        setActivity(std::nullopt);
        if (m_env.toast)
            m_env.toast(event.text);
        reload();
        break;
    case AgentEvent::Kind::saved:
        reload();
        break;
    case AgentEvent::Kind::thinking:
        // Once text is visible, a thinking event does not bring the indicator back; a started tool
        // does.
        if (m_streaming.isEmpty())
            setThinking(true);
        break;
    case AgentEvent::Kind::committed:
        // The live text is cleared before the reload, so it is not shown beside the stored row
        // that takes its place.
        setStreaming(QString());
        reload();
        break;
    case AgentEvent::Kind::finished:
        // Reloaded first because the speech search below reads m_messages. Busy stays set until
        // the stream closes and eventLoop clears it.
        reload();
        if (m_env.afterTurn)
            m_env.afterTurn(conversation);
        if (m_env.autoSpeak && m_env.autoSpeak() && m_env.speak) {
            // Walks back from the newest message and speaks the first assistant text that is not
            // empty, localized as in the list.
            for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
                if (it->role == u"assistant" && !it->content.isEmpty()) {
                    m_env.speak(localizedReplyText(it->content, currentLanguage()));
                    break;
                }
            }
        }
        break;
    }
}
