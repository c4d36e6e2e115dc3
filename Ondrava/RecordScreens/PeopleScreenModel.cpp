#include "PeopleScreenModel.h"

#include "AddressBook.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "Document.h"
#include "FolderAccess.h"
#include "LunarCalendar.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonRef.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QHash>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>

#include <algorithm>
#include <limits>
#include <vector>

PeopleScreenModel::PeopleScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    watch({Person::staticSchema().typeName, Document::staticSchema().typeName});
    reload();
}

void PeopleScreenModel::loadRecords()
{
    QVariantList rows;
    if (!m_deps.store) {
        m_rows.setRows(rows);
        emit rowsChanged();
        return;
    }
    // Next birthday first, unknown birthdays after every known one, the name order among people
    // of the same day. The solar birthdays are walked over the birthday index from today's date
    // round the year, so only the page's people are read; the lunar ones, which no solar order
    // follows, are read whole (they are few). Whole records are read only for the rows shown.
    ModelContext &context = m_deps.store->context();
    const auto self = selfPersonId();
    const Day day = today();
    const QString language = currentLanguage();
    struct Listed
    {
        qint64 id = 0;
        std::optional<qint64> days;
        // Unknown birthdays after every known one.
        qint64 key() const { return days.value_or(std::numeric_limits<qint64>::max()); }
    };
    // Thousands of people share few birthdays: each one's next date is worked out once.
    QHash<std::pair<qint64, int>, std::optional<qint64>> daysByBirthday;
    const auto daysTo = [&](const QVariant &month, const QVariant &birthDay, bool lunar) -> std::optional<qint64> {
        if (month.isNull() || birthDay.isNull())
            return std::nullopt;
        // Odd values from sync (month 13, day 40) have no next date: nextBirthday says so.
        const std::pair<qint64, int> key{month.toLongLong() * 2 + (lunar ? 1 : 0), birthDay.toInt()};
        auto found = daysByBirthday.constFind(key);
        if (found == daysByBirthday.constEnd()) {
            std::optional<qint64> next;
            if (const auto date = nextBirthday(day, month.toInt(), birthDay.toInt(), lunar))
                next = date->dayNumber() - day.dayNumber();
            found = daysByBirthday.insert(key, next);
        }
        return *found;
    };
    // One more than the page, to know of more.
    const qsizetype wanted = qsizetype(shownRows()) + 1;
    QHash<qint64, Listed> known;
    const QList<int> birthdayFields{Person::f_id, Person::f_birthMonth, Person::f_birthDay};
    const QueryField lunarField = Person::q(Person::f_lunarBirthday);
    const QueryField monthField = Person::q(Person::f_birthMonth);
    const QueryField dayField = Person::q(Person::f_birthDay);
    // Lunar ones, and any whose calendar is not stored (read as solar).
    for (const Predicate &which : {lunarField == true, lunarField.isNull()}) {
        context.visit<Person>({Person::f_id, Person::f_birthMonth, Person::f_birthDay, Person::f_lunarBirthday},
                              FetchDescriptor{which, {}, std::nullopt, 0}, [&](const QVariantList &row) {
                                  const qint64 id = row.at(0).toLongLong();
                                  if (self && id == *self)
                                      return;
                                  if (const auto days = daysTo(row.at(1), row.at(2), row.at(3).toBool()))
                                      known.insert(id, {id, days});
                              });
    }
    // The solar ones from today's date to the year's end, then from its start: a later date in
    // this walk is never a nearer birthday (a 29 February shares the 28th's in a common year).
    {
        const Predicate solar = lunarField == false;
        const QList<SortDescriptor> byDate{monthField.ascending(), dayField.ascending(), Person::q(Person::f_id).ascending()};
        qsizetype walkedKnown = 0;
        std::optional<qint64> lastDays;
        std::pair<int, int> lastDate;
        const auto take = [&](const QVariantList &row) {
            const qint64 id = row.at(0).toLongLong();
            if (walkedKnown >= wanted || (self && id == *self))
                return;
            if (const auto days = daysTo(row.at(1), row.at(2), false)) {
                known.insert(id, {id, days});
                ++walkedKnown;
                lastDays = days;
                lastDate = {row.at(1).toInt(), row.at(2).toInt()};
            }
        };
        const auto enough = [&] { return walkedKnown >= wanted; };
        for (const Predicate &part : {monthField == day.month && dayField >= day.day, monthField > day.month,
                                      monthField < day.month, monthField == day.month && dayField < day.day})
            context.visitInSlices<Person>(birthdayFields, solar && part, byDate, int(wanted), 2, take, enough);
        // The people of the page's last date that the walk stopped before.
        if (enough()) {
            QList<std::pair<int, int>> dates{lastDate};
            if (lastDate == std::pair{2, 28})
                dates << std::pair{2, 29};
            for (const auto &[month, birthDay] : std::as_const(dates)) {
                context.visit<Person>(birthdayFields,
                                      FetchDescriptor{solar && monthField == month && dayField == birthDay, {}, std::nullopt, 0},
                                      [&](const QVariantList &row) {
                                          const qint64 id = row.at(0).toLongLong();
                                          if (self && id == *self)
                                              return;
                                          if (const auto days = daysTo(row.at(1), row.at(2), false); days && days <= lastDays)
                                              known.insert(id, {id, days});
                                      });
            }
        }
    }
    // The people up to the page's last birthday, in name order, then by next birthday: the
    // name order stays among people of the same birthday.
    const QList<SortDescriptor> byName{Person::q(Person::f_name).ascending(), Person::q(Person::f_id).ascending()};
    QList<Listed> page;
    if (!known.isEmpty()) {
        std::vector<qint64> keys;
        keys.reserve(known.size());
        for (const Listed &entry : std::as_const(known))
            keys.push_back(entry.key());
        const qsizetype cut = std::min<qsizetype>(wanted, qsizetype(keys.size()));
        std::nth_element(keys.begin(), keys.begin() + (cut - 1), keys.end());
        const qint64 last = keys[cut - 1];
        QVariantList ids;
        for (const Listed &entry : std::as_const(known)) {
            if (entry.key() <= last)
                ids << entry.id;
        }
        const auto take = [&](const QVariantList &row) {
            if (const auto found = known.constFind(row.at(0).toLongLong()); found != known.constEnd() && found->key() <= last)
                page.append(*found);
        };
        // Many alike (a book where everyone shares a date) are put in order with everyone, not asked for by number.
        constexpr qsizetype maxAskedFor = 500;
        context.visit<Person>({Person::f_id},
                              FetchDescriptor{ids.size() <= maxAskedFor ? std::optional(Person::q(Person::f_id).in(ids)) : std::nullopt,
                                              byName, std::nullopt, 0},
                              take);
        std::stable_sort(page.begin(), page.end(), [](const Listed &a, const Listed &b) { return a.key() < b.key(); });
        page.resize(std::min<qsizetype>(page.size(), wanted));
    }
    // Short of a page: the people without a known birthday follow in name order.
    if (page.size() < wanted) {
        const auto take = [&](const QVariantList &row) {
            const qint64 id = row.at(0).toLongLong();
            if (page.size() >= wanted || (self && id == *self) || known.contains(id)
                || daysTo(row.at(1), row.at(2), row.at(3).toBool()))
                return;
            page.append({id, std::nullopt});
        };
        context.visitInSlices<Person>({Person::f_id, Person::f_birthMonth, Person::f_birthDay, Person::f_lunarBirthday},
                                      Predicate::always(), byName, int(wanted), 2, take, [&] { return page.size() >= wanted; });
    }
    const bool more = page.size() > shownRows();
    page.resize(std::min<qsizetype>(page.size(), shownRows()));
    // The shown people, and their documents counted, in one query each.
    QHash<qint64, std::shared_ptr<Person>> people;
    QHash<qint64, int> documentCounts;
    if (!page.isEmpty()) {
        QVariantList ids;
        ids.reserve(page.size());
        for (const Listed &entry : std::as_const(page))
            ids << entry.id;
        for (const auto &person :
             m_deps.store->fetch<Person>(FetchDescriptor{Person::q(Person::f_id).in(ids), {}, std::nullopt, 0}))
            people.insert(person->id(), person);
        // Only counted: their owners are read, not the documents.
        m_deps.store->context().visit<Document>({Document::f_personId},
                                                FetchDescriptor{Document::q(Document::f_personId).in(ids), {}, std::nullopt, 0},
                                                [&](const QVariantList &row) { ++documentCounts[row.at(0).toLongLong()]; });
    }
    for (const Listed &entry : std::as_const(page)) {
        const auto found = people.constFind(entry.id);
        if (found == people.constEnd())
            continue;
        const Person &person = **found;
        QStringList parts;
        if (!person.relation().isEmpty())
            parts << localizedRelation(person.relation(), language);
        if (const auto month = person.birthMonth(); month && *month >= 1 && *month <= 12)
            parts << birthdayText(*month, person.birthDay().value_or(1), person.lunarBirthday(), language);
        if (const int count = documentCounts.value(person.id()); count > 0)
            parts << localizedCount(QStringLiteral("%n 份证件"), count);
        QString trailing;
        if (entry.days) {
            trailing = *entry.days == 0   ? recordText("今天生日")
                       : *entry.days == 1 ? recordText("明天")
                                          : recordText("%1 天后").arg(*entry.days);
        }
        rows.append(QVariantMap{
            {QStringLiteral("id"), person.id()},
            {QStringLiteral("title"), person.displayName(language).left(200)},
            {QStringLiteral("subtitle"), parts.join(QStringLiteral(" · "))},
            {QStringLiteral("trailing"), trailing},
            {QStringLiteral("soon"), entry.days && *entry.days <= 1},
            {QStringLiteral("family"), person.inFamily()},
            {QStringLiteral("relation"), person.relation()},
            {QStringLiteral("gender"), person.gender()},
        });
    }
    m_rows.setRows(rows);
    setHasMore(more);
    emit rowsChanged();
}

