#pragma once

#include "Clock.h"
#include "AgentRunner.h"
#include "CardActions.h"
#include "ChatCard.h"
#include "ChatMessageModel.h"
#include "ConversationHistory.h"
#include "DocumentSecretState.h"
#include "IntentCards.h"
#include "PlanRepository.h"
#include "ReplyKeepAlive.h"
#include "Toasts.h"
#include "TurnRecords.h"
#include "Voice.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// What the chat view model uses of the rest of the application.
class ServiceSettings;
class UserPreferences;

class OwnerAuthenticator;
class ChatCardTaps;

struct ChatDeps
{
    AgentRunner *runner = nullptr;
    DataStore *store = nullptr;
    // The assistant's name and avatar, the key state and the service that consent names;
    // may be null (no settings: nothing of them is shown).
    ServiceSettings *settings = nullptr;
    UserPreferences *preferences = nullptr;
    std::function<bool()> aiConsent;
    std::function<void(bool)> setAiConsent;
    // The vault's secret detector: whether a text holds a secret, and the text with secrets masked.
    std::function<bool(const QString &)> containsSecret;
    std::function<QString(const QString &)> maskSecrets;
    // Leaves a vault draft for the asset editor built from the text.
    std::function<void(const QString &)> saveSecretDraft;
    Toasts *toasts = &Toasts::none();
    std::function<bool()> autoSpeak;
    std::function<void(const QString &)> speak;
    std::function<void()> stopSpeaking;
    // Brings a stored card up to date with the record it shows; by default the card actions do.
    std::function<chatcard::ChatCard(const chatcard::ChatCard &)> refreshCard;
    std::function<void(const QString &)> chatLog;
    // Records a conversation the chat opened, with its rows and their cards, in the layout log.
    std::function<void(std::optional<qint64> conversation, const QList<StoredMessage> &messages,
                       const QHash<qint64, chatcard::ChatCard> &cards)>
        logOpen;
    // Held while a reply streams, so the machine does not idle into sleep meanwhile.
    std::shared_ptr<ReplyKeepAlive> keepAlive;
    // The actions behind card buttons and the plan changes of card suggestions; both default
    // to their forms over `store`.
    std::shared_ptr<CardActions> cardActions;
    std::shared_ptr<PlanRepository> plans;
    const Clock *clock = &Clock::system();
    // The recogniser of the chat screen's voice input; none recognises nothing.
    std::shared_ptr<SpeechRecognizer> speechRecognizer;
    // The owner check in front of a document card's secrets; none: nobody is asked.
    std::shared_ptr<OwnerAuthenticator> owner;
};

// The state of one chat and the user's gestures on it, on the GUI thread; the one model the
// chat screen binds to. Its rows follow the conversation core's signals row by row: a turn
// never reads the conversation back nor resets the list.
class ChatViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(ChatMessageModel *messages READ messageModel CONSTANT)
    // Whether a reply streams, for the screen's many checks: reading a long streamed text in
    // QML copies it into the script engine, and each copy brought on a garbage collection.
    // The list shows the streamed text as its last row, through the row's document.
    Q_PROPERTY(bool hasStreaming READ hasStreaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QVariant activity READ activityValue NOTIFY activityChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The service has said nothing for `stallSeconds`: the screen offers to wait longer or stop.
    Q_PROPERTY(bool stalled READ stalled NOTIFY stalledChanged)
    Q_PROPERTY(int stallSeconds READ stallSeconds NOTIFY stalledChanged)
    // Why the chat could not be saved, in the user's words, shown by the composer until the
    // store is written again; empty when all is saved.
    Q_PROPERTY(QString storeProblem READ storeProblem NOTIFY storeProblemChanged)
    Q_PROPERTY(QStringList draftImages READ draftImages NOTIFY draftImagesChanged)
    Q_PROPERTY(int maxImages READ maxImages CONSTANT)
    Q_PROPERTY(QVariant draftText READ draftTextValue WRITE setDraftTextValue NOTIFY draftTextChanged)
    Q_PROPERTY(bool voiceRequest READ voiceRequest WRITE setVoiceRequest NOTIFY voiceRequestChanged)
    // The chat was opened for typing: the screen gives its input the keyboard and clears this.
    Q_PROPERTY(bool typingRequest READ typingRequest WRITE setTypingRequest NOTIFY typingRequestChanged)
    Q_PROPERTY(QVariant pendingConsent READ pendingConsentValue NOTIFY pendingConsentChanged)
    Q_PROPERTY(QVariant pendingSecret READ pendingSecretValue NOTIFY pendingSecretChanged)
    Q_PROPERTY(QVariant conversationId READ conversationIdValue NOTIFY conversationIdChanged)
    Q_PROPERTY(QString conversationTitle READ conversationTitle NOTIFY conversationTitleChanged)
    Q_PROPERTY(Speaker *speaker READ speaker CONSTANT)
    Q_PROPERTY(std::shared_ptr<SpeechRecognizer> speechRecognizer READ speechRecognizer CONSTANT)
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY settingsChanged)
    Q_PROPERTY(bool keyringLocked READ keyringLocked NOTIFY settingsChanged)
    Q_PROPERTY(QString assistantName READ assistantName NOTIFY settingsChanged)
    Q_PROPERTY(int avatar READ avatar NOTIFY settingsChanged)
    Q_PROPERTY(QVariant visionSupported READ visionSupported NOTIFY settingsChanged)
    Q_PROPERTY(QVariantMap consentService READ consentService NOTIFY settingsChanged)
    Q_PROPERTY(ConversationHistory *history READ history CONSTANT)
    Q_PROPERTY(DocumentSecretSource *docSecrets READ docSecrets CONSTANT)
