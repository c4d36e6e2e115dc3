#include "ChatCardPresenter.h"

#include "AppLanguage.h"
#include "CardEventLines.h"
#include "CardTexts.h"
#include "ChatLayoutLog.h"
#include "IntentCards.h"
#include "Money.h"

#include <QCoreApplication>
#include <QDate>

using namespace chatcard;

ChatCardPresenter::ChatCardPresenter(QObject *parent)
    : QObject(parent)
{
}

void ChatCardPresenter::setJson(const QString &json)
{
    if (json == m_json)
        return;
    m_json = json;
    m_card = ChatCard::fromJSON(json.isEmpty() ? std::nullopt : std::optional<QString>(json));
    emit cardChanged();
}

void ChatCardPresenter::setCard(const std::optional<ChatCard> &card)
{
    if (card == m_card && (card || m_json.isEmpty()))
        return;
    m_card = card;
    // The JSON text is only for callers that read it; a row's card is not encoded again.
    m_json.clear();
    emit cardChanged();
}

QVariant ChatCardPresenter::cardValue() const
{
    return m_card ? QVariant::fromValue(*m_card) : QVariant();
}

void ChatCardPresenter::setCardValue(const QVariant &card)
{
    setCard(card.canConvert<ChatCard>() && !card.isNull() ? std::optional<ChatCard>(card.value<ChatCard>())
                                                          : std::nullopt);
}

void ChatCardPresenter::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit cardChanged();
}

