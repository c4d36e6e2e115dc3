/*
 * Runs the work around a chat turn: a one-shot question that waits for its reply, and the
 * follow-up that names a conversation and hands recent messages to memory extraction. ask drains
 * the runner's event stream and, once the turn has finished, calls afterTurn, which checks consent
 * and starts followUp without waiting for it. Both coroutines read the conversation back from the
 * store.
 */
#include "ChatService.h"

#include "ReplyTexts.h"

#include "AppLanguage.h"

#include <QTextBoundaryFinder>

namespace {

// The lengths asked for here are tighter than the cuts in titleFromReply (16 or 40 characters), so
// a slightly long answer still fits.
const QString kTitlePrompt = QStringLiteral(
    "为这段对话起一个不超过 12 个字的标题，只输出标题本身，不要标点和引号。\n"
    "标题用用户消息的语言（英文消息就用英文标题，不超过 6 个词）。");

// Lengths count what the user sees as characters.
QString firstCharacters(const QString &text, int count)
{
    // Cuts on grapheme boundaries, so an emoji or a combined letter is not split. Text shorter
    // than count runs out of boundaries first and is returned whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    return seen < count ? text : text.left(finder.position());
}

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int n = 0;
    while (finder.toNextBoundary() != -1)
        ++n;
    return n;
}

} // namespace

bool containsHan(const QString &text)
{
    for (char32_t c : text.toUcs4()) {
        if (c >= 0x4E00 && c <= 0x9FFF)
            return true;
    }
    return false;
}

// Strips whitespace, double quotes and the Chinese full stop from both ends, then cuts: “周末计划。”
// loses three characters and becomes 周末计划. The cut can land just after a space, hence the second
// trim.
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
    title = firstCharacters(title, containsHan(title) ? 16 : 40);
    while (!title.isEmpty() && (title.front() == u' ' || title.front() == u'\t'))
        title.remove(0, 1);
    while (!title.isEmpty() && (title.back() == u' ' || title.back() == u'\t'))
        title.chop(1);
    if (title.isEmpty())
        return std::nullopt;
    return title;
}

ChatService::ChatService(AgentRunner *runner, DataStore *store, std::shared_ptr<LLMClient> llm,
                         std::function<bool()> aiConsent, QObject *parent)
    : QObject(parent), m_runner(runner), m_store(store), m_llm(std::move(llm)), m_aiConsent(std::move(aiConsent))
{
}

void ChatService::afterTurn(qint64 conversationId)
{
    // An unset consent callback counts as a refusal, so no follow-up runs.
    if (!m_aiConsent || !m_aiConsent())
        return;
    followUp(conversationId);
}

QCoro::Task<> ChatService::followUp(qint64 conversationId)
{
    const QList<StoredMessage> messages = m_store->messages(conversationId);
    // Only a conversation that still has the default title is named, so a title set earlier is
    // kept.
    if (conversationTitle(*m_store, conversationId) == kNewConversationTitle) {
        auto first = std::find_if(messages.begin(), messages.end(), [](const StoredMessage &m) { return m.role == u"user"; });
        if (first != messages.end() && !first->content.isEmpty()) {
            try {
                QList<ChatMessage> request;
                request << ChatMessage::system(kTitlePrompt) << ChatMessage::user(firstCharacters(first->content, 500));
                const QList<ToolSpec> noTools;
                const ChatMessage reply = co_await m_llm->complete(request, noTools);
                if (auto title = titleFromReply(reply.text()))
                    setConversationTitle(*m_store, conversationId, *title);
            } catch (...) {
                // A title is a nicety; the next finished turn asks again.
            }
        }
    }
    QString lastUser;
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == u"user") {
            lastUser = it->content;
            break;
        }
    }
    // A last user message under four characters, such as 好的 with two, ends the follow-up before
    // memory extraction.
    if (characterCount(lastUser) < 4)
        co_return;
    Exchange window;
    for (const StoredMessage &m : messages) {
        if ((m.role == u"user" || m.role == u"assistant") && !m.error && !m.content.isEmpty())
            window.append(std::make_pair(m.role, m.content));
    }
    // Keeps the last six usable messages: with ten, mid starts at 4; with five, the max holds it
    // at 0.
    window = window.mid(std::max<qsizetype>(0, window.size() - 6));
    if (extractMemories)
        co_await extractMemories(window);
}

QCoro::Task<QString> ChatService::ask(QString text)
{
    const std::optional<qint64> created = m_store->createConversation();
    if (!created)
        co_return localizedText(QStringLiteral("对话没能保存，请稍后再试"));
    const qint64 conversation = *created;
    AgentEventStream stream = m_runner->send(conversation, text.trimmed(), {});
    QString failure;
    bool finished = false;
    while (auto event = co_await stream.next()) {
        if (event->kind == AgentEvent::Kind::error)
            failure = event->text;
        else if (event->kind == AgentEvent::Kind::finished)
            finished = true;
    }
    if (finished)
        afterTurn(conversation);
    if (!failure.isEmpty())
        co_return failure;
    // Text deltas are not collected above; the answer is the newest non-empty assistant message in
    // the store, or an empty string if there is none.
    const QList<StoredMessage> messages = m_store->messages(conversation);
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->role == u"assistant" && !it->content.isEmpty())
            co_return localizedReplyText(it->content, currentLanguage());
    }
    co_return QString();
}
