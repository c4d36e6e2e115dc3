/*
 * Turns a tap on a chat card into a change of the stored record or a call to one of the Deps
 * hooks, and rewrites the card to match. A card carries only a type and a number or reference, so
 * the record is looked up afresh on each call and may be gone by then. run passes the tap to
 * apply, whose outcome is either the updated card or a text to show instead. Store changes go
 * through DataStore::save first, and the card's fields follow once it succeeds. refresh goes the
 * other way, copying the record's present values into a card without writing to the store.
 */
#include "RecordCardActions.h"

#include "AppLanguage.h"
#include "AssetRecord.h"
#include "DataStore.h"
#include "DateParsing.h"
#include "Document.h"
#include "DocumentTools.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "Uid.h"

#include <QTimeZone>
#include <QUuid>

using chatcard::CardAction;
using chatcard::ChatCard;

namespace {

QString dayText(const Day &day)
{
    return day.description();
}

// The Chinese wording is itself the key given to localizedText, so editing a literal here also
// changes what is looked up.
QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// A change the store did not take is no success: the card stays as it was.
QString saveFailedText()
{
    return text("保存失败：数据暂时无法写入，请稍后再试");
}

// QUuid::fromString gives the null UUID for text it cannot parse, so an absent, malformed or
// all-zero reference fails here and never reaches the alarm hooks.
bool isUuid(const std::optional<QString> &ref)
{
    return ref && !QUuid::fromString(*ref).isNull();
}

} // namespace

RecordCardActions::RecordCardActions(DataStore &store, Deps deps)
    : m_store(store), m_deps(std::move(deps))
{
}

Day RecordCardActions::today() const
{
    return Day::fromLocal(m_deps.clock->now());
}

// Works on a copy, and types without a branch come back unchanged. A missing record changes only
// the state to "deleted"; the other fields keep their last values, so the card can still be read.
ChatCard RecordCardActions::refresh(const ChatCard &card)
{
    ChatCard out = card;
    const QString &type = card.type;
    if (type == u"alarm") {
        // An alarm card only ever moves from active to off here. Without a usable reference or the
        // alarmPending hook there is nothing to ask, and the card keeps its state.
        if (card.state == u"active" && isUuid(card.ref) && m_deps.alarmPending && !m_deps.alarmPending(*card.ref))
            out.state = QStringLiteral("off");
        return out;
    }
    if (type != u"reminder" && type != u"expense" && type != u"document" && type != u"person" && type != u"account")
        return out;
    // The -1 stands in for an absent number. The account branch queries with it directly, while
    // the other branches test card.id before any lookup.
    const qint64 id = card.id.value_or(-1);
    if (type == u"reminder") {
        const auto reminder = card.id ? m_store.reminder(id) : nullptr;
        if (!reminder) {
            out.state = QStringLiteral("deleted");
            return out;
        }
        out.title = reminder->title();
        out.date = dayText(reminder->day());
        // A reminder without a time is shown at minute 540, which gives "09:00"; minute 1085 gives
        // "18:05".
        const int minutes = reminder->time().value_or(540);
        out.time = QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
        out.state = reminder->done() ? QStringLiteral("done") : QStringLiteral("active");
    } else if (type == u"expense") {
        if (!card.id || !m_store.expense(id))
            out.state = QStringLiteral("deleted");
    } else if (type == u"document") {
        const auto document = card.id ? m_store.document(id) : nullptr;
        if (!document) {
            out.state = QStringLiteral("deleted");
            return out;
        }
        std::shared_ptr<Person> owner;
        // The owner stays null when the document has no person or belongs to the user, so
        // documentCard gets a person only for someone else's document.
        const auto self = m_deps.selfPerson->id();
        if (document->personId() && document->personId() != self)
            owner = m_store.person(*document->personId());
        // Only the fields drawn from the record are taken over; the card's own number, state and
        // the rest stay as they were.
        const ChatCard fresh = documentCard(*document, owner.get());
        out.title = fresh.title;
        out.date = fresh.date;
        out.owner = fresh.owner;
        out.masked = fresh.masked;
        out.hasImage = fresh.hasImage;
    } else if (type == u"person") {
        const auto person = card.id ? m_store.person(id) : nullptr;
        if (!person)
            out.state = QStringLiteral("deleted");
        else
            out.title = person->name();
    } else if (type == u"account") {
        const auto asset = m_store.first<AssetRecord>(AssetRecord::q(AssetRecord::f_id) == id);
        if (!asset) {
            out.state = QStringLiteral("deleted");
            return out;
        }
        out.title = asset->title();
        std::optional<QString> login;
        bool secret = false;
        static const QStringList loginTypes{QStringLiteral("username"), QStringLiteral("email"), QStringLiteral("phone")};
        static const QStringList secretTypes{QStringLiteral("password"), QStringLiteral("totp"), QStringLiteral("apiKey"),
                                             QStringLiteral("secret")};
        // The first usable login field wins, in the order the store returns them, while one
        // non-empty secret field is enough to set the flag. A sealed secret counts too, since only
        // its presence is reported. With no login found, the card's earlier note is cleared.
        for (const auto &field : m_store.all<AssetFieldRecord>(AssetFieldRecord::q(AssetFieldRecord::f_assetId) == id)) {
            // Sealed values are never shown on a card.
            if (!login && loginTypes.contains(field->type()) && !field->value().isEmpty()
                && !field->value().startsWith(QLatin1String("pp1:")))
                login = field->value();
            if (secretTypes.contains(field->type()) && !field->value().isEmpty())
                secret = true;
        }
        out.note = login;
        // On account cards hasImage carries whether a secret is stored, not a picture.
        out.hasImage = secret;
    }
    return out;
}

