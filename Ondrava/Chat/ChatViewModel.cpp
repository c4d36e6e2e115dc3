/*
 * Runs one chat: takes the user's gestures, hands messages to the agent runner and turns the
 * runner's event stream into the state a screen binds to. A send passes the secret question, then
 * the consent question, then gets a conversation, and its stream goes through `consume` and
 * `eventLoop` to `apply`. The rows come by another path: the conversation core's signals reach
 * `rowAppended`, `rowChanged` and `rowRemoved`, which update `m_messages`, `m_cards` and the list
 * model. `m_task`, `m_stream` and `m_busy` describe the running turn, so `stop` or `cancelRunning`
 * has to end it before another conversation is loaded or another send is consumed.
 */
#include "ChatViewModel.h"

#include "ChatCardTaps.h"
#include "ReplyTexts.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "DataStore.h"
#include "MarkdownPlainText.h"
#include "PersonRef.h"
#include "PlanRules.h"

#include <QUrl>

#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <cmath>
#include <limits>

using chatcard::CardAction;
using chatcard::Suggestion;

// ---- view model ----

ChatViewModel::ChatViewModel(ChatDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_cardTaps(new ChatCardTaps(*this))
{
    if (m_deps.store) {
        ConversationCore &core = m_deps.store->conversations();
        connect(&core, &ConversationCore::rowAppended, this, &ChatViewModel::rowAppended);
        connect(&core, &ConversationCore::rowChanged, this, &ChatViewModel::rowChanged);
        connect(&core, &ConversationCore::rowRemoved, this, &ChatViewModel::rowRemoved);
        // This is how a successful `deleteConversation` leaves the open chat. An empty
        // `m_conversationId` equals no id, so a new chat ignores the signal.
        connect(&core, &ConversationCore::conversationRemoved, this, [this](qint64 conversation) {
            if (m_conversationId == conversation) {
                setConversationId(std::nullopt);
                reload();
            }
        });
        connect(&core, &ConversationCore::titleChanged, this, [this](qint64 conversation) {
            if (m_conversationId == conversation)
                emit conversationTitleChanged();
        });
        // Told once per spell in which nothing can be written; gone once a save succeeds.
        DataStore *store = m_deps.store;
        connect(store, &DataStore::saveFailed, this, [this, store] {
            // A message given back to the composer has said it already, in its own words.
            if (m_storeProblem.isEmpty())
                setStoreProblem(localizedText(QStringLiteral("聊天记录暂时没能保存：%1 能写入后会自动补上。"))
                                    .arg(DataStore::writeFailureText(store->context().lastFailure())));
        });
        connect(store, &DataStore::didSave, this, [this] { setStoreProblem(QString()); });
        m_history = new ConversationHistory(m_deps.store,
                                            {[this] { return m_conversationId; }, [this](qint64 id) { open(id); },
                                             [this](qint64 id) { deleteConversation(id); }},
                                            this);
        connect(this, &ChatViewModel::conversationIdChanged, m_history, &ConversationHistory::refresh);
        m_docSecrets = new DocumentSecretSource(DocumentSecretSource::cardLoader(m_deps.cardActions), m_deps.owner.get(), this);
    }
    // The title is computed from the open id, so a change of id has to announce the title as well,
    // or the screen would keep the title of the conversation it left.
    connect(this, &ChatViewModel::conversationIdChanged, this, &ChatViewModel::conversationTitleChanged);
    if (m_deps.settings) {
        ServiceSettings *settings = m_deps.settings;
        // The properties read from settings and preferences share one notify signal, so any of
        // these changes makes the screen read them all again.
        for (auto signal : {&ServiceSettings::hasApiKeyChanged, &ServiceSettings::visionSupportedChanged,
                            &ServiceSettings::activeProviderChanged, &ServiceSettings::baseURLChanged,
                            &ServiceSettings::keyringLockedChanged})
            connect(settings, signal, this, &ChatViewModel::settingsChanged);
        // Consent names one service: another one gets the question again before anything goes to it.
        m_consentTarget = consentTarget();
        connect(settings, &ServiceSettings::activeProviderChanged, this, &ChatViewModel::checkConsentTarget);
        connect(settings, &ServiceSettings::baseURLChanged, this, &ChatViewModel::checkConsentTarget);
    }
    if (m_deps.preferences) {
        for (auto signal : {&UserPreferences::assistantNameChanged, &UserPreferences::avatarChanged})
            connect(m_deps.preferences, signal, this, &ChatViewModel::settingsChanged);
    }
    // Defaults are filled in only where the caller gave nothing. The constructor of `m_cardTaps`
    // has already run by now, so it cannot rely on them; they are there for later taps.
    if (m_deps.store && !m_deps.plans)
        m_deps.plans = std::make_shared<PlanRepository>(*m_deps.store, nullptr);
    if (!m_deps.refreshCard && m_deps.cardActions) {
        // The lambda holds its own share of the actions, so they live as long as the function that
        // calls them.
        std::shared_ptr<CardActions> actions = m_deps.cardActions;
        m_deps.refreshCard = [actions](const chatcard::ChatCard &card) { return actions->refresh(card); };
    }
}

ChatViewModel::~ChatViewModel()
{
    // The event loop may be suspended in `co_await` right now. It also checks a guarded pointer
    // when it wakes, so it does not touch the destroyed object.
    m_task.cancel();
    // `setBusy(false)` will not run for this turn any more, so the `begin` made when it became
    // busy is matched here, without emitting signals from a dying object.
    if (m_busy && m_deps.keepAlive)
        m_deps.keepAlive->end();
}

void ChatViewModel::log(const QString &line) const
{
    if (m_deps.chatLog)
        m_deps.chatLog(line);
}

void ChatViewModel::setDraftText(const QString &text)
{
    // Empty text is held as no value, so the property reads as null in QML and clearing an already
    // empty draft emits nothing.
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

void ChatViewModel::setTypingRequest(bool value)
{
    if (value == m_typingRequest)
        return;
    m_typingRequest = value;
    emit typingRequestChanged();
}

void ChatViewModel::setStreaming(const QString &text)
{
    // Logs the edges only: replacing one non-empty text by another is neither a start nor an end.
    if (hasStreaming() != !text.isEmpty())
        log(QStringLiteral("vm streaming ") + (text.isEmpty() ? QStringLiteral("end") : QStringLiteral("start")));
    if (text == m_rows.streamingText())
        return;
    m_rows.setStreaming(text);
    emit streamingChanged();
}

void ChatViewModel::appendStreaming(const QString &delta)
{
    if (delta.isEmpty())
        return;
    // Has to be read before the append, because afterwards `hasStreaming` is true for a first
    // delta as well.
    const bool starts = !hasStreaming();
    if (starts)
        log(QStringLiteral("vm streaming start"));
    m_rows.appendStreaming(delta);
    // Told when a reply starts streaming only: a signal per delta re-ran every binding on it
    // hundreds of times per network read.
    if (starts)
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
    // This check also pairs the keep-alive calls: two `setBusy(true)` in a row make one `begin`,
    // so a single `end` releases it.
    if (value == m_busy)
        return;
    m_busy = value;
    // Busy spans exactly the consumption of a reply's events, however it ends.
    if (m_deps.keepAlive) {
        if (value)
            m_deps.keepAlive->begin();
        else
            m_deps.keepAlive->end();
    }
    log(QStringLiteral("vm busy ") + (value ? QStringLiteral("true") : QStringLiteral("false")));
    emit busyChanged();
}

void ChatViewModel::setStalled(int seconds)
{
    if (seconds == m_stallSeconds)
        return;
    m_stallSeconds = seconds;
    emit stalledChanged();
}

void ChatViewModel::tellSilence(int seconds)
{
    // The wait is measured from the last event other than `stalled`. With 30 given and 44.6 s
    // elapsed, the rounding gives 45 and the notice says 45; with only 29 s elapsed it says 30.
    const int waited = m_quiet.isValid() ? int(std::lround(m_quiet.elapsed() / 1000.0)) : 0;
    m_silenceTold = true;
    setStalled(std::max(seconds, waited));
}

void ChatViewModel::setStoreProblem(const QString &text)
{
    if (text == m_storeProblem)
        return;
    m_storeProblem = text;
    emit storeProblemChanged();
}

void ChatViewModel::waitLonger()
{
    // Hides the notice but leaves `m_silenceTold` set: the service has still said nothing, so a
    // `stop` after this still records the turn as unanswered.
    setStalled(0);
    // Told again only after another whole wait, however the runner's count of silence stands.
    m_waitedLonger.start();
}

void ChatViewModel::setConversationId(std::optional<qint64> id)
{
    if (id == m_conversationId)
        return;
    // Changes the id only. The rows of the former conversation stay in `m_messages` until
    // `reload`, which callers that leave a conversation run right after.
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
    // The steps run in a fixed order: the questions that can park the message come first, while
    // nothing has changed yet, then the running turn is dropped, then a conversation is found, and
    // only then are the draft images cleared.
    const QString text = rawText.trimmed();
    // No list given means the composer's draft images; a given empty list means no images. Names
    // beyond the limit are cut off without a word here.
    QStringList images = given.value_or(m_draftImages).mid(0, kMaxMessageImages);
    if (text.isEmpty() && images.isEmpty())
        return;
    // `force` skips this question only; consent below is still asked. It is set when a parked
    // message comes back, since the same text would otherwise be parked again without end.
    if (!force && m_deps.containsSecret && m_deps.containsSecret(text)) {
        m_pendingSecret = Parked{text, images};
        emit pendingSecretChanged();
        return;
    }
    // Consent is asked before anything can leave: without a key no request is ever sent (the
    // turn says a service is missing), so there is nothing yet to agree to.
    if (mayReachService() && m_deps.aiConsent && !m_deps.aiConsent()) {
        m_pendingConsent = Parked{text, images};
        emit pendingConsentChanged();
        return;
    }
    // Uses `cancelRunning` and not `stop`: a new message replaces the running turn, and no stopped
    // reply or failure row is written for it here.
    if (m_busy)
        cancelRunning();
    // An id of 0 counts as no conversation, just as an empty one does.
    const std::optional<qint64> conversation =
        m_conversationId.value_or(0) ? m_conversationId : ensureConversation();
    // Without a conversation the message would be stored nowhere: it stays in the composer,
    // and the composer says why.
    if (!conversation) {
        setDraftText(text);
        setDraftImages(images);
        return;
    }
    setDraftImages({});
    if (m_deps.stopSpeaking)
        m_deps.stopSpeaking();
    // Set before `consume`, because the coroutine starts running inside that call and may already
    // apply a `saved` or `unsent` event, both of which look at `m_sending`.
    m_sending = Parked{text, images};
    consume(m_deps.runner->send(*conversation, text, images));
}

void ChatViewModel::resolveSecret(bool save, bool mask)
{
    if (!m_pendingSecret)
        return;
    // Copied and cleared before sending, so the question is gone from the screen and a second
    // answer finds nothing to send.
    Parked parked = *m_pendingSecret;
    m_pendingSecret.reset();
    emit pendingSecretChanged();
    if (save) {
        // The draft is built from the text as typed, so it has to be saved before the masking
        // below replaces the secret.
        if (m_deps.saveSecretDraft && m_deps.containsSecret && m_deps.containsSecret(parked.text))
            m_deps.saveSecretDraft(parked.text);
        if (m_deps.maskSecrets)
            parked.text = m_deps.maskSecrets(parked.text);
    } else if (mask && m_deps.maskSecrets) {
        // With `save` and `mask` both false neither branch runs and the text goes on unchanged:
        // that is the answer "send it as it is".
        parked.text = m_deps.maskSecrets(parked.text);
    }
    sendImpl(parked.text, parked.images, true);
}

void ChatViewModel::resolveConsent(bool accepted)
{
    // Copied before the reset, as the parked message is still needed below. A refusal ends here
    // and sends nothing.
    const std::optional<Parked> parked = m_pendingConsent;
    m_pendingConsent.reset();
    emit pendingConsentChanged();
    if (!accepted || !parked)
        return;
    // Recorded before going on, because `retry` and `sendImpl` both ask `aiConsent` again and
    // would park the request a second time.
    if (m_deps.setAiConsent)
        m_deps.setAiConsent(true);
    if (parked->retry)
        retry();
    else
        sendImpl(parked->text, parked->images, true);
}

void ChatViewModel::addDraftImages(const QStringList &names)
{
    if (names.isEmpty())
        return;
    // The places still free, never below 0. With two places left and three names given, the first
    // two are added and the toast tells the limit.
    const int room = m_draftImages.size() > kMaxMessageImages ? 0 : kMaxMessageImages - int(m_draftImages.size());
    if (names.size() > room)
        m_deps.toasts->show(localizedText(QStringLiteral("一次最多发送 %1 张图片")).arg(kMaxMessageImages));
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
    // Stopped while the old id is still set, because `stop` stores the partial reply under
    // `m_conversationId`.
    if (m_busy)
        stop();
    // Nothing is created in the store here; an id appears only when a message is sent.
    setConversationId(std::nullopt);
    setDraftImages({});
    reload();
}

void ChatViewModel::open(qint64 conversation)
{
    // Has to come before the id changes: `stop` writes the partial reply to `m_conversationId`,
    // which would otherwise already name the conversation being opened.
    if (m_busy)
        stop();
    setConversationId(conversation);
    reload();
}

void ChatViewModel::deleteConversation(qint64 conversation)
{
    // A deleted conversation leaves through the core's signal; one that could not be deleted
    // is left all the same.
    if (!m_deps.store->conversations().deleteConversation(conversation) && m_conversationId == conversation) {
        setConversationId(std::nullopt);
        reload();
    }
}

void ChatViewModel::ask(std::optional<qint64> conversation, std::optional<QString> prompt, bool voice)
{
    // A prompt wins over a conversation given with it and goes into a newly created one.
    if (prompt) {
        const std::optional<qint64> created = ensureConversation();
        // The question waits in the composer, with why it could not go.
        if (!created) {
            setDraftText(*prompt);
            return;
        }
        // `ensureConversation` changes only the id, so the rows of the conversation shown before
        // are cleared here, before the first message is appended.
        reload();
        // Not forced: a prompt from elsewhere gets the secret and consent questions like a typed
        // one.
        sendImpl(*prompt, QStringList(), false);
    } else if (conversation) {
        open(*conversation);
    } else if (!m_initialized) {
        // Only the first plain opening picks a conversation. Later ones keep what is on screen,
        // which may be an empty new chat.
        const QList<qint64> ids = conversationsByUpdate(*m_deps.store);
        setConversationId(ids.isEmpty() ? std::nullopt : std::optional<qint64>(ids.first()));
        reload();
    }
    m_initialized = true;
    // Voice wins over typing, and the keyboard is asked for only on a plain opening with neither a
    // prompt nor a conversation.
    if (voice)
        setVoiceRequest(true);
    else if (!prompt && !conversation)
        setTypingRequest(true);
}

void ChatViewModel::retry()
{
    if (!m_conversationId || m_busy)
        return;
    // A service chosen since the turn failed has not been agreed to yet: ask as a send would.
    if (mayReachService() && m_deps.aiConsent && !m_deps.aiConsent()) {
        // Holds no text or images; the flag makes `resolveConsent` come back to `retry` in place
        // of sending an empty message, which `sendImpl` would drop.
        m_pendingConsent = Parked{{}, {}, true};
        emit pendingConsentChanged();
        return;
    }
    consume(m_deps.runner->retryTurn(*m_conversationId));
}

void ChatViewModel::stop()
{
    // Cancelled first, so the event loop applies nothing more from the stream while the reply is
    // being stored. Unlike `cancelRunning`, this keeps what was streamed.
    m_task.cancel();
    if (m_stream)
        m_stream->cancel();
    m_stream.reset();
    // Stopped because the service stopped answering: the turn ends in a failure to retry, as
    // one the service cut short would.
    const bool unanswered = m_busy && m_silenceTold && m_conversationId;
    if (hasStreaming() && m_conversationId) {
        // The reply's draft, when the turn wrote one, becomes the stopped reply.
        StoredMessage stopped;
        // Searched from the newest row back, since the draft of the running reply is among the
        // last ones. Without a draft, `stopped` keeps no id and is stored as a new row below.
        for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
            if (it->draft && it->is(MessageRole::assistant)) {
                stopped = *it;
                break;
            }
        }
        stopped.conversationId = *m_conversationId;
        stopped.setKind(MessageRole::assistant);
        // The model holds the only copy of the streamed text, so it is read here before
        // `setStreaming` clears it.
        stopped.content = m_rows.streamingText();
        stopped.setEnding(ReplyEnding::stopped);
        // `isShown` hides drafts, and `rowChanged` sees the end of a reply by this flag going from
        // true to false.
        stopped.draft = false;
        if (stopped.id)
            m_deps.store->conversations().update(stopped);
        else {
            stopped.createdAt = QDateTime::currentDateTime();
            m_deps.store->conversations().keep(stopped);
        }
    }
    if (unanswered) {
        StoredMessage failure;
        failure.conversationId = *m_conversationId;
        failure.setKind(MessageRole::assistant);
        failure.setFailure(MessageErrorKind::stoppedUnanswered, kStoppedUnansweredText);
        failure.createdAt = QDateTime::currentDateTime();
        m_deps.store->conversations().keep(failure);
    }
    m_silenceTold = false;
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setStalled(0);
    setBusy(false);
}

void ChatViewModel::cancelRunning()
{
    m_task.cancel();
    if (m_stream)
        m_stream->cancel();
    // Drops this object's share only; a suspended event loop keeps its own until it wakes and sees
    // the cancelled token.
    m_stream.reset();
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setStalled(0);
    setBusy(false);
}

void ChatViewModel::decideApproval(qint64 messageId, bool approved)
{
    if (!m_conversationId || m_busy)
        return;
    // The resumed turn is a stream like that of a send, so busy, silence and cancelling work the
    // same way. The check above keeps an approval from replacing a running turn.
    consume(m_deps.runner->resume(*m_conversationId, messageId, approved));
}

std::optional<qint64> ChatViewModel::ensureConversation()
{
    const std::optional<qint64> id = m_deps.store->conversations().createConversation();
    if (!id) {
        // Set whatever stood there before. The `saveFailed` handler leaves a non-empty problem
        // alone, so this more exact wording stays.
        setStoreProblem(localizedText(QStringLiteral("消息没能保存，没有发送：%1")).arg(m_deps.store->conversations().lastError()));
        return std::nullopt;
    }
    setConversationId(id);
    // A conversation a send creates is never reloaded: it is opened here, with no rows yet.
    logOpened();
    return id;
}

void ChatViewModel::logOpened()
{
    // The flag is needed because a new chat has no id: at the start `m_logged` and
    // `m_conversationId` are both empty and equal, and without it a first, new chat would not be
    // logged.
    if (m_loggedOnce && m_logged == m_conversationId)
        return;
    m_logged = m_conversationId;
    m_loggedOnce = true;
    if (m_deps.logOpen)
        m_deps.logOpen(m_conversationId, m_messages, m_cards);
}

int ChatViewModel::displayIndex(qint64 messageId) const
{
    return m_rows.displayIndex(messageId);
}

bool ChatViewModel::isShown(const StoredMessage &m, const QHash<qint64, chatcard::ChatCard> &cards)
{
    // A row its turn is still writing: the streamed text and the activity line show it.
    if (m.draft)
        return false;
    switch (m.kind()) {
    case MessageRole::user: return !m.content.isEmpty() || !messageImages(m).isEmpty();
    case MessageRole::card: return cards.contains(m.id);
    case MessageRole::tool:
    case MessageRole::event:
    case MessageRole::intent: return true;
    case MessageRole::assistant:
    case MessageRole::other: break;
    }
    return !m.content.isEmpty() || m.error.has_value();
}

void ChatViewModel::reload()
{
    const auto before = m_messages.size();
    m_messages = m_conversationId ? m_deps.store->conversations().messages(*m_conversationId) : QList<StoredMessage>();
    log(QStringLiteral("vm reload conv=%1 messages %2->%3")
            .arg(m_conversationId ? QString::number(*m_conversationId) : QStringLiteral("new"))
            .arg(before)
            .arg(m_messages.size()));
    m_cards.clear();
    // Decoded in a pass of its own, because the log entry and the `isShown` test below both read
    // `m_cards`.
    for (const StoredMessage &m : m_messages)
        decodeCard(m);
    logOpened();
    QList<ChatMessageRow> shown;
    for (const StoredMessage &m : m_messages) {
        if (isShown(m, m_cards))
            shown << displayRow(m);
    }
    // Replaces the whole list, while `m_messages` also keeps the hidden rows. Changes during a
    // turn take the row-by-row path instead.
    m_rows.setMessages(shown);
}

void ChatViewModel::decodeCard(const StoredMessage &m)
{
    if (auto card = chatCardFromJSONText(m.cardJSON))
        m_cards.insert(m.id, m_deps.refreshCard ? m_deps.refreshCard(*card) : *card);
    else
        m_cards.remove(m.id);
}

ChatMessageRow ChatViewModel::displayRow(const StoredMessage &m) const
{
    ChatMessageRow row;
    row.id = m.id;
    row.role = m.role;
    // A reply's words alone: how it ended is drawn after them, outside its Markdown.
    if (m.is(MessageRole::assistant)) {
        row.content = localizedReplyText(m.replyText(), currentLanguage());
        row.ending = replyEndingText(m.replyEnding(), currentLanguage());
    } else {
        row.content = m.content;
    }
    row.imageNames = messageImages(m);
    if (m.error)
        row.error = replyErrorText(m, currentLanguage());
    row.toolName = m.toolName;
    // For tool rows the runner supplies the title to show; without a runner, and for other roles,
    // the stored title is used.
    row.toolTitle = m.is(MessageRole::tool) && m_deps.runner ? m_deps.runner->shownToolTitle(m) : m.toolTitle;
    row.cutOff = m.failureKind() == MessageErrorKind::cutOff;
    row.toolArgs = m.toolArgs;
    row.toolStatus = m.toolStatus;
    // The card as its record now is.
    if (const auto card = m_cards.constFind(m.id); card != m_cards.constEnd())
        row.card = *card;
    return row;
}

qsizetype ChatViewModel::indexOf(qint64 id) const
{
    // Rows are ascending by id and a change is nearly always to one of the newest.
    for (qsizetype i = m_messages.size() - 1; i >= 0; --i) {
        if (m_messages.at(i).id == id)
            return i;
        // With ids 3, 5, 9 and 7 wanted, 9 does not match, 5 is already smaller, and the search
        // ends with -1 without looking at 3. This holds only while `m_messages` stays ascending.
        if (m_messages.at(i).id < id)
            break;
    }
    return -1;
}

void ChatViewModel::rowAppended(const StoredMessage &row)
{
    // Changes in other conversations are left out here; `reload` reads them when such a
    // conversation is opened.
    if (!m_conversationId || row.conversationId != *m_conversationId)
        return;
    // The stored reply takes the streamed text's place in the same step, so it is never shown
    // twice: the list's streaming row becomes the reply's row, or goes when the reply is not shown.
    // A draft of the reply is not it: the text goes on streaming.
    const bool ends = row.is(MessageRole::assistant) && !row.draft && hasStreaming();
    m_messages << row;
    decodeCard(row);
    if (isShown(row, m_cards))
        m_rows.appendRow(displayRow(row));
    if (ends)
        endStreaming();
}

void ChatViewModel::endStreaming()
{
    // Emits without the comparison in `setStreaming`: if the new row has already taken over the
    // streaming row, that comparison would find the text empty and tell the screen nothing.
    log(QStringLiteral("vm streaming end"));
    m_rows.setStreaming(QString());
    emit streamingChanged();
}

void ChatViewModel::rowChanged(const StoredMessage &row)
{
    if (!m_conversationId || row.conversationId != *m_conversationId)
        return;
    const qsizetype at = indexOf(row.id);
    if (at < 0)
        return;
    // A reply written as a draft while it streamed is done: it takes the streamed text's place.
    const bool ends = m_messages.at(at).draft && !row.draft && row.is(MessageRole::assistant) && hasStreaming();
    m_messages[at] = row;
    decodeCard(row);
    // Three cases: a row now hidden leaves the list, a listed one is updated in place, and one not
    // listed until now is appended. A finished reply takes the last path, because its draft was
    // hidden.
    if (!isShown(row, m_cards))
        m_rows.removeRow(row.id);
    else if (!m_rows.updateRow(displayRow(row)))
        m_rows.appendRow(displayRow(row));
    if (ends)
        endStreaming();
}

void ChatViewModel::rowRemoved(qint64 conversation, qint64 id)
{
    if (m_conversationId != conversation)
        return;
    const qsizetype at = indexOf(id);
    if (at >= 0)
        m_messages.removeAt(at);
    // Done even when the id was not found above, so neither the cards nor the list can keep a row
    // that the store has dropped.
    m_cards.remove(id);
    m_rows.removeRow(id);
}

void ChatViewModel::consume(AgentEventStream stream)
{
    setBusy(true);
    // Clears what an earlier turn left. An invalid `m_waitedLonger` means the user has not asked
    // to wait in this turn, so its first `stalled` event is told at once.
    setStreaming(QString());
    setThinking(true);
    setActivity(std::nullopt);
    setStalled(0);
    m_waitedLonger.invalidate();
    m_quiet.start();
    m_silenceTold = false;
    // A new token and not a reset one: a loop still suspended from an earlier turn keeps its
    // cancelled copy and ends when it wakes.
    m_task = CancelToken();
    m_stream = std::make_shared<AgentEventStream>(std::move(stream));
    // The task is not kept. The loop runs on by itself until the stream ends or its token is
    // cancelled.
    eventLoop(m_stream, m_task);
}

QCoro::Task<> ChatViewModel::eventLoop(std::shared_ptr<AgentEventStream> stream, CancelToken token)
{
    // The arguments are taken by value so that they live in the coroutine, which then holds the
    // stream even after `m_stream` is reset. After each `co_await` the object may be gone, so
    // `self` is tested before any member is touched.
    QPointer<ChatViewModel> self(this);
    while (auto event = co_await stream->next()) {
        if (!self || token.isCancelled())
            co_return;
        apply(*event);
    }
    // Checked again after the last event: a cancelled loop must not run the clean-up below, which
    // by then could clear the busy state of the turn that replaced it.
    if (!self || token.isCancelled())
        co_return;
    m_stream.reset();
    setStreaming(QString());
    setThinking(false);
    setActivity(std::nullopt);
    setStalled(0);
    setBusy(false);
}

void ChatViewModel::apply(const AgentEvent &event)
{
    // Anything the turn says but its silence means the service is answering again.
    if (event.kind != AgentEvent::Kind::stalled) {
        setStalled(0);
        ++m_eventsHeard;
        m_quiet.start();
        m_silenceTold = false;
    }
    switch (event.kind) {
    case AgentEvent::Kind::stalled: {
        // The text holds the seconds; one that is not a number reads as 0 and is raised to 1.
        const int seconds = std::max(1, event.text.toInt());
        // Without a press of "wait longer" the wait counts as endless, so the notice shows at
        // once.
        const qint64 waited = m_waitedLonger.isValid() ? m_waitedLonger.elapsed() : std::numeric_limits<qint64>::max();
        if (waited >= seconds * 1000) {
            tellSilence(seconds);
            break;
        }
        const quint64 heard = m_eventsHeard;
        // Say the turn is silent from 0 s and told at 30 s, and the user chooses to wait at 40 s.
        // A `stalled` event of 30 at 60 s finds 20 s waited, so the timer runs 10 s and the notice
        // at 70 s tells 70.
        QTimer::singleShot(seconds * 1000 - waited, this, [this, seconds, heard] {
            // Another event raises the count and an ended turn clears `m_busy`; either one makes
            // the waiting notice pointless, so it is dropped.
            if (m_busy && m_eventsHeard == heard)
                tellSilence(seconds);
        });
        break;
    }
    case AgentEvent::Kind::delta:
        setThinking(false);
        setActivity(std::nullopt);
        appendStreaming(event.text);
        break;
    case AgentEvent::Kind::toolStarted:
        // A tool at work still counts as thinking, with its detail as the activity line. `toolRan`
        // clears only that line.
        setThinking(true);
        setActivity(event.detail);
        break;
    case AgentEvent::Kind::toolRan:
        setActivity(std::nullopt);
        break;
    case AgentEvent::Kind::awaitingApproval:
        setThinking(false);
        setActivity(std::nullopt);
        break;
    case AgentEvent::Kind::error:
        setThinking(false);
        setActivity(std::nullopt);
        m_deps.toasts->show(event.text);
        break;
    case AgentEvent::Kind::saved:
        // The message is stored now, so it must no longer return to the composer.
        m_sending.reset();
        break;
    case AgentEvent::Kind::unsent:
        setThinking(false);
        setActivity(std::nullopt);
        // The message goes back into the composer, with the store's reason.
        if (m_sending) {
            setDraftText(m_sending->text);
            setDraftImages(m_sending->images);
            m_sending.reset();
        }
        // Said by the composer, where the text came back: the toast shows in the other column.
        setStoreProblem(localizedText(QStringLiteral("消息没能保存，没有发送：%1")).arg(event.text));
        break;
    case AgentEvent::Kind::thinking:
        // A reply already on screen shows the progress itself, so the thinking sign does not come
        // back beside it.
        if (!hasStreaming())
            setThinking(true);
        break;
    case AgentEvent::Kind::committed:
        // Emits nothing when the stored row has already taken the streamed text's place.
        setStreaming(QString());
        break;
    case AgentEvent::Kind::finished:
        if (m_deps.autoSpeak && m_deps.autoSpeak() && m_deps.speak) {
            // Reads the newest assistant row that has words, so a failure row without content is
            // passed over. Busy and the other states are cleared by `eventLoop` when the stream
            // ends, not here.
            for (auto it = m_messages.crbegin(); it != m_messages.crend(); ++it) {
                if (it->is(MessageRole::assistant) && !it->content.isEmpty()) {
                    m_deps.speak(localizedReplyText(it->replyText(), currentLanguage()));
                    break;
                }
            }
        }
        break;
    }
}

// ---- cards ----

void ChatViewModel::performCardAction(qint64 messageId, const QString &action)
{
    m_cardTaps->perform(messageId, action);
}

void ChatViewModel::performCardAction(const StoredMessage &message, CardAction action)
{
    m_cardTaps->perform(message, action);
}

void ChatViewModel::cardAction(qint64 messageId, int index, const std::function<void(const chatcard::ChatCard &)> &edit)
{
    m_cardTaps->follow(messageId, index, edit);
}

void ChatViewModel::cardAction(const StoredMessage &message, const Suggestion &suggestion,
                               const std::function<void(const chatcard::ChatCard &)> &edit)
{
    m_cardTaps->follow(message, suggestion, edit);
}

void ChatViewModel::cardAction(qint64 messageId, int index)
{
    m_cardTaps->follow(messageId, index);
}

void ChatViewModel::sendIntent(const IntentCards::Intent &intent)
{
    if (m_busy)
        stop();
    const auto conversation = IntentCards::storeConversation(*m_deps.store, intent);
    if (!conversation) {
        m_deps.toasts->show(localizedText(QStringLiteral("对话没能保存，请稍后再试")));
        return;
    }
    // Reached only once the conversation is stored; a failure leaves the chat on screen as it is.
    setConversationId(conversation);
    // Keeps a later plain `ask` from replacing this conversation with the first one in the list.
    m_initialized = true;
    reload();
}

// ---- what the screen shows besides the rows ----

QString ChatViewModel::conversationTitle() const
{
    if (!m_conversationId || !m_deps.store)
        return QString();
    // The leading `::` calls the free function, which this method's own name would otherwise hide.
    const QString title = ::conversationTitle(*m_deps.store, *m_conversationId).value_or(QString());
    return isUntitledConversation(title) ? QString() : markdownPlainText(title);
}

bool ChatViewModel::hasApiKey() const
{
    return m_deps.settings && m_deps.settings->hasApiKey();
}

bool ChatViewModel::keyringLocked() const
{
    return m_deps.settings && m_deps.settings->keyringLocked();
}

void ChatViewModel::unlockKeyring()
{
    if (m_deps.settings)
        m_deps.settings->unlockKeyring();
}

bool ChatViewModel::mayReachService() const
{
    // Without settings the runner's service is the one there is.
    return !m_deps.settings || m_deps.settings->hasApiKey();
}

QString ChatViewModel::assistantName() const
{
    return m_deps.preferences ? m_deps.preferences->assistantName() : QString();
}

int ChatViewModel::avatar() const
{
    return m_deps.preferences ? m_deps.preferences->avatar() : 0;
}

QVariant ChatViewModel::visionSupported() const
{
    // Three answers: yes, no, and a null value when there are no settings or they do not know.
    const auto value = m_deps.settings ? m_deps.settings->visionSupported() : std::nullopt;
    return value ? QVariant(*value) : QVariant();
}

QVariantMap ChatViewModel::consentService() const
{
    if (!m_deps.settings)
        return {{QStringLiteral("name"), QString()}, {QStringLiteral("host"), QString()}};
    const QString id = m_deps.settings->activeProvider();
    const auto provider = m_deps.settings->configs().providerById(id);
    QString name = id;
    // The English name is used only in English and only when there is one; an id without a known
    // provider is shown itself as the name.
    if (provider)
        name = currentLanguage() == QLatin1String("en") && !provider->nameEn.isEmpty() ? provider->nameEn : provider->name;
    const QString host = QUrl(m_deps.settings->configs().llmConfig(id).baseURL).host();
    return {{QStringLiteral("name"), name}, {QStringLiteral("host"), host}};
}

QString ChatViewModel::consentTarget() const
{
    if (!m_deps.settings)
        return QString();
    // Only the provider and the host count: a new path under the same host gives the same string
    // and keeps the consent.
    return m_deps.settings->activeProvider() + u' ' + QUrl(m_deps.settings->baseURL()).host();
}

void ChatViewModel::checkConsentTarget()
{
    const QString target = consentTarget();
    // Switching provider can bring both connected signals. The first that finds a new target
    // stores it, and the next sees no difference, so a consent given in between is not withdrawn.
    if (target == m_consentTarget)
        return;
    m_consentTarget = target;
    // Withdraws the stored consent, so that the next send or retry to the new service is parked
    // and asks again.
    if (m_deps.preferences && m_deps.preferences->aiConsent())
        m_deps.preferences->setAiConsent(false);
}
