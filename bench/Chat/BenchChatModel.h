#pragma once

#include "ChatScreenSurface.h"
#include "MarkdownDocument.h"

// The surface the chat screen binds to, driven directly by the benchmark. Each value the
// screen watches by name has its own change signal, as the view model's have.
class BenchChatModel : public ChatScreenSurface
{
    Q_OBJECT
    Q_PROPERTY(QString streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(bool hasStreaming READ hasStreaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking MEMBER thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QVariant draftText MEMBER draftText NOTIFY draftTextChanged)
    Q_PROPERTY(bool voiceRequest MEMBER voiceRequest NOTIFY voiceRequestChanged)
    Q_PROPERTY(bool typingRequest MEMBER typingRequest NOTIFY typingRequestChanged)
    Q_PROPERTY(QVariant conversationId MEMBER conversationId NOTIFY conversationIdChanged)

public:
    QString streaming() const { return m_messages.streamingText(); }
    bool hasStreaming() const { return m_messages.hasStreaming(); }

    // What the composer sent, for the benchmark to answer.
    Q_INVOKABLE void send(const QString &text)
    {
        sent << text;
        emit sentChanged();
    }
    Q_INVOKABLE void stop() {}
    Q_INVOKABLE void retry() {}
    Q_INVOKABLE void decideApproval(qint64, bool) {}
    Q_INVOKABLE void performCardAction(qint64, const QString &) {}
    Q_INVOKABLE void cardAction(qint64, int) {}
    Q_INVOKABLE void resolveConsent(bool) {}
    Q_INVOKABLE void resolveSecret(bool, bool) {}
    Q_INVOKABLE void newConversation() {}
    Q_INVOKABLE void addDraftImages(const QStringList &) {}
    Q_INVOKABLE void removeDraftImage(int) {}

    void setStreaming(const QString &text)
    {
        m_messages.setStreaming(text);
        emit streamingChanged();
    }

    // As the view model does: told when a reply starts streaming.
    void appendStreaming(const QString &delta)
    {
        const bool starts = !m_messages.hasStreaming();
        m_messages.appendStreaming(delta);
        if (starts)
            emit streamingChanged();
    }

    bool thinking = false;
    QVariant draftText;
    bool voiceRequest = false;
    bool typingRequest = false;
    QStringList sent;
    QVariant conversationId;

signals:
    void streamingChanged();
    void thinkingChanged();
    void draftTextChanged();
    void conversationIdChanged();
    void voiceRequestChanged();
    void typingRequestChanged();
    void sentChanged();
};