public:
    struct Parked
    {
        QString text;
        QStringList images;
        // A retry of the open conversation's last turn waits for the consent, not a message.
        bool retry = false;
    };

    explicit ChatViewModel(ChatDeps deps, QObject *parent = nullptr);
    ~ChatViewModel() override;

    ChatMessageModel *messageModel() { return &m_rows; }
    Speaker *speaker() { return &m_speaker; }
    std::shared_ptr<SpeechRecognizer> speechRecognizer() const { return m_deps.speechRecognizer; }
    ConversationHistory *history() { return m_history; }
    DocumentSecretSource *docSecrets() { return m_docSecrets; }
    // The streamed text lives in the streaming row's document only.
    QString streaming() const { return m_rows.streamingText(); }
    bool hasStreaming() const { return m_rows.hasStreaming(); }
    bool thinking() const { return m_thinking; }
    QString activity() const { return m_activity.value_or(QString()); }
    QVariant activityValue() const { return m_activity && !m_activity->isEmpty() ? QVariant(*m_activity) : QVariant(); }
    bool busy() const { return m_busy; }
    bool stalled() const { return m_stallSeconds > 0; }
    int stallSeconds() const { return m_stallSeconds; }
    QString storeProblem() const { return m_storeProblem; }
    QStringList draftImages() const { return m_draftImages; }
    static int maxImages() { return kMaxMessageImages; }
    QString draftText() const { return m_draftText.value_or(QString()); }
    void setDraftText(const QString &text);
    QVariant draftTextValue() const { return m_draftText ? QVariant(*m_draftText) : QVariant(); }
    void setDraftTextValue(const QVariant &text) { setDraftText(text.isNull() ? QString() : text.toString()); }
    bool voiceRequest() const { return m_voiceRequest; }
    void setVoiceRequest(bool value);
    bool typingRequest() const { return m_typingRequest; }
    void setTypingRequest(bool value);
    bool hasPendingConsent() const { return m_pendingConsent.has_value(); }
    bool hasPendingSecret() const { return m_pendingSecret.has_value(); }
    QVariant pendingConsentValue() const { return m_pendingConsent ? QVariant(true) : QVariant(); }
    QVariant pendingSecretValue() const { return m_pendingSecret ? QVariant(true) : QVariant(); }
    QVariant conversationIdValue() const { return m_conversationId ? QVariant(*m_conversationId) : QVariant(); }
    // Empty while the conversation has no title of its own.
    QString conversationTitle() const;
    bool hasApiKey() const;
    bool keyringLocked() const;
    // Asks the keyring holding the key to unlock.
    Q_INVOKABLE void unlockKeyring();
    // Whether a request could leave at all: the active service has a key.
    bool mayReachService() const;
    QString assistantName() const;
    int avatar() const;
    QVariant visionSupported() const;
    QVariantMap consentService() const;
    // The service that chat content goes to, as the consent names it: its id and host.
    QString consentTarget() const;
    std::optional<qint64> conversationId() const { return m_conversationId; }
    const QList<StoredMessage> &messages() const { return m_messages; }
    const QHash<qint64, chatcard::ChatCard> &cards() const { return m_cards; }
    bool initialized() const { return m_initialized; }

    void send(const QString &text, const QStringList &images, bool force = false);
    // The composer's text with the draft images.
    Q_INVOKABLE void send(const QString &text) { sendImpl(text, std::nullopt, false); }
    Q_INVOKABLE void resolveSecret(bool save, bool mask);
    Q_INVOKABLE void resolveConsent(bool accepted);
    Q_INVOKABLE void addDraftImages(const QStringList &names);
    Q_INVOKABLE void removeDraftImage(int index);
    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void open(qint64 conversation);
    Q_INVOKABLE void deleteConversation(qint64 conversation);
    void ask(std::optional<qint64> conversation, std::optional<QString> prompt, bool voice);
    Q_INVOKABLE void retry();
    Q_INVOKABLE void stop();
    // The user waits on for a service that is not answering: asked again after another spell.
    Q_INVOKABLE void waitLonger();
    Q_INVOKABLE void dismissStoreProblem() { setStoreProblem(QString()); }
    Q_INVOKABLE void decideApproval(qint64 messageId, bool approved);
    int displayIndex(qint64 messageId) const;
    Q_INVOKABLE void reload();

    // A card button: carries out the action on the record, stores the card as it now is and
    // records the tap as an "event" row. Refused while a reply runs.
    void performCardAction(const StoredMessage &message, chatcard::CardAction action);
    // A follow-up suggestion of a card; `edit` opens the record's editor for an "edit" one.
    void cardAction(const StoredMessage &message, const chatcard::Suggestion &suggestion,
                    const std::function<void(const chatcard::ChatCard &)> &edit);
    // The same for the views: the message by its number, the action by its raw value, the
    // suggestion by its index on the card.
    Q_INVOKABLE void performCardAction(qint64 messageId, const QString &action);
    void cardAction(qint64 messageId, int index, const std::function<void(const chatcard::ChatCard &)> &edit);
    // A card's suggestion from the views: an "edit" one asks to open the card's record.
    Q_INVOKABLE void cardAction(qint64 messageId, int index);
    // Opens a card tapped elsewhere as a new conversation holding the user's line and the card,
    // without a reply.
    void sendIntent(const IntentCards::Intent &intent);

    static bool isShown(const StoredMessage &message, const QHash<qint64, chatcard::ChatCard> &cards);

