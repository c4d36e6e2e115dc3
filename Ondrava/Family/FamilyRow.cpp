/*
 * Builds the family roster from people, members and the user's profile, then puts it in a fixed
 * order. buildFamilyRows() first indexes the family people and the members bound to them, then
 * adds person rows, a row for the user if none stands for them yet, and rows for members still not
 * shown. The indexes built at the start are what keep one human from appearing twice. Names pass
 * through otherMemberName(), birthdays through familyBirth(), and the finished list through
 * sortFamilyRows().
 */
#include "FamilyRow.h"

#include "AppLanguage.h"
#include "FamilyRecords.h"
#include "LunarCalendar.h"
#include "Person.h"
#include "PersonLabel.h"
#include "SelfIdentity.h"

#include <QSet>

#include <algorithm>

namespace {


// A missing key and a value of blanks both come back empty, so callers need to test only
// isEmpty().
QString rowProfileValue(const QHash<QString, QString> &profile, const char *key)
{
    return profile.value(QString::fromLatin1(key)).trimmed();
}

// The user's row when no family person stands for them: person stays null and relation stays
// empty. With no nickname but the real name "Li Wei", the row shows "Li Wei"; with neither, it
// shows "我".
FamilyRow selfRow(const std::optional<QString> &selfMemberUid, const QHash<QString, QString> &profile)
{
    FamilyRow row;
    row.key = QStringLiteral("self");
    row.isSelf = true;
    row.memberUid = selfMemberUid;
    const QString nickname = rowProfileValue(profile, "self_nickname");
    row.realName = rowProfileValue(profile, "self_real_name");
    row.nickname = !nickname.isEmpty() ? nickname : !row.realName.isEmpty() ? row.realName : QStringLiteral("我");
    row.gender = rowProfileValue(profile, "sex");
    if (const auto birthday = SelfIdentity::selfBirthday(profile))
        row.birth = familyBirth(birthday->year, birthday->month, birthday->day, birthday->lunar);
    return row;
}

// UTF-16 code units in order, a proper prefix first: QString's own comparison.
bool unitsLess(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive) < 0;
}

} // namespace

QString otherMemberName(const QString &name, const QString &memberName, const QString &realName,
                        const QString &language)
{
    // The two names are tried trimmed and in order: "我" with member name "Lan" gives "Lan". The
    // legal name is taken as it is, without the test against "我".
    const QString me = QStringLiteral("我");
    for (const QString &candidate : {name.trimmed(), memberName.trimmed()})
        if (!candidate.isEmpty() && candidate != me)
            return candidate;
    if (const QString legal = realName.trimmed(); !legal.isEmpty())
        return legal;
    return localizedText(QStringLiteral("家人"), language, "FamilyRow");
}

std::optional<Day> familyBirth(std::optional<qint64> year, std::optional<int> month, std::optional<int> day, bool lunar)
{
    if (!year || !month || !day)
        return std::nullopt;
    // A lunar 30th that its month lacks that year sorts on the month's last day, where the
    // birthday itself is kept.
    const std::optional<Day> date = lunar ? lunarToSolarOrLastDay(*year, *month, *day) : Day::make(*year, *month, *day);
    // A failed date still keeps its year for sorting: 31 April 1950 becomes 1 January 1950, so the
    // row stays among the dated ones.
    if (date)
        return date;
    return Day::make(*year, 1, 1);
}

QList<FamilyRow> buildFamilyRows(const QList<std::shared_ptr<Person>> &people,
                                 const QList<std::shared_ptr<FamilyMember>> &members,
                                 const std::optional<QString> &selfPersonUid,
                                 const std::optional<QString> &selfMemberUid, const QHash<QString, QString> &profile,
                                 const QString &language)
{
    QSet<QString> familyUids;
    for (const auto &person : people) {
        if (person->inFamily())
            familyUids.insert(person->uid());
    }
    // The first member bound to each person uid.
    QHash<QString, std::shared_ptr<FamilyMember>> memberOf;
    for (const auto &member : members) {
        // The contains() test matters because insert() would replace the earlier member, and the
        // last one bound would win.
        if (const auto personUid = member->personUid(); personUid && !memberOf.contains(*personUid))
            memberOf.insert(*personUid, member);
    }

    QList<FamilyRow> rows;
    for (const auto &person : people) {
        if (!person->inFamily())
            continue;
        FamilyRow row;
        row.key = QStringLiteral("person:") + person->uid();
        row.person = person;
        row.isSelf = selfPersonUid && *selfPersonUid == person->uid();
        row.nickname = person->name();
        if (const auto member = memberOf.constFind(person->uid()); member != memberOf.constEnd()) {
            row.memberUid = (*member)->uid();
            // Another member's own record, by that member's name.
            if (!row.isSelf && !(selfMemberUid && *selfMemberUid == (*member)->uid()))
                row.nickname = otherMemberName(person->name(), (*member)->name(), person->realName(), language);
        }
        row.realName = person->realName();
        // The user's own row carries no relation, even if the person record holds one.
        row.relation = row.isSelf ? QString() : person->relation();
        row.gender = person->gender();
        const auto year = person->birthYear();
        row.birth = familyBirth(year ? std::optional<qint64>(*year) : std::nullopt, person->birthMonth(),
                                person->birthDay(), person->lunarBirthday());
        rows << row;
    }
    // Also taken when the self person exists but is outside the family scope, since the loop above
    // made no row for it.
    if (!selfPersonUid || !familyUids.contains(*selfPersonUid))
        rows << selfRow(selfMemberUid, profile);
    for (const auto &member : members) {
        if (selfMemberUid && member->uid() == *selfMemberUid)
            continue;
        // A member bound to a person outside the family scope is not skipped here and still gets a
        // row.
        if (const auto personUid = member->personUid(); personUid && familyUids.contains(*personUid))
            continue;
        FamilyRow row;
        row.key = QStringLiteral("member:") + member->uid();
        row.memberUid = member->uid();
        // With no second or legal name to fall back on, a member named "我" gets the localized
        // family word.
        row.nickname = otherMemberName(member->name(), QString(), QString(), language);
        rows << row;
    }
    return sortFamilyRows(std::move(rows), language);
}

QList<FamilyRow> sortFamilyRows(QList<FamilyRow> rows, const QString &language)
{
    // Labels are made once per row, not once per comparison.
    struct Keyed
    {
        QString label;
        FamilyRow row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    // Braced initializers run left to right, so the label is made before the row is moved from.
    // Swapping the two would read emptied names.
    for (FamilyRow &row : rows)
        keyed.push_back({personLabel(row.nickname, row.realName, language), std::move(row)});
    // A row born in 1950 comes before one born in 1981, and both before one with no date.
    // std::sort does not keep the order of equal elements, so the unique key as last tie-breaker
    // is what makes the result repeatable.
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const auto &x = a.row.birth;
        const auto &y = b.row.birth;
        if (x.has_value() != y.has_value())
            return x.has_value();
        if (x && y) {
            const auto older = std::tie(x->year, x->month, x->day);
            const auto younger = std::tie(y->year, y->month, y->day);
            if (older != younger)
                return older < younger;
        }
        if (a.label != b.label)
            return unitsLess(a.label, b.label);
        return unitsLess(a.row.key, b.row.key);
    });
    QList<FamilyRow> out;
    out.reserve(qsizetype(keyed.size()));
    for (Keyed &k : keyed)
        out << std::move(k.row);
    return out;
}