QCoro::Task<CardActionOutcome> RecordCardActions::run(ChatCard card, CardAction action)
{
    auto applying = apply(std::move(card), action);
    co_return co_await applying;
}

// Spaces, dashes, brackets and letters are dropped. A plus counts only before the first kept
// character, so "(+86) 10-55" becomes "+861055" and "12+3" becomes "123".
std::optional<QUrl> RecordCardActions::dialAddress(const std::optional<QString> &number)
{
    QString digits;
    for (const QChar c : number.value_or(QString())) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
        else if (c >= QChar(0xFF10) && c <= QChar(0xFF19))
            digits.append(QChar(u'0' + (c.unicode() - 0xFF10)));
        else if ((c == u'+' || c == QChar(0xFF0B)) && digits.isEmpty())
            digits.append(u'+');
    }
    if (digits.isEmpty() || digits == QLatin1String("+"))
        return std::nullopt;
    // "tel:" and the number as its path (RFC 3966): after "tel://" the number would be read as a host.
    QUrl url;
    url.setScheme(QStringLiteral("tel"));
    url.setPath(digits);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// Comparisons are strict, so an alarm due exactly now moves on. At 08:30 with minute 480 and
// yesterday's date, yesterday 08:00 and today 08:00 have both passed, and the result is tomorrow
// 08:00.
QDateTime RecordCardActions::alarmMoment(const std::optional<Day> &date, int minute, const QDateTime &now)
{
    const Day today = Day::fromLocal(now);
    QDateTime at = date.value_or(today).localDate(minute);
    if (at > now)
        return at;
    at = today.localDate(minute);
    if (at > now)
        return at;
    return today.adding(1).localDate(minute);
}

