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
    // The order needs only each person's number and birthday, and the names only of the people
    // up to the page's last birthday; whole records are read only for the rows shown.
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
    QList<Listed> listed;
    // Thousands of people share few birthdays: each one's next date is worked out once.
    QHash<std::pair<qint64, int>, std::optional<qint64>> daysByBirthday;
    m_deps.store->context().visit<Person>(
        {Person::f_id, Person::f_birthMonth, Person::f_birthDay, Person::f_lunarBirthday}, FetchDescriptor{},
        [&](const QVariantList &row) {
            const qint64 id = row.at(0).toLongLong();
            if (self && id == *self)
                return;
            std::optional<qint64> days;
            if (!row.at(1).isNull() && !row.at(2).isNull()) {
                const int month = row.at(1).toInt();
                const int birthDay = row.at(2).toInt();
                const bool lunar = row.at(3).toBool();
                // Odd values from sync (month 13, day 40) have no next date: nextBirthday says so.
                const std::pair<qint64, int> key{qint64(month) * 2 + (lunar ? 1 : 0), birthDay};
                auto found = daysByBirthday.constFind(key);
                if (found == daysByBirthday.constEnd()) {
                    std::optional<qint64> next;
                    if (const auto date = nextBirthday(day, month, birthDay, lunar))
                        next = date->dayNumber() - day.dayNumber();
                    found = daysByBirthday.insert(key, next);
                }
                days = *found;
            }
            listed.append({id, days});
        });
    const qsizetype shown = std::min<qsizetype>(listed.size(), shownRows());
    // The people up to the page's last birthday, in name order, then by next birthday: the
    // name order stays among people of the same birthday.
    QList<Listed> page;
    if (shown > 0) {
        std::vector<qint64> keys;
        keys.reserve(listed.size());
        for (const Listed &entry : std::as_const(listed))
            keys.push_back(entry.key());
        std::nth_element(keys.begin(), keys.begin() + (shown - 1), keys.end());
        const qint64 last = keys[shown - 1];
        QHash<qint64, Listed> candidates;
        for (const Listed &entry : std::as_const(listed)) {
            if (entry.key() <= last)
                candidates.insert(entry.id, entry);
        }
        const auto take = [&](const QVariantList &row) {
            if (const auto found = candidates.constFind(row.at(0).toLongLong()); found != candidates.constEnd())
                page.append(*found);
        };
        const QList<SortDescriptor> byName{Person::q(Person::f_name).ascending(), Person::q(Person::f_id).ascending()};
        // Many alike (a book without birthdays) are put in order with everyone, not asked for by number.
        constexpr qsizetype maxAskedFor = 500;
        if (candidates.size() <= maxAskedFor) {
            const QVariantList ids(candidates.keyBegin(), candidates.keyEnd());
            m_deps.store->context().visit<Person>({Person::f_id},
                                                  FetchDescriptor{Person::q(Person::f_id).in(ids), byName, std::nullopt, 0}, take);
        } else {
            m_deps.store->context().visit<Person>({Person::f_id}, FetchDescriptor{std::nullopt, byName, std::nullopt, 0}, take);
        }
        std::stable_sort(page.begin(), page.end(), [](const Listed &a, const Listed &b) { return a.key() < b.key(); });
        page.resize(std::min<qsizetype>(page.size(), shown));
    }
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
    setHasMore(listed.size() > shown);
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
