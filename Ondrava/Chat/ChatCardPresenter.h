#pragma once

#include "ChatCardFormat.h"
#include "ChatMessageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What one chat card shows and offers, worked out from its stored JSON; the QML card
// view only lays it out. A card that does not decode is `valid` false.
class ChatCardPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString json READ json WRITE setJson NOTIFY cardChanged)
    // The decoded card of a chat row; null for none.
    Q_PROPERTY(QVariant card READ cardValue WRITE setCardValue NOTIFY cardChanged)
    Q_PROPERTY(QVariant cardId READ cardId NOTIFY cardChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY cardChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY cardChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY cardChanged)
    Q_PROPERTY(QString type READ type NOTIFY cardChanged)
    Q_PROPERTY(QString state READ state NOTIFY cardChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY cardChanged)
    Q_PROPERTY(QString kindLine READ kindLine NOTIFY cardChanged)
    Q_PROPERTY(QString titleText READ titleText NOTIFY cardChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY cardChanged)
    Q_PROPERTY(bool dimmed READ dimmed NOTIFY cardChanged)
    Q_PROPERTY(bool deleted READ deleted NOTIFY cardChanged)
    Q_PROPERTY(bool figure READ figure NOTIFY cardChanged)
    Q_PROPERTY(bool showsSwitch READ showsSwitch NOTIFY cardChanged)
    Q_PROPERTY(QStringList talkingPoints READ talkingPoints NOTIFY cardChanged)
    Q_PROPERTY(QVariantList actions READ actionList NOTIFY cardChanged)
    Q_PROPERTY(QVariantList suggestions READ suggestionList NOTIFY cardChanged)
    Q_PROPERTY(bool suggestionsUsed READ suggestionsUsed NOTIFY cardChanged)

public:
    explicit ChatCardPresenter(QObject *parent = nullptr);

    QString json() const { return m_json.isEmpty() && m_card ? m_card->jsonText() : m_json; }
    void setJson(const QString &json);
    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    void setCard(const std::optional<chatcard::ChatCard> &card);
    QVariant cardValue() const;
    void setCardValue(const QVariant &card);
    QVariant cardId() const { return m_card && m_card->id ? QVariant(*m_card->id) : QVariant(); }
    bool hasImage() const { return m_card && m_card->hasImage; }

    bool valid() const { return m_card.has_value(); }
    QString type() const { return m_card ? m_card->type : QString(); }
    QString state() const { return m_card ? m_card->state : QString(); }
    QString icon() const;
    QString kindLine() const;
    QString titleText() const;
    QString subtitleText() const;
    bool deleted() const;
    bool dimmed() const;
    bool figure() const;
    bool showsSwitch() const;
    QStringList talkingPoints() const;
    bool suggestionsUsed() const { return m_card && m_card->suggestionsUsed; }

    struct Button
    {
        QString label;
        chatcard::CardAction action;
        QString route; // "doc", "person", "plan" for the opening buttons
    };
    QList<Button> actions() const;
    QVariantList actionList() const;
    QVariantList suggestionList() const;

    // The chat log line for an appear, disappear or changed event of the row.
    QString logLine(const QString &event, qint64 row, bool busy) const;
    Q_INVOKABLE void log(const QString &event, const QVariant &row, bool busy) const;

signals:
    void cardChanged();

private:
    QString m_json;
    QString m_language = QStringLiteral("zh");
    std::optional<chatcard::ChatCard> m_card;
};

// The quiet rows of the chat: card event lines and the lines of cards opened elsewhere, as
// shown in an interface language.
class CardLines : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CardLines(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QString eventText(const QString &line, const QString &language) const;
    Q_INVOKABLE QString intentText(const QString &line, const QString &language) const;
    // "从首页点开" / "Opened from Home"; empty for a line without the tap marker.
    Q_INVOKABLE QString intentCaption(const QString &line, const QString &language) const;
};