// Type and action pairs without a branch return the card untouched, which the caller sees as
// success.
QCoro::Task<CardActionOutcome> RecordCardActions::apply(ChatCard card, CardAction action)
{
    const QString type = card.type;
    if (type == u"alarm") {
        // Deleting an alarm card does the same as switching it off: the state becomes "off", so
        // the card can be turned on again.
        if (action == CardAction::turnOff || action == CardAction::delete_) {
            if (isUuid(card.ref) && m_deps.cancelAlarm)
                m_deps.cancelAlarm(*card.ref);
            card.state = QStringLiteral("off");
            co_return card;
        }
        if (action == CardAction::turnOn) {
            const auto clock = parseClockTime(card.time);
            if (!card.time || !clock)
                co_return text("闹钟时间无效");
            // The time is read once, so the parsed date and the chosen moment rest on the same
            // now.
            const QDateTime now = m_deps.clock->now();
            const QDateTime at = alarmMoment(Day::parse(card.date, Day::fromLocal(now)),
                                             clock->hour * 60 + clock->minute, now);
            // The default title is passed on as an empty label.
            const QString label = card.title == QStringLiteral("闹钟") ? QString() : card.title;
            if (m_deps.setAlarm) {
                try {
                    auto setting = m_deps.setAlarm(at, label);
                    // The new id replaces the old reference, so later cancelling and refreshing
                    // address this alarm. If the service throws, its message is returned before
                    // date and state are touched.
                    card.ref = co_await setting;
                } catch (const std::exception &error) {
                    co_return QString::fromUtf8(error.what());
                }
            }
            // The date is taken from the chosen moment, which may be later than the one the card
            // asked for.
            card.date = dayText(Day::fromLocal(at));
            card.state = QStringLiteral("active");
            co_return card;
        }
        co_return card;
    }
    if (type == u"reminder") {
        const auto reminder = card.id ? m_store.reminder(*card.id) : nullptr;
        if (!reminder)
            co_return text("这条提醒已经不存在了");
        if (action == CardAction::complete) {
            reminder->setDone(true);
            if (!m_store.save())
                co_return saveFailedText();
            card.state = QStringLiteral("done");
        } else if (action == CardAction::postpone) {
            // An overdue reminder moves to tomorrow, a coming one a day further.
            const Day from = std::max(reminder->day(), today(), [](const Day &a, const Day &b) {
                return a.dayNumber() < b.dayNumber();
            });
            const Day later = from.adding(1);
            reminder->setDate(later.dayNumber());
            if (!m_store.save())
                co_return saveFailedText();
            card.date = dayText(later);
        } else if (action == CardAction::delete_) {
            m_store.context().remove(reminder);
            if (!m_store.save())
                co_return saveFailedText();
            card.state = QStringLiteral("deleted");
        }
        co_return card;
    }
    if (type == u"expense" && action == CardAction::delete_) {
        const auto expense = card.id ? m_store.expense(*card.id) : nullptr;
        if (!expense)
            co_return text("这笔账已经不存在了");
        m_store.context().remove(expense);
        if (!m_store.save())
            co_return saveFailedText();
        card.state = QStringLiteral("deleted");
        co_return card;
    }
    if (type == u"call" && action == CardAction::dial) {
        const auto address = dialAddress(card.ref);
        // No digits, no hook and a refused call all end in the same text; the checks run in this
        // order, so the hook is only called with a valid address.
        if (!address || !m_deps.openAddress || !m_deps.openAddress(*address))
            co_return text("这台设备不能打电话");
        co_return card;
    }
    if (type == u"calendar" && action == CardAction::open) {
        if (!card.startMillis)
            co_return text("缺少日程时间");
        if (!m_deps.openCalendar || !m_deps.openCalendar(QDateTime::fromMSecsSinceEpoch(*card.startMillis, Qt::UTC)))
            co_return text("无法打开日历");
        co_return card;
    }
    // Delete on person, document and account cards deletes nothing: those records have screens.
    co_return card;
}

bool RecordCardActions::addReminder(const QString &title, const Day &day)
{
    const qint64 id = nextRecordNumber<Reminder>();
    const QDateTime now = m_deps.clock->now();
    auto reminder = std::make_shared<Reminder>(id, title, QString(), day.dayNumber(), QStringLiteral("NONE"), false,
                                               std::nullopt, now);
    reminder->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
    m_store.context().insert(reminder);
    if (!m_store.save()) {
        // Takes the reminder back out of the context, so that a later save does not store one the
        // caller was told had failed.
        m_store.context().remove(reminder);
        return false;
    }
    return true;
}

// Reads the full number and image names from the record at the moment of asking, so the card
// itself need not carry them. A card of another type, or one whose document is gone, yields none.
std::optional<std::pair<QString, QStringList>> RecordCardActions::documentSecret(const ChatCard &card)
{
    if (card.type != u"document" || !card.id)
        return std::nullopt;
    const auto document = m_store.document(*card.id);
    if (!document)
        return std::nullopt;
    return std::make_pair(document->number(), document->imageNames());
}