void PeopleScreenModel::openPerson(qint64 id)
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::person, id));
}

std::optional<QList<PeopleScreenModel::ContactBirthday>> PeopleScreenModel::readContactBirthdays(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    // A book of its own on this thread: the shared one keeps its cache for the GUI thread.
    VcardAddressBook book([folder] { return folder; });
    if (book.status() != FolderAccess::granted)
        return std::nullopt;
    QList<ContactBirthday> out;
    for (const AddressCard &card : book.cards()) {
        // A "name" of hundreds of characters is no one's name.
        if (card.birthMonth == 0 || card.birthDay == 0 || card.familyName.size() + card.givenName.size() > maxNameLength)
            continue;
        out.append({card.familyName + card.givenName, card.birthYear, card.birthMonth, card.birthDay,
                    card.phones.isEmpty() ? QString() : card.phones.constFirst().value});
        if (out.size() >= maxImported)
            break;
    }
    return out;
}

void PeopleScreenModel::importContacts()
{
    runImport(m_deps.contactsFolder ? m_deps.contactsFolder() : QString());
}

QCoro::Task<void> PeopleScreenModel::runImport(QString folder)
{
    // The toast and the store outlive the screen; the import finishes when the screen is gone.
    const RecordDeps env = m_deps;
    auto show = [toasts = env.toasts](const QString &text) { toasts->show(text); };
    // Named, not a temporary of the co_await: GCC 12 destroys those twice.
    QFuture<std::optional<QList<ContactBirthday>>> reading =
        QtConcurrent::run([folder] { return readContactBirthdays(folder); });
    const std::optional<QList<ContactBirthday>> contacts = co_await reading;
    if (!contacts) {
        show(recordText("需要通讯录权限"));
        co_return;
    }
    if (!env.store)
        co_return;
    DataStore &store = *env.store;
    // The first person of each name, in record order, as matching by name finds them.
    QHash<QString, std::shared_ptr<Person>> byName;
    for (const auto &person :
         store.fetch<Person>(FetchDescriptor{std::nullopt, {Person::q(Person::f_id).ascending()}, std::nullopt, 0}))
        if (!byName.contains(person->name()))
            byName.insert(person->name(), person);

    struct Before
    {
        std::shared_ptr<Person> person;
        std::optional<int> month, day, year;
        QString phone;
    };
    QList<Before> changed;
    QList<std::shared_ptr<Person>> created;
    QSet<Person *> remembered;
    QSet<Person *> written;
    const QDateTime at = env.clock->now();
    for (const ContactBirthday &contact : *contacts) {
        if (contact.name.trimmed().isEmpty() || contact.month == 0 || contact.day == 0)
            continue;
        std::shared_ptr<Person> person = byName.value(contact.name);
        if (!person) {
            person = std::make_shared<Person>(nextRecordNumber<Person>(), contact.name, QString(), std::nullopt,
                                              std::nullopt, std::nullopt, QString(), QString(), at, QString(), QString(),
                                              QString(), QString(), false, QString());
            person->setUid(newUid(quint64(at.toMSecsSinceEpoch())));
            person->setScope(Person::personalScope);
            store.context().insert(person);
            created << person;
            written.insert(person.get());
            byName.insert(contact.name, person);
        } else if (!remembered.contains(person.get()) && !written.contains(person.get())) {
            remembered.insert(person.get());
            changed.append({person, person->birthMonth(), person->birthDay(), person->birthYear(), person->phone()});
        }
        bool changes = false;
        // A lunar birthday is the user's own: the card's solar date would move it every year.
        if (!person->lunarBirthday()) {
            if (person->birthMonth() != contact.month || person->birthDay() != contact.day) {
                person->setBirthMonth(contact.month);
                person->setBirthDay(contact.day);
                changes = true;
            }
            if (contact.year != 0 && person->birthYear() != contact.year) {
                person->setBirthYear(contact.year);
                changes = true;
            }
        }
        if (person->phone().isEmpty() && !contact.phone.isEmpty()) {
            person->setPhone(contact.phone);
            changes = true;
        }
        if (changes)
            written.insert(person.get());
    }
    if (!store.save()) {
        // Nothing half-imported stays behind in the context.
        for (const auto &person : created)
            store.context().remove(person);
        for (const Before &before : changed) {
            before.person->setBirthMonth(before.month);
            before.person->setBirthDay(before.day);
            before.person->setBirthYear(before.year);
            before.person->setPhone(before.phone);
        }
        show(saveFailedText());
        co_return;
    }
    // The birthdays read, whether or not they changed a record: a second import says the same.
    show(contacts->isEmpty() ? recordText("通讯录里没有找到生日信息")
                             : localizedCount(QStringLiteral("从通讯录导入了 %n 个生日"), contacts->size()));
}
