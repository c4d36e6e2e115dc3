#include "Upcoming.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "Document.h"
#include "Person.h"
#include "Reminder.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

using namespace ShellDates;

namespace {

QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

QString ageSuffix(std::optional<qint64> age)
{
    return age ? tr(" · %1 岁").arg(*age) : QString();
}

} // namespace

QList<Upcoming> upcomingList(const UpcomingInput &input)
{
    const Day &today = input.today;
    const QString language = currentLanguage();
    QList<Upcoming> rows;

    QList<std::shared_ptr<Person>> others;
    QHash<qint64, std::shared_ptr<Person>> byId;
    for (const auto &person : input.people) {
        if (input.selfPersonId && person->id() == *input.selfPersonId)
            continue;
        others << person;
        if (!byId.contains(person->id()))
            byId.insert(person->id(), person);
    }

    for (const auto &doc : input.docs) {
        const auto [level, days] = docLevel(today, doc->type(), doc->expiryDay());
        if (level != DocLevel::soon && level != DocLevel::urgent && level != DocLevel::expired)
            continue;
        QString title = language == QLatin1String("en") ? DocTypes::displayName(doc->type(), doc->name()) : doc->name();
        if (doc->personId() && !(input.selfPersonId && *doc->personId() == *input.selfPersonId)) {
            if (const auto owner = byId.value(*doc->personId())) {
                const QString label = personDisplayName(owner->name(), owner->relation());
                if (!title.contains(label) && !title.contains(owner->name()))
                    title = tr("%1的%2").arg(label, title);
            }
        }
        const Day expiry = *doc->expiryDay();
        const QString dayText = language == QLatin1String("en") ? expiry.longText(language) : isoText(expiry);
        rows.append({QStringLiteral("d%1").arg(doc->id()), title,
                     DocTypes::name(doc->type(), language) + QStringLiteral(" · ") + dayText, days, level,
                     QStringLiteral("document"), doc->id()});
    }

    for (const auto &person : others) {
        const auto next = nextBirthday(*person, today);
        if (!next)
            continue;
        const qint64 days = next->dayNumber() - today.dayNumber();
        if (days < 0 || days > 30)
            continue;
        QString sub = ::monthDayText(next->month, next->day, language);
        if (person->lunarBirthday())
            sub += tr("（农历）");
        sub += ageSuffix(ageOn(*next, person->birthYear(), person->lunarBirthday()));
        rows.append({QStringLiteral("p%1").arg(person->id()), tr("%1的生日").arg(person->name()), sub, days,
                     days < 8 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("birthday"), person->id()});
    }

    if (const auto own = input.ownBirthday; own && own->month && own->day) {
        if (const auto next = nextBirthday(today, *own->month, *own->day, own->lunar)) {
            const qint64 days = next->dayNumber() - today.dayNumber();
            if (days >= 0 && days <= 30) {
                QString sub = ::monthDayText(next->month, next->day, language);
                if (own->lunar)
                    sub += tr("（农历）");
                sub += ageSuffix(ageOn(*next, own->year, own->lunar));
                rows.append({QStringLiteral("p-self"), tr("我的生日"), sub, days,
                             days < 8 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("birthday"), -1});
            }
        }
    }

    for (const auto &reminder : input.reminders) {
        if (reminder->done())
            continue;
        const auto due = nextOccurrence(today, reminder->day(), reminder->repeatKind());
        if (!due)
            continue;
        const qint64 days = due->dayNumber() - today.dayNumber();
        if (days > 14)
            continue;
        QString sub = tr("提醒 · %1").arg(::monthDayText(due->month, due->day, language));
        if (const auto time = reminder->time())
            sub += QStringLiteral(" ") + QString::asprintf("%02d:%02d", *time / 60, *time % 60);
        rows.append({QStringLiteral("r%1").arg(reminder->id()), reminder->title(), sub, days,
                     days < 2 ? DocLevel::urgent : DocLevel::soon, QStringLiteral("reminder"), reminder->id()});
    }

    rows.append(input.planRows);
    std::stable_sort(rows.begin(), rows.end(), [](const Upcoming &a, const Upcoming &b) { return a.days < b.days; });
    return rows;
}

QString upcomingDayLabel(const Upcoming &row)
{
    if (row.kind == QLatin1String("plan")) {
        if (row.days < 0)
            return tr("逾期 %1 天").arg(-row.days);
        if (row.days == 0)
            return tr("今天到期");
        return tr("还有 %1 天").arg(row.days);
    }
    if (row.days == 0)
        return tr("今天");
    if (row.days == 1)
        return tr("明天");
    if (row.days < 0)
        return expiryCountdownText(row.days);
    return tr("%1 天后").arg(row.days);
}

std::optional<OwnBirthday> selfBirthday(const QHash<QString, QString> &profile)
{
    const QString text = profile.value(QStringLiteral("self_birthday")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression full(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression short_(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
    OwnBirthday own;
    if (const auto m = full.match(text); m.hasMatch()) {
        own.year = m.captured(1).toInt();
        own.month = m.captured(2).toInt();
        own.day = m.captured(3).toInt();
    } else if (const auto m2 = short_.match(text); m2.hasMatch()) {
        own.month = m2.captured(1).toInt();
        own.day = m2.captured(2).toInt();
    } else {
        return std::nullopt;
    }
    if (!own.year) {
        bool ok = false;
        const int year = profile.value(QStringLiteral("birth_year")).trimmed().toInt(&ok);
        if (ok)
            own.year = year;
    }
    own.lunar = profile.value(QStringLiteral("self_birthday_lunar")) == QLatin1String("1");
    return own;
}

QList<Upcoming> upcomingList(DataStore &store, const Day &today, std::optional<qint64> selfPersonId,
                             const std::function<QList<Upcoming>(const Day &)> &planRows)
{
    UpcomingInput input;
    input.today = today;
    input.docs = store.all<Document>();
    input.people = store.all<Person>();
    input.reminders = store.openReminders();
    input.selfPersonId = selfPersonId;
    input.ownBirthday = selfBirthday(store.profileValues());
    if (planRows)
        input.planRows = planRows(today);
    return upcomingList(input);
}
