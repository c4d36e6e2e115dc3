#pragma once

#include "AgentRunner.h"
#include "CardActions.h"
#include "ChatCardJSON.h"
#include "IntentCards.h"
#include "PlanRepository.h"
#include "ReplyKeepAlive.h"
#include "TurnRecords.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

// The rows the chat screen shows.
class ChatMessageListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, RoleRole, ContentRole, ErrorRole, ImagesRole, ToolTitleRole, ToolStatusRole,
        ToolNameRole, CardJSONRole, CreatedAtRole
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<StoredMessage> &rows() const { return m_rows; }
    // Resets only when the rows really changed, so an unchanged reload causes no redraw.
    void setRows(const QList<StoredMessage> &rows);

private:
    QList<StoredMessage> m_rows;
};

// What the chat view model uses of the rest of the application.
struct ChatEnvironment
{
    AgentRunner *runner = nullptr;
    DataStore *store = nullptr;
    std::function<bool()> aiConsent;
    std::function<void(bool)> setAiConsent;
    // The vault's secret detector: whether a text holds a secret, and the text with secrets masked.
    std::function<bool(const QString &)> containsSecret;
    std::function<QString(const QString &)> maskSecrets;
    // Leaves a vault draft for the asset editor built from the text.
    std::function<void(const QString &)> saveSecretDraft;
    std::function<void(const QString &)> toast;
    std::function<bool()> autoSpeak;
    std::function<void(const QString &)> speak;
    std::function<void()> stopSpeaking;
    // The follow-up work of a finished turn (titles, memories).
    std::function<void(qint64)> afterTurn;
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
    // One pass of the reminder scheduler, after a plan's reminders changed.
    std::function<void()> rescheduleReminders;
    // The person record that stands for the user, when one is bound.
    std::function<std::optional<qint64>()> selfPersonId;
    std::function<Day()> today;
};

// The state of one chat and the user's gestures on it, on the GUI thread.
class ChatViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ChatMessageListModel *display READ display CONSTANT)
    Q_PROPERTY(QString streaming READ streaming NOTIFY streamingChanged)
    Q_PROPERTY(bool thinking READ thinking NOTIFY thinkingChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QStringList draftImages READ draftImages NOTIFY draftImagesChanged)
    Q_PROPERTY(QString draftText READ draftText WRITE setDraftText NOTIFY draftTextChanged)
    Q_PROPERTY(bool voiceRequest READ voiceRequest WRITE setVoiceRequest NOTIFY voiceRequestChanged)
    Q_PROPERTY(bool pendingConsent READ hasPendingConsent NOTIFY pendingConsentChanged)
    Q_PROPERTY(bool pendingSecret READ hasPendingSecret NOTIFY pendingSecretChanged)
    Q_PROPERTY(qint64 conversationId READ conversationIdOrZero NOTIFY conversationIdChanged)
public:
    struct Parked
    {
        QString text;
        QStringList images;
    };

    explicit ChatViewModel(ChatEnvironment environment, QObject *parent = nullptr);
    ~ChatViewModel() override;

    ChatMessageListModel *display() { return &m_display; }
    QString streaming() const { return m_streaming; }
    bool thinking() const { return m_thinking; }
    QString activity() const { return m_activity.value_or(QString()); }
    bool busy() const { return m_busy; }
    QStringList draftImages() const { return m_draftImages; }
    QString draftText() const { return m_draftText.value_or(QString()); }
    void setDraftText(const QString &text);
    bool voiceRequest() const { return m_voiceRequest; }
    void setVoiceRequest(bool value);
    bool hasPendingConsent() const { return m_pendingConsent.has_value(); }
    bool hasPendingSecret() const { return m_pendingSecret.has_value(); }
    std::optional<qint64> conversationId() const { return m_conversationId; }
    qint64 conversationIdOrZero() const { return m_conversationId.value_or(0); }
    const QList<StoredMessage> &messages() const { return m_messages; }
    const QHash<qint64, chatcard::ChatCard> &cards() const { return m_cards; }
    bool initialized() const { return m_initialized; }

    Q_INVOKABLE void send(const QString &text, const QStringList &images, bool force = false);
    Q_INVOKABLE void sendDraft(const QString &text) { sendImpl(text, std::nullopt, false); }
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
    Q_INVOKABLE void decideApproval(qint64 messageId, bool approved);
    Q_INVOKABLE int displayIndex(qint64 messageId) const;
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
    // Opens a card tapped elsewhere as a new conversation holding the user's line and the card,
    // without a reply.
    void sendIntent(const IntentCards::Intent &intent);
    IntentCards::Intent askAboutDocument(const Document &document, const Day &today, const QString &source);
    // The intent of the record that the text names (document, person or open reminder).
    std::optional<IntentCards::Intent> askAboutCard(const QString &text, const Day &today, const QString &source);

    static bool isShown(const StoredMessage &message, const QHash<qint64, chatcard::ChatCard> &cards);

signals:
    void streamingChanged();
    void thinkingChanged();
    void activityChanged();
    void busyChanged();
    void draftImagesChanged();
    void draftTextChanged();
    void voiceRequestChanged();
    void pendingConsentChanged();
    void pendingSecretChanged();
    void conversationIdChanged();
    // The turn consumed by this view model has ended (its stream closed).
    void turnEnded();

private:
    void sendImpl(const QString &text, std::optional<QStringList> images, bool force);
    void cancelRunning();
    std::optional<qint64> ensureConversation();
    void consume(AgentEventStream stream, qint64 conversation);
    QCoro::Task<> eventLoop(std::shared_ptr<AgentEventStream> stream, qint64 conversation, CancelToken token);
    void apply(const AgentEvent &event, qint64 conversation);
    void setStreaming(const QString &text);
    void setThinking(bool value);
    void setActivity(std::optional<QString> value);
    void setBusy(bool value);
    void setConversationId(std::optional<qint64> id);
    void setDraftImages(const QStringList &images);
    void log(const QString &line) const;
    void toast(const QString &text) const;
    Day today() const;
    std::optional<StoredMessage> messageNumbered(qint64 id) const;
    QCoro::Task<> runCardAction(StoredMessage message, chatcard::ChatCard card, chatcard::CardAction action);
    bool settleRepayment(StoredMessage &message, chatcard::ChatCard &card, const chatcard::Suggestion &suggestion);
    void appendEvent(qint64 conversation, const QString &line);

    ChatEnvironment m_env;
    std::optional<qint64> m_conversationId;
    QList<StoredMessage> m_messages;
    QHash<qint64, chatcard::ChatCard> m_cards;
    QSet<qint64> m_inFlight;
    ChatMessageListModel m_display;
    QString m_streaming;
    bool m_thinking = false;
    std::optional<QString> m_activity;
    bool m_busy = false;
    QStringList m_draftImages;
    std::optional<QString> m_draftText;
    bool m_voiceRequest = false;
    std::optional<Parked> m_pendingConsent;
    std::optional<Parked> m_pendingSecret;
    std::shared_ptr<AgentEventStream> m_stream;
    CancelToken m_task;
    bool m_initialized = false;
    // The conversation of the last layout-log entry: each is recorded once when opened.
    std::optional<qint64> m_logged;
    bool m_loggedOnce = false;
};
