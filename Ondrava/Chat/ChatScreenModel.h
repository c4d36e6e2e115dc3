#pragma once

#include "ChatMessageModel.h"
#include "ConversationHistory.h"
#include "DocumentSecretState.h"
#include "Voice.h"

#include <QObject>
#include <QVariant>

class AppSettings;
class ChatViewModel;
class DataStore;

// The chat view model as the chat screen binds to it: rows with their card JSON, and the
// assistant's name, key state and consent service from the settings.
class ChatScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatMessageModel *messages READ messages CONSTANT)
    Q_PROPERTY(QString streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QVariant activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QStringList draftImages READ draftImages NOTIFY draftImagesChanged)
    Q_PROPERTY(QVariant draftText READ draftText WRITE setDraftText NOTIFY draftTextChanged)
    Q_PROPERTY(bool voiceRequest READ voiceRequest WRITE setVoiceRequest NOTIFY voiceRequestChanged)
    Q_PROPERTY(QVariant pendingSecret READ pendingSecret NOTIFY pendingSecretChanged)
    Q_PROPERTY(QVariant pendingConsent READ pendingConsent NOTIFY pendingConsentChanged)
    Q_PROPERTY(QVariant conversationId READ conversationId NOTIFY conversationIdChanged)
    Q_PROPERTY(QString conversationTitle READ conversationTitle NOTIFY conversationTitleChanged)
    Q_PROPERTY(Speaker *speaker READ speaker CONSTANT)
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY settingsChanged)
    Q_PROPERTY(QString assistantName READ assistantName NOTIFY settingsChanged)
    Q_PROPERTY(int avatar READ avatar NOTIFY settingsChanged)
    Q_PROPERTY(QVariant visionSupported READ visionSupported NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap consentService READ consentService NOTIFY settingsChanged)
    Q_PROPERTY(ConversationHistory *history READ history CONSTANT)
    Q_PROPERTY(DocumentSecretSource *docSecrets READ docSecrets CONSTANT)

public:
    ChatScreenModel(ChatViewModel *vm, AppSettings *settings, DataStore *store, QObject *parent = nullptr);

    ChatViewModel *viewModel() const { return m_vm; }
    ChatMessageModel *messages() { return &m_messages; }
    Speaker *speaker() { return &m_speaker; }
    ConversationHistory *history() { return m_history; }
    DocumentSecretSource *docSecrets() { return m_docSecrets; }

    QString streaming() const;
    bool thinking() const;
    QVariant activity() const;
    bool busy() const;
    QStringList draftImages() const;
    QVariant draftText() const;
    void setDraftText(const QVariant &text);
    bool voiceRequest() const;
    void setVoiceRequest(bool value);
    QVariant pendingSecret() const;
    QVariant pendingConsent() const;
    QVariant conversationId() const;
    QString conversationTitle() const;
    bool hasApiKey() const;
    QString assistantName() const;
    int avatar() const;
    QVariant visionSupported() const;
    QVariantMap consentService() const;
    // The service that chat content goes to, as the consent names it: its id and host.
    QString consentTarget() const;

    Q_INVOKABLE void send(const QString &text);
    Q_INVOKABLE void stop();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void decideApproval(qint64 messageId, bool approved);
    Q_INVOKABLE void resolveConsent(bool accepted);
    Q_INVOKABLE void resolveSecret(bool save, bool mask);
    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void addDraftImages(const QStringList &names);
    Q_INVOKABLE void removeDraftImage(int index);
    // A card button (the action's raw value) and a card's follow-up suggestion (its index).
    Q_INVOKABLE void performCardAction(qint64 messageId, const QString &action);
    Q_INVOKABLE void cardAction(qint64 messageId, int index);

    // The stored card JSON in the chat's card form; empty when there is no readable card.
    static QString screenCardJSON(const std::optional<QString> &stored);

signals:
    void streamingChanged();
    void thinkingChanged();
    void activityChanged();
    void busyChanged();
    void draftImagesChanged();
    void draftTextChanged();
    void voiceRequestChanged();
    void pendingSecretChanged();
    void pendingConsentChanged();
    void conversationIdChanged();
    void conversationTitleChanged();
    void settingsChanged();
    // The editor of a card's record: route "doc", "person" or "reminders" with the record's number.
    void openRequested(const QString &route, const QVariant &id);

private:
    void refreshRows();
    void checkConsentTarget();

    ChatViewModel *m_vm;
    AppSettings *m_settings;
    DataStore *m_store;
    ChatMessageModel m_messages;
    Speaker m_speaker;
    ConversationHistory *m_history;
    DocumentSecretSource *m_docSecrets;
    QString m_consentTarget;
};