QString ChatCardPresenter::icon() const
{
    static const QHash<QString, QString> icons = {
        {QStringLiteral("alarm"), QStringLiteral("alarm")}, {QStringLiteral("reminder"), QStringLiteral("bell")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")}, {QStringLiteral("expense"), QStringLiteral("yensign.circle")},
        {QStringLiteral("document"), QStringLiteral("person.text.rectangle")}, {QStringLiteral("person"), QStringLiteral("person")},
        {QStringLiteral("note"), QStringLiteral("lightbulb")}, {QStringLiteral("plan"), QStringLiteral("creditcard")},
        {QStringLiteral("account"), QStringLiteral("key")}, {QStringLiteral("call"), QStringLiteral("phone")}};
    return icons.value(type(), QStringLiteral("hand.tap"));
}

bool ChatCardPresenter::deleted() const
{
    return m_card && m_card->state == u"deleted";
}

bool ChatCardPresenter::dimmed() const
{
    return m_card && (m_card->state == u"deleted" || m_card->state == u"done" || m_card->state == u"off");
}

bool ChatCardPresenter::figure() const
{
    const QString t = type();
    return t == u"alarm" || t == u"expense" || t == u"plan";
}

bool ChatCardPresenter::showsSwitch() const
{
    return type() == u"alarm" && !deleted();
}

QString ChatCardPresenter::kindLine() const
{
    if (!m_card)
        return {};
    const QString t = m_card->type;
    QString kind;
    if (t == u"alarm") kind = tr("闹钟");
    else if (t == u"reminder") kind = tr("提醒");
    else if (t == u"calendar") kind = tr("日程");
    else if (t == u"expense") kind = m_card->category == QStringLiteral("收入") ? tr("收入") : tr("记账");
    else if (t == u"document") kind = tr("档案");
    else if (t == u"person") kind = tr("亲友");
    else if (t == u"note") kind = tr("待办事项");
    else if (t == u"plan") kind = tr("还款");
    else if (t == u"account") kind = tr("账号");
    else if (t == u"call") kind = tr("通话");
    else kind = tr("卡片");
    QString stateLabel;
    if (m_card->state == u"deleted")
        stateLabel = t == u"expense" ? tr("已撤销") : tr("已删除");
    else if (m_card->state == u"done")
        stateLabel = tr("已完成");
    else if (m_card->state == u"off")
        stateLabel = tr("已关闭");
    return stateLabel.isEmpty() ? kind : kind + QStringLiteral(" · ") + stateLabel;
}

QString ChatCardPresenter::titleText() const
{
    if (!m_card)
        return {};
    const ChatCard &c = *m_card;
    if (c.type == u"alarm")
        return c.time.value_or(QString());
    if (c.type == u"expense")
        return QStringLiteral("¥") + (c.amount ? cardAmountText(*c.amount) : QStringLiteral("?"));
    if (c.type == u"plan" && c.amount) {
        if (const auto fen = fenOfYuan(*c.amount))
            return formatFen(*fen);
        return QStringLiteral("¥") + cardAmountText(*c.amount);
    }
    return cardTitleText(c, m_language);
}

QString ChatCardPresenter::subtitleText() const
{
    if (!m_card)
        return {};
    const ChatCard &c = *m_card;
    const QString t = c.type;
    if (t == u"person" || t == u"note")
        return cardNoteText(c.note.value_or(QString()), m_language);
    if (t == u"account")
        return c.note.value_or(QString());
    auto dated = [this](const std::optional<QString> &text) {
        return text ? std::optional<QString>(dateTimeText(*text, m_language)) : std::nullopt;
    };
    QList<std::optional<QString>> parts;
    if (t == u"alarm") {
        parts = {cardTitleText(c, m_language), dated(c.date)};
    } else if (t == u"expense") {
        std::optional<QString> category = c.category;
        if (category && !category->isEmpty())
            category = localizedText(*category, m_language);
        parts << category;
        if (c.note && !c.note->isEmpty() && c.note != c.category)
            parts << c.note;
    } else if (t == u"document") {
        std::optional<QString> masked = c.masked;
        if (masked && m_language == u"en" && masked->startsWith(QStringLiteral("尾号 ")))
            masked = QStringLiteral("ending in ") + masked->mid(3);
        std::optional<QString> due;
        if (c.date)
            due = tr("到期 %1").arg(dateTimeText(*c.date, m_language));
        std::optional<QString> note = c.note;
        if (note)
            note = cardNoteText(*note, m_language);
        parts = {c.owner, note, masked, due};
    } else if (t == u"plan") {
        if (c.amount) {
            parts << cardTitleText(c, m_language);
            if (c.date) {
                const QDate day = QDate::fromString(*c.date, QStringLiteral("yyyy-MM-dd"));
                if (!day.isValid())
                    parts << c.date;
                else if (m_language == u"en")
                    parts << QStringLiteral("Due ") + monthDayText(day.month(), day.day(), m_language);
                else
                    parts << monthDayText(day.month(), day.day(), m_language) + QStringLiteral("到期");
            }
        }
    } else if (t == u"call") {
        parts = {c.category, c.ref};
    } else {
        const QString when = c.whenText();
        if (!when.isEmpty())
            parts << dateTimeText(when, m_language);
        parts << c.note;
    }
    QStringList kept;
    for (const auto &p : parts)
        if (p)
            kept << *p;
    return kept.join(QStringLiteral(" · "));
}

QStringList ChatCardPresenter::talkingPoints() const
{
    if (!m_card || m_card->type != u"call" || !m_card->note)
        return {};
    QStringList points;
    for (const QString &line : m_card->note->split(u'\n'))
        if (!line.trimmed().isEmpty())
            points << line;
    return points;
}

QList<ChatCardPresenter::Button> ChatCardPresenter::actions() const
{
    if (!m_card || deleted())
        return {};
    const ChatCard &c = *m_card;
    const bool active = c.state == u"active";
    if (c.type == u"alarm")
        return active ? QList<Button>{{tr("删除"), CardAction::delete_, {}}} : QList<Button>{};
    if (c.type == u"reminder") {
        if (!active)
            return {};
        return {{tr("完成"), CardAction::complete, {}}, {tr("推迟一天"), CardAction::postpone, {}},
                {tr("删除"), CardAction::delete_, {}}};
    }
    if (c.type == u"calendar")
        return {{tr("打开日历"), CardAction::open, {}}};
    if (c.type == u"expense")
        return {{tr("撤销这笔"), CardAction::delete_, {}}};
    if (c.type == u"document" && c.id)
        return {{tr("查看档案"), CardAction::open, QStringLiteral("doc")}};
    if (c.type == u"person" && c.id)
        return {{tr("查看亲友"), CardAction::open, QStringLiteral("person")}};
    if (c.type == u"plan" && c.id)
        return {{tr("查看还款"), CardAction::open, QStringLiteral("plan")}};
    if (c.type == u"call")
        return {{tr("拨打"), CardAction::dial, {}}};
    return {};
}

QVariantList ChatCardPresenter::actionList() const
{
    QVariantList list;
    for (const Button &b : actions())
        list << QVariantMap{{QStringLiteral("label"), b.label}, {QStringLiteral("action"), rawValue(b.action)},
                            {QStringLiteral("route"), b.route},
                            {QStringLiteral("id"), m_card && m_card->id ? QVariant(*m_card->id) : QVariant()}};
    return list;
}

QVariantList ChatCardPresenter::suggestionList() const
{
    QVariantList list;
    if (!m_card || deleted())
        return list;
    int index = 0;
    for (const Suggestion &s : m_card->suggestions)
        list << QVariantMap{{QStringLiteral("label"), s.label},
                            {QStringLiteral("text"), suggestionLabelText(s.label, m_language)},
                            {QStringLiteral("kind"), s.kind}, {QStringLiteral("index"), index++}};
    return list;
}

QString ChatCardPresenter::logLine(const QString &event, qint64 row, bool busy) const
{
    if (!m_card)
        return {};
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("card %1 row=%2 type=%3 state=%4 actions=%5 suggestions=%6 used=%7 busy=%8")
        .arg(event, QString::number(row), m_card->type, m_card->state, QString::number(actions().size()),
             QString::number(m_card->suggestions.size()), flag(m_card->suggestionsUsed), flag(busy));
}

void ChatCardPresenter::log(const QString &event, const QVariant &row, bool busy) const
{
    if (!row.isValid() || row.isNull() || !m_card)
        return;
    ChatLayoutLog::shared().ring().add(logLine(event, row.toLongLong(), busy));
}

QString CardLines::eventText(const QString &line, const QString &language) const
{
    return cardEventText(line, language);
}

QString CardLines::intentText(const QString &line, const QString &language) const
{
    return localizedCardLine(line, language);
}

QString CardLines::intentCaption(const QString &line, const QString &language) const
{
    const auto source = cardTapSource(line);
    return source ? openedFromText(*source, language) : QString();
}
