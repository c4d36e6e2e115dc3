/*
 * Holds the state a chat screen binds to and a test reads or sets directly. Messages go out
 * through send() or are placed with append() and appendMany(), while actions, shared and sent
 * record what happened for the test to check. The history and the document secrets work on this
 * object's own store, documents and authenticator.
 */
#pragma once

#include "ChatScreenSurface.h"
#include "ConversationHistory.h"
#include "DataStore.h"
#include "DocumentSecretState.h"
#include "MarkdownDocument.h"
#include "StandInAuthenticator.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QVariant>

// A stand-in chat view model with the surface the chat screen binds to. It streams its
// replies from a local OpenAI-compatible server, so the screen is driven over the wire.
class TestChatViewModel : public ChatScreenSurface
{
    Q_OBJECT
    Q_PROPERTY(QString streaming MEMBER streaming NOTIFY changed)
    Q_PROPERTY(bool hasStreaming READ hasStreaming NOTIFY changed)
    Q_PROPERTY(bool thinking MEMBER thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QVariant draftText MEMBER draftText NOTIFY draftTextChanged)
    Q_PROPERTY(bool voiceRequest MEMBER voiceRequest NOTIFY voiceRequestChanged)
    Q_PROPERTY(bool typingRequest MEMBER typingRequest NOTIFY typingRequestChanged)
    Q_PROPERTY(QVariant conversationId MEMBER conversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(ConversationHistory *history READ history CONSTANT)
    Q_PROPERTY(DocumentSecretSource *docSecrets READ docSecrets CONSTANT)

public:
    bool hasStreaming() const { return !streaming.isEmpty(); }
    explicit TestChatViewModel(QUrl endpoint, QObject *parent = nullptr);

    ConversationHistory *history() { return m_history; }
    DocumentSecretSource *docSecrets() { return m_docSecrets; }

    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void retry() {}
    Q_INVOKABLE void decideApproval(qint64 id, bool approved);
    Q_INVOKABLE void performCardAction(qint64 id, const QString &action) { actions << QStringLiteral("%1:%2").arg(id).arg(action); }
    Q_INVOKABLE void cardAction(qint64 id, int index) { actions << QStringLiteral("%1:chip%2").arg(id).arg(index); }
    Q_INVOKABLE void resolveConsent(bool agree);
    // Both answers are ignored: the pending request is cleared either way.
    Q_INVOKABLE void resolveSecret(bool, bool) { pendingSecret = QVariant(); emit changed(); }
    // Empties the rows alone. conversationId stays and ids go on from m_nextId, so after rows 1 to
    // 3 the next row gets 4.
    Q_INVOKABLE void newConversation() { rows.clear(); m_messages.setMessages(rows); }
    // An invalid QVariant means that no conversation is open. The signal also refreshes the
    // history, even for an unchanged id; no rows are loaded here.
    void setConversation(QVariant id) { conversationId = id; emit conversationIdChanged(); }
    Q_INVOKABLE void addDraftImages(const QStringList &names) { draftImages += names; emit changed(); }
    // With two images, 0 and 1 remove one; -1 and 2 remove nothing, though changed is still
    // emitted.
    Q_INVOKABLE void removeDraftImage(int i) { if (i >= 0 && i < draftImages.size()) draftImages.removeAt(i); emit changed(); }

    // The id the caller put in the row is overwritten with the next one.
    void append(ChatMessageRow row);
    void appendMany(QList<ChatMessageRow> rows);

    QString streaming;
    bool thinking = false;
    QVariant draftText;
    bool voiceRequest = false;
    bool typingRequest = false;
    QVariant conversationId;
    bool consent = true;
    QList<ChatMessageRow> rows;
    QStringList actions;
    // Counts posted messages; one parked for consent counts once it is sent.
    int sent = 0;
    // Conversations of the history sheet, and the documents behind document cards.
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    QHash<qint64, DocumentSecret> documents;
    StandInAuthenticator authenticator;
    QList<QList<QUrl>> shared;

signals:
    void thinkingChanged();
    void draftTextChanged();
    void voiceRequestChanged();
    void typingRequestChanged();
    void conversationIdChanged();

private:
    void onData();
    void finishReply(const QString &suffix);

    QUrl m_endpoint;
    QNetworkAccessManager m_network;
    // Null while no reply is being read, which is how onData() and the finished handler tell a
    // stopped reply from the current one.
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    qint64 m_nextId = 1;
    ConversationHistory *m_history;
    DocumentSecretSource *m_docSecrets;
};
