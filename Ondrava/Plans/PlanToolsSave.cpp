/*
 * Creates a plan, or changes an existing one when the arguments carry an id. Both cases first turn
 * the person argument into a link change and a note, so an ambiguous name stops the call before
 * anything is written. A new plan gets its parameters built and validated and goes to create(),
 * while an existing one has just the given pieces changed through update(). The plan is read back
 * at the end for the card and the reply, and the note about the person is appended.
 */
#include "PlanToolsInternal.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "LoanKind.h"
#include "Money.h"
#include "PlanError.h"
#include "PlanForm.h"
#include "PlanRecord.h"
#include "PlanRules.h"
#include "PlanTexts.h"
#include "RecordNumbers.h"
#include "ToolText.h"

namespace PlanTools {

QString savePlan(const Deps &d, const JSONObject &args, ToolContext &context)
{
    const Day today = d.today();
    const auto kind = argString(args, QStringLiteral("kind"));
    if (!kind)
        throw ToolError(QStringLiteral("缺少参数 kind"));
    if (!isKnownKind(*kind))
        throw ToolError(unknownKindText(*kind));
    const auto id = planId(args);
    std::optional<PlanRepository::Item> existing;
    if (id) {
        existing = findPlan(id, *d.store, today);
        if (!existing->kind)
            throw ToolError(QStringLiteral("计划 #%1 需要更新 App 才能修改").arg(*id));
        // The kind is required for changes too and must match the stored one, since parameters and
        // entries depend on it.
        if (existing->plan.kind != *kind)
            throw ToolError(QStringLiteral("计划 #%1 是「").arg(*id) + planKindLabel(existing->plan.kind, QStringLiteral("zh"))
                            + QStringLiteral("」，不能改成别的种类；要换种类请新建"));
    }

    // The person link: a change (link or unlink) and at most one note.
    std::optional<std::optional<qint64>> link;
    QString note;
    const auto personIt = args.find(QStringLiteral("person"));
    std::optional<QString> word;
    if (personIt != args.end()) {
        // Text is trimmed, and a whole number becomes the "#" form that the ambiguity message
        // below asks for. Any other value leaves word empty, and the person argument is then
        // ignored. The isfinite test is needed because infinity equals its own trunc().
        if (personIt->second.isString())
            word = personIt->second.stringValue().trimmed();
        else if (personIt->second.isNumber() && std::isfinite(personIt->second.numberValue())
                 && std::trunc(personIt->second.numberValue()) == personIt->second.numberValue())
            word = QStringLiteral("#") + argString(args, QStringLiteral("person")).value_or(QString());
    }
    if (word) {
        if (word->isEmpty()) {
            if (!existing)
                throw ToolError(QStringLiteral("新建计划时 person 不能为空；不关联亲友就不要填"));
            // Sets the outer optional and leaves the inner one empty, which means "unlink".
            // Assigning std::nullopt instead would clear the outer optional and mean "no change".
            link = std::optional<qint64>();
        } else {
            const PersonMatch match = d.findPerson ? d.findPerson(*word) : PersonMatch{};
            if (const auto *one = std::get_if<PersonMatch::One>(&match.value)) {
                link = std::optional<qint64>(one->id);
                note = QStringLiteral("已关联亲友 ") + one->name;
            } else if (const auto *many = std::get_if<std::vector<PersonMatch::Candidate>>(&match.value)) {
                QStringList names;
                for (const auto &c : *many)
                    names << QStringLiteral("#%1 ").arg(c.id) + c.name
                            + (c.relation.isEmpty() ? QString() : QStringLiteral("（") + c.relation + QStringLiteral("）"));
                throw ToolError(QStringLiteral("「") + *word + QStringLiteral("」对上了多个亲友，请用 person=\"#编号\" 指定：")
                                + names.join(QStringLiteral("；")));
            } else {
                // An unmatched name does not stop the save: link stays unset and the reply carries
                // this note.
                note = QStringLiteral("没找到叫 ") + *word
                    + (existing ? QStringLiteral(" 的亲友，关联保持不变") : QStringLiteral(" 的亲友，未关联"));
            }
        }
    }

    // Arguments that count as a change of parameters. A new parameter must be added here as well,
    // or a change that carries nothing else would keep the old parameters.
    static const char *const parameterKeys[] = {"amount", "years", "months", "rate", "method", "firstDate", "day", "feeRate",
                                                "autoDebit", "statementDay", "dueDay", "dueAfter", "issuer", "startMonth",
                                                "direction", "startDate", "dueDate"};
    bool parametersGiven = false;
    for (const char *key : parameterKeys) {
        const QString k = QString::fromLatin1(key);
        const auto it = args.find(k);
        // Booleans are tested by type and not by value, so autoDebit set to false still counts as
        // given.
        parametersGiven = parametersGiven || argString(args, k) || (it != args.end() && it->second.isBool());
    }

    DataStore &store = d.store->store();
    qint64 number = 0;
    if (!existing) {
        const QString title = textOf(args, QStringLiteral("title"));
        const JSONObject params = newParams(*kind, args, today);
        const bool logExpense = flag(args, QStringLiteral("logExpense")).value_or(false);
        const PlanKind *planKind = PlanKinds::find(*kind);
        if (!planKind)
            throw PlanError(unknownKindText(*kind));
        const JSONObject validated = planKind->validate(params, today);
        // An unset link and an unlinked person both collapse to "no person" here, as a new plan
        // has no earlier link to keep.
        number = d.store->create(*kind, planDisplayTitle(title, *kind, currentLanguage()), JSON(validated).encodedString(),
                                 link.value_or(std::nullopt), logExpense);
    } else {
        number = *id;
        std::optional<JSONObject> params;
        // Starts from the stored parameters, so a call can name just the ones that change.
        if (parametersGiven)
            params = changedParams(*kind, existing->plan.params, args, today);
        // Card records are tied to period numbers counted from the first statement month. With
        // January as period 1, a record for period 3 means March; moving the start to February
        // would make it mean April.
        if (params && *kind == QLatin1String("card")) {
            const auto before = argString(existing->plan.params, QStringLiteral("startMonth"));
            const auto after = argString(*params, QStringLiteral("startMonth"));
            if (before && after && *before != *after && PlanRules::hasRecords(existing->entries))
                throw ToolError(QStringLiteral("这张卡已经有已还或账单金额的记录，改第 1 期账单月会让这些记录对到别的期，不能改；需要的话请新建一张"));
        }
        const auto record = store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == number);
        if (!record)
            throw PlanError(QStringLiteral("找不到这个计划"));
        // Without new parameters the stored text is written back unchanged, and validation is not
        // run on it.
        QString newParamsText = record->params();
        if (params) {
            const PlanKind *planKind = PlanKinds::find(record->kind());
            if (!planKind)
                throw PlanError(QStringLiteral("需要更新 App 才能修改这个计划"));
            // Validation runs before update(), so rejected parameters leave the title, the person
            // and the other fields untouched too.
            newParamsText = JSON(planKind->validate(*params, today)).encodedString();
        }
        const QString title = textOf(args, QStringLiteral("title"));
        const auto log = flag(args, QStringLiteral("logExpense"));
        // Fields that were not given keep their values. A blank title counts as not given, while
        // logExpense set to false is a real change, because log is an optional.
        d.store->update(*record, [&](PlanRecord &plan) {
            plan.setParams(newParamsText);
            if (!title.isEmpty())
                plan.setTitle(title);
            if (log)
                plan.setLogExpense(*log);
            if (link)
                plan.setPersonId(*link);
        });
        // Follows the update, so the new person is already stored when the change is announced.
        if (link)
            d.store->personRefChanged(record->uid());
    }
    const auto item = findPlan(number, *d.store, today);
    context.sink->card = planCard(item);
    return QStringLiteral("已保存：") + planLine(item) + (note.isEmpty() ? QString() : QStringLiteral("。") + note);
}

} // namespace PlanTools