signals:
    void streamingChanged();
    void thinkingChanged();
    void activityChanged();
    void busyChanged();
    void stalledChanged();
    void storeProblemChanged();
    void draftImagesChanged();
    void draftTextChanged();
    void voiceRequestChanged();
    void typingRequestChanged();
    void pendingConsentChanged();
    void pendingSecretChanged();
    void conversationIdChanged();
    void conversationTitleChanged();
    void settingsChanged();
    // The editor of a card's record: route "doc", "person" or "reminders" with the record's number.
    void openRequested(const QString &route, const QVariant &id);

private:
    friend class ChatCardTaps;

    void sendImpl(const QString &text, std::optional<QStringList> images, bool force);
    void cancelRunning();
    std::optional<qint64> ensureConversation();
    // Tells the layout log once per conversation shown.
    void logOpened();
    // The turn of the conversation shown: opening another one stops it.
    void consume(AgentEventStream stream);
    QCoro::Task<> eventLoop(std::shared_ptr<AgentEventStream> stream, CancelToken token);
    void apply(const AgentEvent &event);
    void setStreaming(const QString &text);
    void appendStreaming(const QString &delta);
    // The stored reply took the streamed text's place.
    void endStreaming();
    void setThinking(bool value);
    void setActivity(std::optional<QString> value);
    void setBusy(bool value);
    void setStalled(int seconds);
    // The notice that the service has said nothing, telling the whole wait so far (at least
    // `seconds`).
    void tellSilence(int seconds);
    void setStoreProblem(const QString &text);
    void setConversationId(std::optional<qint64> id);
    void setDraftImages(const QStringList &images);
    void log(const QString &line) const;
    void checkConsentTarget();
    // The core's changes of the open conversation, one row at a time.
    void rowAppended(const StoredMessage &row);
    void rowChanged(const StoredMessage &row);
    void rowRemoved(qint64 conversation, qint64 id);
    ChatMessageRow displayRow(const StoredMessage &message) const;
    void decodeCard(const StoredMessage &message);
    qsizetype indexOf(qint64 id) const;

    ChatDeps m_deps;
    std::optional<qint64> m_conversationId;
    QList<StoredMessage> m_messages;
    QHash<qint64, chatcard::ChatCard> m_cards;
    ChatCardTaps *m_cardTaps = nullptr;
    ChatMessageModel m_rows;
    Speaker m_speaker;
    ConversationHistory *m_history = nullptr;
    DocumentSecretSource *m_docSecrets = nullptr;
    QString m_consentTarget;
    // What the running send carried, given back to the composer when it could not be stored.
    std::optional<Parked> m_sending;
    bool m_thinking = false;
    std::optional<QString> m_activity;
    bool m_busy = false;
    int m_stallSeconds = 0;
    QElapsedTimer m_waitedLonger;
    quint64 m_eventsHeard = 0;
    // Since the turn last said anything: the wait the notice tells.
    QElapsedTimer m_quiet;
    // The user was told the service is not answering, and it has said nothing since.
    bool m_silenceTold = false;
    QString m_storeProblem;
    QStringList m_draftImages;
    std::optional<QString> m_draftText;
    bool m_voiceRequest = false;
    bool m_typingRequest = false;
    std::optional<Parked> m_pendingConsent;
    std::optional<Parked> m_pendingSecret;
    std::shared_ptr<AgentEventStream> m_stream;
    CancelToken m_task;
    bool m_initialized = false;
    // The conversation of the last layout-log entry: each is recorded once when opened.
    std::optional<qint64> m_logged;
    bool m_loggedOnce = false;
};
