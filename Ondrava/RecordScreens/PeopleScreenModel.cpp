#include "PeopleScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Document.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonDays.h"
#include "PersonRef.h"

#include <QVariantMap>

#include <algorithm>

PeopleScreenModel::PeopleScreenModel(RecordEnvironment environment, QObject *parent)
    : RecordScreenModel(std::move(environment), parent)
{
    watch({Person::staticSchema().typeName, Document::staticSchema().typeName});
    reload();
}

void PeopleScreenModel::reload()
{
    m_rows.clear();
    if (!m_env.store) {
        emit rowsChanged();
        return;
    }
    const auto everyone =
        m_env.store->fetch<Person>(FetchDescriptor{std::nullopt, {Person::q(Person::f_name).ascending()}, std::nullopt, 0});
    QHash<qint64, int> documentCounts;
    for (const auto &document : m_env.store->fetch<Document>(
             FetchDescriptor{Document::q(Document::f_personId).isNotNull(), {}, std::nullopt, 0}))
        ++documentCounts[*document->personId()];

    const auto self = selfPersonId();
    const Day day = today();
    const QString language = currentLanguage();
    struct Listed
    {
        std::shared_ptr<Person> person;
        std::optional<qint64> days;
    };
    QList<Listed> listed;
    for (const auto &person : everyone) {
        if (self && person->id() == *self)
            continue;
        std::optional<qint64> days;
        if (const auto next = nextBirthday(*person, day))
            days = next->dayNumber() - day.dayNumber();
        listed.append({person, days});
    }
    // Unknown birthdays after every known one; the name order stays among equals.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (!a.days || !b.days)
            return a.days.has_value() && !b.days.has_value();
        return *a.days < *b.days;
    });
    for (const Listed &entry : listed) {
        const Person &person = *entry.person;
        QStringList parts;
        if (!person.relation().isEmpty())
            parts << localizedRelation(person.relation(), language);
        if (const auto month = person.birthMonth(); month && *month >= 1 && *month <= 12)
            parts << monthDayText(*month, person.birthDay().value_or(1), language);
        if (const int count = documentCounts.value(person.id()); count > 0)
            parts << recordText("%1 份证件").arg(count);
        QString trailing;
        if (entry.days) {
            trailing = *entry.days == 0   ? recordText("今天生日")
                       : *entry.days == 1 ? recordText("明天")
                                          : recordText("%1 天后").arg(*entry.days);
        }
        m_rows.append(QVariantMap{
            {QStringLiteral("id"), person.id()},
            {QStringLiteral("title"), person.displayName(language).left(200)},
            {QStringLiteral("subtitle"), parts.join(QStringLiteral(" · "))},
            {QStringLiteral("trailing"), trailing},
            {QStringLiteral("soon"), entry.days && *entry.days <= 1},
            {QStringLiteral("family"), person.scope() == QLatin1String("family")},
            {QStringLiteral("relation"), person.relation()},
            {QStringLiteral("gender"), person.gender()},
        });
    }
    emit rowsChanged();
}

void PeopleScreenModel::openPerson(qint64 id)
{
    if (m_env.navigator)
        m_env.navigator->go(Route::numbered(Route::Case::person, id));
}
