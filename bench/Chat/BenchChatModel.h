#pragma once

#include "ChatMessageModel.h"
#include "MarkdownDocument.h"
#include "StoredMessage.h"
#include "Voice.h"

#include <QObject>
#include <QVariant>

// The surface the chat screen binds to, driven directly by the benchmark.
class BenchChatModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatMessageModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(bool hasStreaming READ hasStreaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking MEMBER thinking NOTIFY changed)
    Q_PROPERTY(QVariant activity MEMBER activity NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
    Q_PROPERTY(QStringList draftImages MEMBER draftImages NOTIFY changed)
    Q_PROPERTY(QVariant draftText MEMBER draftText NOTIFY changed)
    Q_PROPERTY(bool voiceRequest MEMBER voiceRequest NOTIFY changed)
    Q_PROPERTY(QVariant pendingSecret MEMBER pendingSecret NOTIFY changed)
    Q_PROPERTY(QVariant pendingConsent MEMBER pendingConsent NOTIFY changed)
    Q_PROPERTY(QVariant conversationId MEMBER conversationId NOTIFY changed)
    Q_PROPERTY(QString conversationTitle MEMBER conversationTitle NOTIFY changed)
    Q_PROPERTY(int maxImages MEMBER maxImages CONSTANT)
    Q_PROPERTY(Speaker *speaker READ speaker CONSTANT)
    Q_PROPERTY(bool hasApiKey MEMBER hasApiKey NOTIFY changed)
    Q_PROPERTY(QString assistantName MEMBER assistantName NOTIFY changed)
    Q_PROPERTY(int avatar MEMBER avatar NOTIFY changed)
    Q_PROPERTY(QVariant visionSupported MEMBER visionSupported NOTIFY changed)
    Q_PROPERTY(QVariantMap consentService MEMBER consentService NOTIFY changed)

public:
    ChatMessageModel *messages() { return &m_messages; }
    Speaker *speaker() { return &m_speaker; }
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
    QVariant activity;
    bool busy = false;
    QStringList draftImages;
    QVariant draftText;
    bool voiceRequest = false;
    QVariant pendingSecret;
    QVariant pendingConsent;
    QVariant conversationId;
    QString conversationTitle;
    int maxImages = kMaxMessageImages;
    bool hasApiKey = true;
    QString assistantName = QStringLiteral("岚朵");
    int avatar = 0;
    QVariant visionSupported;
    QVariantMap consentService;

signals:
    void changed();
    void streamingChanged();

private:
    ChatMessageModel m_messages;
    Speaker m_speaker;
};
