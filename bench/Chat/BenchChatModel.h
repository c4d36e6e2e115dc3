#pragma once

#include "ChatScreenSurface.h"
#include "MarkdownDocument.h"

// The surface the chat screen binds to, driven directly by the benchmark.
class BenchChatModel : public ChatScreenSurface
{
    Q_OBJECT
    Q_PROPERTY(QString streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(bool hasStreaming READ hasStreaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking MEMBER thinking NOTIFY changed)
    Q_PROPERTY(QVariant draftText MEMBER draftText NOTIFY changed)
    Q_PROPERTY(bool voiceRequest MEMBER voiceRequest NOTIFY changed)
    Q_PROPERTY(QVariant conversationId MEMBER conversationId NOTIFY changed)

public:
    QString streaming() const { return m_messages.streamingText(); }
    bool hasStreaming() const { return m_messages.hasStreaming(); }

    Q_INVOKABLE void send(const QString &) {}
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

    void appendStreaming(const QString &delta)
    {
        m_messages.appendStreaming(delta);
        emit streamingChanged();
    }

    bool thinking = false;
    QVariant draftText;
    bool voiceRequest = false;
    QVariant conversationId;

signals:
    void streamingChanged();
};
