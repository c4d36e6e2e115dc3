/*
 * Posts a user message as a streaming chat request and turns the answer into one assistant row.
 * send() appends the user row and posts, onData() gathers content pieces in streaming, and
 * finishReply() moves them into a row, whether the reply ended by itself or through stop(). busy
 * holds from the post until finishReply(), and emitting changed hands the streamed text to
 * m_messages.
 */
#include "TestChatViewModel.h"

#include <QNetworkProxy>
#include <QTimer>

#include <nlohmann/json.hpp>

TestChatViewModel::TestChatViewModel(QUrl endpoint, QObject *parent)
    : ChatScreenSurface(parent)
    , m_endpoint(std::move(endpoint))
{
    m_network.setProxy(QNetworkProxy::NoProxy);
    connect(this, &TestChatViewModel::changed, this, [this] { m_messages.setStreaming(streaming); });
    ConversationHistory::Deps hooks;
    hooks.openId = [this]() -> std::optional<qint64> {
        return conversationId.isValid() ? std::optional(conversationId.toLongLong()) : std::nullopt;
    };
    hooks.open = [this](qint64 id) { setConversation(id); };
    // The conversation is deleted first, so the refresh set off by conversationIdChanged reads a
    // store without it.
    hooks.remove = [this](qint64 id) {
        store->conversations().deleteConversation(id);
        if (conversationId.isValid() && conversationId.toLongLong() == id)
            setConversation(QVariant());
    };
    m_history = new ConversationHistory(store.get(), hooks, this);
    connect(this, &TestChatViewModel::conversationIdChanged, m_history, &ConversationHistory::refresh);
    m_docSecrets = new DocumentSecretSource(
        [this](qint64 id) -> std::optional<DocumentSecret> {
            const auto found = documents.constFind(id);
            return found == documents.constEnd() ? std::nullopt : std::optional(*found);
        },
        &authenticator, this);
    m_docSecrets->setShare([this](const QList<QUrl> &files) { shared << files; });
}

void TestChatViewModel::appendMany(QList<ChatMessageRow> more)
{
    for (ChatMessageRow &row : more) {
        row.id = m_nextId++;
        rows << row;
    }
    m_messages.setMessages(rows);
}

void TestChatViewModel::append(ChatMessageRow row)
{
    row.id = m_nextId++;
    rows << row;
    m_messages.appendRow(row);
}

void TestChatViewModel::send(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && draftImages.isEmpty())
        return;
    // Without consent the text is parked and neither posted nor counted. draftImages stay, to go
    // out when resolveConsent() sends again.
    if (!consent) {
        pendingConsent = trimmed;
        emit changed();
        return;
    }
    // A reply still running is closed first, so its partial text lands above the new user row.
    stop();
    ++sent;
    ChatMessageRow user;
    user.role = QStringLiteral("user");
    user.content = trimmed;
    user.imageNames = draftImages;
    draftImages.clear();
    append(user);

    nlohmann::json body = {{"model", "m"}, {"stream", true},
                           {"messages", {{{"role", "user"}, {"content", trimmed.toStdString()}}}}};
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    m_buffer.clear();
    m_reply = m_network.post(request, QByteArray::fromStdString(body.dump()));
    connect(m_reply, &QNetworkReply::readyRead, this, &TestChatViewModel::onData);
    // stop() sets m_reply to null before this runs, and the old reply is then only deleted. A
    // failed request also ends here, and leaves no row if no text came.
    connect(m_reply, &QNetworkReply::finished, this, [this, reply = m_reply] {
        if (reply == m_reply)
            finishReply(QString());
        reply->deleteLater();
    });
    busy = true;
    thinking = true;
    emit thinkingChanged();
    emit changed();
}

void TestChatViewModel::onData()
{
    if (!m_reply)
        return;
    m_buffer += m_reply->readAll();
    qsizetype end;
    // A read can end inside a line, so a tail without its newline waits in m_buffer: a first read
    // of "data: {" parses nothing until the rest of that line arrives.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.startsWith("data: ") || line == "data: [DONE]")
            continue;
        // 6 is the length of "data: ". With exceptions off, malformed JSON comes back as discarded
        // and its line is skipped.
        const auto j = nlohmann::json::parse(line.mid(6).toStdString(), nullptr, false);
        if (j.is_discarded())
            continue;
        const auto &delta = j["choices"][0]["delta"];
        if (delta.contains("content") && delta["content"].is_string()) {
            streaming += QString::fromStdString(delta["content"].get<std::string>());
            if (thinking) {
                thinking = false;
                emit thinkingChanged();
            }
            emit changed();
        }
    }
}

void TestChatViewModel::finishReply(const QString &suffix)
{
    if (!busy)
        return;
    m_reply = nullptr;
    // Stopping after "Hel" stores "Hel" plus the suffix, stopping before any text stores the
    // suffix alone, and a reply that ends without text stores nothing.
    if (!streaming.isEmpty() || !suffix.isEmpty()) {
        ChatMessageRow reply;
        reply.role = QStringLiteral("assistant");
        reply.content = streaming + suffix;
        append(reply);
    }
    streaming.clear();
    busy = false;
    if (thinking) {
        thinking = false;
        emit thinkingChanged();
    }
    emit changed();
}

void TestChatViewModel::stop()
{
    if (!busy)
        return;
    if (auto reply = m_reply) {
        // abort() emits finished at once. Were m_reply still set, that handler would finish the
        // reply without the suffix, and the call below would return early because busy is false.
        m_reply = nullptr;
        reply->abort();
    }
    finishReply(QStringLiteral("\n\n（已停止）"));
}

void TestChatViewModel::decideApproval(qint64 id, bool approved)
{
    for (ChatMessageRow &row : rows)
        if (row.id == id)
            row.toolStatus = approved ? QStringLiteral("approved") : QStringLiteral("rejected");
    for (const ChatMessageRow &row : rows)
        m_messages.updateRow(row);
}

void TestChatViewModel::resolveConsent(bool agree)
{
    const QVariant parked = pendingConsent;
    pendingConsent = QVariant();
    emit changed();
    // consent must be true before send(), which would otherwise park the text again. A refusal
    // drops the text and leaves consent as it was.
    if (agree && parked.isValid()) {
        consent = true;
        send(parked.toString());
    }
}
