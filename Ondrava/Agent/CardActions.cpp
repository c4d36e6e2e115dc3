#include "CardActions.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QJsonDocument>

using chatcard::CardAction;
using chatcard::ChatCard;

namespace {

QString dayText(const Day &day)
{
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(day.year), day.month, day.day);
}

QString saveFailedText()
{
    return localizedText(QStringLiteral("保存失败：数据暂时无法写入，请稍后再试"));
}

} // namespace

QString recordGoneText()
{
    static const QString text = localizedText(QStringLiteral("这条记录已经不在了"));
    return text;
}

ChatCard StoreCardActions::perform(const ChatCard &card)
{
    ChatCard out = card;
    if (!card.id || card.state == u"deleted")
        return out;
    const qint64 id = *card.id;
    if (card.type == u"reminder") {
        const auto reminder = m_store.reminder(id);
        if (!reminder) {
            out.state = QStringLiteral("deleted");
        } else {
            out.state = reminder->done() ? QStringLiteral("done") : QStringLiteral("active");
            out.title = reminder->title();
            out.date = dayText(reminder->day());
            if (reminder->time())
                out.time = QString::asprintf("%02d:%02d", *reminder->time() / 60, *reminder->time() % 60);
        }
    } else if (card.type == u"expense") {
        if (!m_store.expense(id))
            out.state = QStringLiteral("deleted");
    } else if (card.type == u"document") {
        if (!m_store.document(id))
            out.state = QStringLiteral("deleted");
    } else if (card.type == u"person") {
        if (!m_store.person(id))
            out.state = QStringLiteral("deleted");
    }
    return out;
}

QCoro::Task<CardActionOutcome> StoreCardActions::run(ChatCard card, CardAction action)
{
    co_return apply(std::move(card), action);
}

CardActionOutcome StoreCardActions::apply(ChatCard card, CardAction action)
{
    const QString &type = card.type;
    auto removeRecord = [&](std::shared_ptr<PersistentRecord> record) -> CardActionOutcome {
        if (!record)
            return recordGoneText();
        m_store.context().remove(record);
        if (!m_store.save())
            return saveFailedText();
        card.state = QStringLiteral("deleted");
        return card;
    };
    if (type == u"alarm") {
        if (action == CardAction::turnOff)
            card.state = QStringLiteral("off");
        else if (action == CardAction::turnOn)
            card.state = QStringLiteral("active");
        else if (action == CardAction::delete_)
            card.state = QStringLiteral("deleted");
        return card;
    }
    const bool changes = action == CardAction::delete_
        || (type == u"reminder" && (action == CardAction::complete || action == CardAction::postpone));
    if (!changes)
        return card;
    if (!card.id)
        return recordGoneText();
    const qint64 id = *card.id;
    if (type == u"reminder") {
        const auto reminder = m_store.reminder(id);
        if (!reminder)
            return recordGoneText();
        if (action == CardAction::delete_)
            return removeRecord(reminder);
        if (action == CardAction::complete) {
            reminder->setDone(true);
            card.state = QStringLiteral("done");
        } else {
            const Day later = reminder->day().adding(1);
            reminder->setDate(later.dayNumber());
            card.date = dayText(later);
        }
        if (!m_store.save())
            return saveFailedText();
        return card;
    }
    if (type == u"expense")
        return removeRecord(m_store.expense(id));
    if (type == u"document")
        return removeRecord(m_store.document(id));
    if (type == u"person")
        return removeRecord(m_store.person(id));
    return card;
}

bool StoreCardActions::addReminder(const QString &title, const Day &day)
{
    auto reminder = std::make_shared<Reminder>(nextRecordNumber<Reminder>(), title, QString(), day.dayNumber(),
                                               QStringLiteral("NONE"), false, std::nullopt, QDateTime::currentDateTime());
    reminder->setUid(newUid());
    m_store.context().insert(reminder);
    if (m_store.save())
        return true;
    m_store.context().remove(reminder);
    return false;
}
