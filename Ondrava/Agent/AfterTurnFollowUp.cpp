/*
 * Runs the work that follows a finished turn: naming an untitled conversation and turning its
 * newest exchange into stored memories, both through requests to the model. afterTurn starts
 * followUp without waiting for it; followUp settles the title first, then hands a short window of
 * messages to extractMemories, which writes its changes in one save. Since these coroutines may
 * outlive the object, they hold a QPointer and test it after a wait before touching m_deps. ask is
 * separate: it drives a whole turn through the runner and reads the answer back from the store.
 */
#include "AfterTurnFollowUp.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include "MemoryExtraction.h"
#include "MessageWindow.h"
#include "ReplyTexts.h"
#include "TextCut.h"

#include "AppLanguage.h"
#include "Memory.h"
#include "MemoryPages.h"
#include "RecordNumbers.h"

namespace {

// The limits here are requests to the model; titleFromReply enforces looser ones of its own, 16
// characters with Han text and 40 without.
const QString kTitlePrompt = QStringLiteral(
    "为这段对话起一个不超过 12 个字的标题，只输出标题本身，不要标点和引号。\n"
    "标题用用户消息的语言（英文消息就用英文标题，不超过 6 个词）。");

// The newest user and assistant messages that extraction reads.
constexpr int kExchangeWindow = 6;

// Failed and empty rows are left out, so a reply that held nothing but tool calls does not use up
// a place in the window.
bool isExchangeMessage(const StoredMessage &m)
{
    return (m.is(MessageRole::user) || m.is(MessageRole::assistant)) && !m.error && !m.content.isEmpty();
}

} // namespace

// Works on whole code points, so a surrogate pair is compared as one character. Han characters
// outside U+4E00 to U+9FFF do not count.
bool containsHan(const QString &text)
{
    for (char32_t c : text.toUcs4()) {
        if (c >= 0x4E00 && c <= 0x9FFF)
            return true;
    }
    return false;
}

// Strips blanks, double quotes and the Chinese full stop from both ends in any order, then cuts to
// length. For “周末计划。” the end loop drops the closing quote and then the full stop, leaving 周末计划.
std::optional<QString> titleFromReply(const QString &text)
{
    auto strip = [](QChar c) {
        return c.isSpace() || c == u'"' || c == QChar(0x201C) || c == QChar(0x201D) || c == QChar(0x3002);
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && strip(text.at(begin)))
        ++begin;
    while (end > begin && strip(text.at(end - 1)))
        --end;
    QString title = text.mid(begin, end - begin);
    title = leadingCharacters(title, containsHan(title) ? 16 : 40);
    while (!title.isEmpty() && (title.front() == u' ' || title.front() == u'\t'))
        title.remove(0, 1);
    // The cut may fall just after a space between two words, which would leave the title ending in
    // a blank.
    while (!title.isEmpty() && (title.back() == u' ' || title.back() == u'\t'))
        title.chop(1);
    // Nothing usable was left: the caller keeps the conversation untitled.
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

AfterTurnFollowUp::AfterTurnFollowUp(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps)) {}

// Without a consent callback nothing is started here. The task is not awaited, so the caller goes
// on at the first point where followUp has to wait.
void AfterTurnFollowUp::afterTurn(qint64 conversationId, const StoredMessage &reply)
{
    if (!m_deps.aiConsent || !m_deps.aiConsent())
        return;
    // Taken only while it is the conversation's newest, and never without a number.
    followUp(conversationId, reply);
}

QCoro::Task<> AfterTurnFollowUp::followUp(qint64 conversationId, std::optional<StoredMessage> reply)
{
    // Fire-and-forget: the service may be gone by the time a reply comes back.
    const QPointer<AfterTurnFollowUp> alive(this);
    // Only the newest messages: a long conversation has thousands.
    const QList<StoredMessage> messages =
        MessageWindow::newestUntil(*m_deps.store, conversationId, [](const QList<StoredMessage> &newestFirst) {
            // Both conditions matter: the user message supplies lastUser below, and the count
            // fills the window. Six replies in a row with no user message among them do not
            // satisfy it.
            const bool hasUser = std::any_of(newestFirst.begin(), newestFirst.end(),
                                             [](const StoredMessage &m) { return m.is(MessageRole::user); });
            return hasUser && std::count_if(newestFirst.begin(), newestFirst.end(), isExchangeMessage) >= kExchangeWindow;
        },
        reply);
    // A missing title is passed on as an empty string, so both cases go through the same test.
    if (isUntitledConversation(conversationTitle(*m_deps.store, conversationId).value_or(QString()))) {
        const std::optional<StoredMessage> first = MessageWindow::firstOfRole(*m_deps.store, conversationId, MessageRole::user);
        if (first && !first->content.isEmpty()) {
            try {
                QList<ChatMessage> request;
                // The opening message is enough to name the conversation, and the cut bounds the
                // request when somebody pastes a long text.
                request << ChatMessage::system(kTitlePrompt) << ChatMessage::user(leadingCharacters(first->content, 500));
                const QList<ToolSpec> noTools;
                const ChatMessage reply = co_await m_deps.llm->complete(request, noTools);
                if (!alive)
                    co_return;
                if (auto title = titleFromReply(reply.text()))
                    m_deps.store->conversations().setTitle(conversationId, *title);
            } catch (...) {
                // A title is a nicety; the next finished turn asks again.
            }
            // Also reached after a failed request, during which this object may have been
            // destroyed; extractMemories below must not be called on it then.
            if (!alive)
                co_return;
        }
    }
    QString lastUser;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->is(MessageRole::user)) {
            lastUser = it->content;
            break;
        }
    }
    // Messages such as "ok" or "好的" are too short to hold a lasting fact. With no user message
    // found the text is empty and stops here too.
    if (characterCount(lastUser) < 4)
        co_return;
    Exchange window;
    for (const StoredMessage &m : messages) {
        if (isExchangeMessage(m))
            window.append(std::make_pair(m.role, m.content));
    }
    // Keeps the newest six: nine usable messages give mid(3), while four give max(0, -2) and stay
    // whole.
    window = window.mid(std::max<qsizetype>(0, window.size() - kExchangeWindow));
    co_await extractMemories(window);
}

