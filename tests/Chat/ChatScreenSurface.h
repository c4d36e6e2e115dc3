/*
 * Gives QML the properties a chat screen binds to, backed by plain public members instead of a
 * working chat. QML reads and writes them through the property system, while C++ code assigns the
 * members directly and must then emit `changed` itself, or bindings keep the old values. As the
 * notifying properties share that one signal, a single emission after several assignments
 * refreshes them all.
 */
#pragma once

#include "ChatMessageModel.h"
#include "StoredMessage.h"
#include "Voice.h"

#include <QObject>
#include <QVariant>

// The part of the chat screen's view model that its stand-ins share: the messages, the speaker
// and the values only the driver sets, each telling of a change by `changed`.
class ChatScreenSurface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatMessageModel *messages READ messages CONSTANT)
    Q_PROPERTY(QVariant activity MEMBER activity NOTIFY changed)
    Q_PROPERTY(bool busy MEMBER busy NOTIFY changed)
    Q_PROPERTY(QStringList draftImages MEMBER draftImages NOTIFY changed)
    Q_PROPERTY(QVariant pendingSecret MEMBER pendingSecret NOTIFY changed)
    Q_PROPERTY(QVariant pendingConsent MEMBER pendingConsent NOTIFY changed)
    Q_PROPERTY(QString conversationTitle MEMBER conversationTitle NOTIFY changed)
    Q_PROPERTY(int maxImages MEMBER maxImages CONSTANT)
    Q_PROPERTY(Speaker *speaker READ speaker CONSTANT)
    Q_PROPERTY(bool hasApiKey MEMBER hasApiKey NOTIFY changed)
    Q_PROPERTY(bool keyringLocked MEMBER keyringLocked NOTIFY changed)
    Q_PROPERTY(bool stalled MEMBER stalled NOTIFY changed)
    Q_PROPERTY(int stallSeconds MEMBER stallSeconds NOTIFY changed)
    Q_PROPERTY(QString storeProblem MEMBER storeProblem NOTIFY changed)
    Q_PROPERTY(QString assistantName MEMBER assistantName NOTIFY changed)
    Q_PROPERTY(int avatar MEMBER avatar NOTIFY changed)
    Q_PROPERTY(QVariant visionSupported MEMBER visionSupported NOTIFY changed)
    Q_PROPERTY(QVariantMap consentService MEMBER consentService NOTIFY changed)

public:
    using QObject::QObject;

    // Points at a member, so the address holds for this object's life and the property can be
    // constant; the model announces its own row changes.
    ChatMessageModel *messages() { return &m_messages; }
    Speaker *speaker() { return &m_speaker; }

    // An unset QVariant reaches QML as undefined, which is how "nothing going on" is told from a
    // value.
    QVariant activity;
    bool busy = false;
    QStringList draftImages;
    QVariant pendingSecret;
    QVariant pendingConsent;
    QString conversationTitle;
    // Constant to QML: a binding does not follow a later change, so another limit has to be set
    // before the scene is created.
    int maxImages = kMaxMessageImages;
    bool hasApiKey = true;
    bool keyringLocked = false;
    bool stalled = false;
    int stallSeconds = 0;
    QString storeProblem;
    QString assistantName = QStringLiteral("岚朵");
    int avatar = 0;
    // Unset by default, a third state besides true and false.
    QVariant visionSupported;
    QVariantMap consentService;

signals:
    void changed();

protected:
    ChatMessageModel m_messages;
    Speaker m_speaker;
};
