/*
 * Builds two read-only tools whose answers are Chinese text for the model: one lists stored
 * people, the other ranks stored memories against a query. Each handler captures its own copy of
 * the services handle and reads the store when called, so an answer reflects the records of that
 * moment. The people list first derives document counts and birthday distances in maps keyed by
 * person id, then sorts, then formats one line per person. When there is nothing to show, both
 * return a sentence instead of empty text.
 */
#include "DataToolsSupport.h"
#include "PersonDays.h"
#include "PersonRef.h"
#include "TextMatch.h"

#include "AppLanguage.h"
#include "LunarCalendar.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace DataToolsSupport {

namespace {

QString plainNumberText(double value)
{
    // Below 1e15 a double still holds each whole number exactly and the cast fits qint64. NaN and
    // infinity fail isfinite first, so they never reach the cast. 170.0 gives "170", while 170.5
    // takes the general format below.
    if (std::isfinite(value) && std::round(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString personLine(const Person &person, const Day &today, int documents)
{
    QString line = QStringLiteral("#") + QString::number(person.id()) + u' ' + person.name();
    if (!person.relation().isEmpty())
        line += QStringLiteral("（") + person.relation() + QStringLiteral("）");
    if (!person.realName().isEmpty() && person.realName() != person.name())
        line += QStringLiteral(" 真实姓名 ") + person.realName();
    // Both month and day are needed; with either one missing, the whole birthday part is left out.
    if (person.birthMonth() && person.birthDay()) {
        if (const auto next = nextBirthday(person, today)) {
            line += QStringLiteral(" 生日 ") + birthdayText(*person.birthMonth(), *person.birthDay(), person.lunarBirthday(), QStringLiteral("zh"));
            if (person.lunarBirthday()) {
                line += QStringLiteral("（今年是公历 ") + monthDayText(next->month, next->day, QStringLiteral("zh"));
                if (lunarBirthdayMoved(*next, *person.birthDay()))
                    line += QStringLiteral("，") + lunarBirthdayMovedText(*person.birthMonth(), QStringLiteral("zh"));
                line += QStringLiteral("）");
            }
            // The next birthday is on or after today, so the count is 0 on the day itself.
            line += QStringLiteral("，还有 %1 天").arg(next->dayNumber() - today.dayNumber());
            // The age is taken at the coming birthday, not today: born 1990-05-10 and seen on
            // 2024-05-01, the line says 34.
            if (const auto age = personAge(person, *next))
                line += QStringLiteral("，将满 %1 岁").arg(*age);
        }
    }
    // Empty fields add nothing, not even their label, so the model never sees a label without a
    // value.
    const auto part = [&line](const char *label, const QString &value) {
        if (!value.isEmpty())
            line += QString::fromUtf8(label) + value;
    };
    part(" 性别", person.gender());
    part(" 电话 ", person.phone());
    part(" 常住", person.city());
    part(" 住址：", person.address());
    part(" 职业：", person.occupation());
    if (const auto height = person.heightCm())
        line += QStringLiteral(" 身高 ") + plainNumberText(*height) + QStringLiteral("cm");
    part(" 血型", person.bloodType());
    part(" 过敏：", person.allergies());
    part(" 长期用药：", person.medications());
    part(" 慢性病/既往史：", person.conditions());
    part(" 视力：", person.eyesight());
    part(" 备注：", person.note());
    if (documents > 0)
        line += QStringLiteral(" 名下证件 %1 份").arg(documents);
    return line;
}

} // namespace

ToolList peopleTools(const Services &s)
{
    ToolList tools;
    tools.push_back(makeTool(
        "list_people", "查看亲友", Risk::Read,
        "列出亲友与家人（关系、生日、电话、性别、城市、住址、职业、身高、血型、过敏、用药、慢性病、视力、喜好备注、名下证件数），按即将到来的生日排序。",
        objectSchema(), {},
        [s](JSONObject, ToolContext) -> QCoro::Task<QString> {
            const Day today = s->clock->today();
            auto people = peopleExcludingSelf(s->store->all<Person>(), s->selfPerson->id());
            if (people.isEmpty())
                co_return QStringLiteral("还没有亲友信息");
            // Counted in one pass over the documents instead of one search per person. Documents
            // without an owner are skipped.
            QHash<qint64, int> documents;
            for (const auto &document : s->store->all<Document>()) {
                if (const auto owner = document->personId())
                    ++documents[*owner];
            }
            // Distances are worked out before sorting, so the comparator only looks them up. The
            // value 9999 stands for no next birthday and puts those people at the end.
            QHash<qint64, qint64> days;
            for (const auto &person : people) {
                const auto next = nextBirthday(*person, today);
                days.insert(person->id(), next ? next->dayNumber() - today.dayNumber() : 9999);
            }
            // A stable sort keeps the store's order among people with equal distances, including
            // those without a birthday.
            std::stable_sort(people.begin(), people.end(),
                             [&days](const auto &a, const auto &b) { return days.value(a->id()) < days.value(b->id()); });
            QStringList lines;
            for (const auto &person : people)
                lines << personLine(*person, today, documents.value(person->id()));
            co_return lines.join(u'\n');
        }));
    return tools;
}

ToolList memoryTools(const Services &s)
{
    ToolList tools;
    tools.push_back(makeTool(
        "search_memory", "查找记忆", Risk::Read, "在长期记忆中检索与关键词相关的用户信息。",
        objectSchema(stringParam("query", "检索关键词", true)),
        [](const JSONObject &args) { return textCallLine(args, QStringLiteral("查找记忆："), QStringLiteral("query")); },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const QString query = requireArg(args, QStringLiteral("query"));
            const auto memories = s->store->all<Memory>();
            QList<TextMatch::Doc> docs;
            QHash<qint64, std::shared_ptr<Memory>> byId;
            for (const auto &memory : memories) {
                docs.append({memory->id(), memory->content(), memory->importance(), memory->updatedAt()});
                // If an id occurs twice, the first record is the one kept.
                if (!byId.contains(memory->id()))
                    byId.insert(memory->id(), memory);
            }
            QStringList lines;
            for (const qint64 id : TextMatch::rank(query, docs, QDateTime::currentDateTime(), 10)) {
                // Ranking returns ids only, in the order the lines are printed. An id that was not
                // in docs would give a null pointer here, so docs and byId must be filled from the
                // same records.
                const auto memory = byId.value(id);
                lines << QStringLiteral("[#%1] ").arg(id) + memory->content();
            }
            co_return lines.isEmpty() ? QStringLiteral("没有相关记忆") : lines.join(u'\n');
        }));
    return tools;
}

} // namespace DataToolsSupport