QCoro::Task<> AfterTurnFollowUp::extractMemories(Exchange window)
{
    // The title request may have waited long enough for the consent to be withdrawn.
    if (m_deps.aiConsent && !m_deps.aiConsent())
        co_return;
    const QPointer<AfterTurnFollowUp> alive(this);
    QCoro::Task<QList<MemoryExtraction::Known>> reading = knownMemories();
    const QList<MemoryExtraction::Known> memories = co_await reading;
    if (!alive)
        co_return;
    // Runs on a pool thread with its own copy of the list, so the worker touches neither this
    // object nor the store.
    QFuture<MemoryExtraction::Digest> digesting =
        QtConcurrent::run([memories] { return MemoryExtraction::digest(memories); });
    const MemoryExtraction::Digest digest = co_await digesting;
    // The consent may have gone while the memories were read.
    if (!alive || (m_deps.aiConsent && !m_deps.aiConsent()))
        co_return;
    ChatMessage reply;
    try {
        QList<ChatMessage> request;
        request << ChatMessage::system(MemoryExtraction::prompt())
                << ChatMessage::user(MemoryExtraction::requestText(digest.shown, window, m_deps.scrubSecrets));
        const QList<ToolSpec> noTools;
        reply = co_await m_deps.llm->complete(request, noTools);
    } catch (...) {
        co_return; // background work: the memories stay as they were
    }
    if (!alive)
        co_return;
    // The ids from the digest go in with the reply, so they must come from the same digest the
    // request was built from. An unreadable reply changes nothing.
    const auto parsed = MemoryExtraction::parse(reply.text(), digest.ids);
    if (!parsed)
        co_return;
    const MemoryExtraction::Result result = MemoryExtraction::dedupeByKeys(*parsed, digest.keys);
    // Looked up again, since another run may have changed them while this one waited; and
    // before anything is inserted, because a fetch writes pending changes and the run saves once.
    auto lookUp = [this](qint64 id) { return m_deps.store->first<Memory>(Memory::q(Memory::f_id) == id); };
    QList<std::pair<std::shared_ptr<Memory>, QString>> updates;
    for (const auto &[id, content] : result.updates) {
        // A memory deleted in the meantime is not found and its update is dropped.
        if (auto memory = lookUp(id))
            updates << std::pair{memory, content};
    }
    QList<std::shared_ptr<Memory>> deletes;
    for (qint64 id : result.deletes) {
        // Compares pointers, so an id the model lists twice is queued once when both look-ups give
        // the same object.
        if (auto memory = lookUp(id); memory && !deletes.contains(memory))
            deletes << memory;
    }
    // One time for the whole run: added and updated memories carry the same stamp.
    const QDateTime now = QDateTime::currentDateTime();
    for (const MemoryExtraction::Add &add : result.adds) {
        m_deps.store->context().insert(std::make_shared<Memory>(nextRecordNumber<Memory>(), add.content, add.category,
                                                           add.importance, QStringLiteral("chat"), now, now));
    }
    for (const auto &[memory, content] : updates) {
        memory->setContent(content);
        memory->setUpdatedAt(now);
    }
    for (const auto &memory : deletes)
        m_deps.store->context().remove(memory);
    m_deps.store->save();
}

QCoro::Task<QList<MemoryExtraction::Known>> AfterTurnFollowUp::knownMemories()
{
    constexpr int kPage = 250;
    const QPointer<AfterTurnFollowUp> alive(this);
    QList<MemoryExtraction::Known> out;
    auto reading = MemoryPages::read(
        *m_deps.store, {Memory::f_id, Memory::f_content, Memory::f_updatedAt}, kPage,
        [&out](const QVariantList &values) {
            // The positions follow the column list above: id, content, update time. Changing one
            // means changing the other.
            out << MemoryExtraction::Known{values.at(0).toLongLong(), values.at(1).toString(), values.at(2).toDateTime()};
        },
        [&alive] { return !alive; });
    // A read that did not complete yields an empty list instead of a partial one.
    if (!co_await reading)
        co_return {};
    co_return out;
}

// The stream has to be held until it ends, because destroying it cancels the turn. A failure event
// takes precedence over whatever reply was stored.
QCoro::Task<QString> AfterTurnFollowUp::ask(QString text)
{
    const std::optional<qint64> created = m_deps.store->conversations().createConversation();
    if (!created)
        co_return localizedText(QStringLiteral("对话没能保存，请稍后再试"));
    const qint64 conversation = *created;
    AgentEventStream stream = m_deps.runner->send(conversation, text.trimmed(), {});
    QString failure;
    while (auto event = co_await stream.next()) {
        if (event->kind == AgentEvent::Kind::error)
            failure = event->text;
        else if (event->kind == AgentEvent::Kind::unsent)
            failure = localizedText(QStringLiteral("消息没能保存，没有发送：%1")).arg(event->text);
    }
    if (!failure.isEmpty())
        co_return failure;
    const QList<StoredMessage> messages = m_deps.store->messages(conversation);
    // Newest first, passing over replies with empty text, such as those that carried tool calls
    // alone.
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->is(MessageRole::assistant) && !it->content.isEmpty())
            co_return shownReplyText(*it, currentLanguage());
    }
    co_return QString();
}
