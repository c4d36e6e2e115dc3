/*
 * Lists, looks up and saves identity and property papers for a language model, answering with text
 * lines and, for a single document, a card in the chat. The helpers turn a document and its owner
 * into a title, a line or a card, and show the number only as the tail that numberTail makes. The
 * tool handlers agree on ownership: the user's own id comes from the services, other people are
 * resolved through PersonRef, and a document with no owner record is told apart as the user's own
 * or unlisted. Saving changes the live records first and then calls save, so a failed save is
 * undone step by step.
 */
#include "DocumentTools.h"

#include "DataToolsSupport.h"
#include "DocTypes.h"
#include "PersonRef.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include "AppLanguage.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

using namespace DataToolsSupport;

namespace {

QString typeLabelZh(const QString &type)
{
    return DocTypes::name(type, QStringLiteral("zh"));
}

// When two people share an id, the first one in the list wins.
QHash<qint64, std::shared_ptr<Person>> peopleById(const QList<std::shared_ptr<Person>> &people)
{
    QHash<qint64, std::shared_ptr<Person>> map;
    for (const auto &person : people) {
        if (!map.contains(person->id()))
            map.insert(person->id(), person);
    }
    return map;
}

QString notFoundPerson(const QString &word, const char *tail)
{
    return QStringLiteral("没有找到亲友「") + word + QStringLiteral("」。") + QString::fromUtf8(tail);
}

} // namespace

// The name stays as it is when it already contains the display name or the plain name, so a
// document called 小满的护照 does not become 小满的小满的护照. A person with an empty name also leaves it
// alone, since every string contains the empty one.
QString documentTitle(const Document &document, const Person *person)
{
    if (!person)
        return document.name();
    const QString who = personDisplayName(person->name(), person->relation());
    if (document.name().contains(who) || document.name().contains(person->name()))
        return document.name();
    return who + QStringLiteral("的") + document.name();
}

QString ownerWords(const Person &person)
{
    // An empty field is left out, so no stray space appears; only a word equal to the whole
    // earlier one counts as a repeat.
    QStringList words;
    for (const QString &word : {person.relation(), person.name()}) {
        if (!word.isEmpty() && !words.contains(word))
            words << word;
    }
    return words.join(u' ');
}

// A null owner has two meanings, the user's own document or one whose person is not on record, and
// the unlisted flag decides between them. Callers must work out both from the same people map, or
// the line names the wrong owner.
QString documentLine(const Document &document, const Person *owner, const Day &today, bool unlisted)
{
    QString line = QStringLiteral("#") + QString::number(document.id()) + u' ' + documentTitle(document, owner)
        + QStringLiteral("（") + typeLabelZh(document.type()) + QStringLiteral("）") + QStringLiteral(" 归属：");
    line += owner ? ownerWords(*owner) : unlisted ? QStringLiteral("没有归属") : QStringLiteral("本人");
    if (!document.number().isEmpty())
        line += QStringLiteral(" 号码") + numberTail(document.number(), QStringLiteral("zh"));
    if (!document.holder().isEmpty())
        line += QStringLiteral(" 持有人") + document.holder();
    // The countdown is a plain difference of day numbers: 0 on the expiry day itself and negative
    // afterwards.
    if (const auto expiry = document.expiryDay())
        line += QStringLiteral(" 到期 ") + dayText(*expiry) + QStringLiteral("，")
            + expiryCountdownText(expiry->dayNumber() - today.dayNumber(), QStringLiteral("zh"));
    else
        line += QStringLiteral(" 长期有效/未填到期日");
    const auto photos = document.imageNames().size();
    if (photos == 1)
        line += QStringLiteral(" 有照片");
    else if (photos > 1)
        line += QStringLiteral(" 有 %1 张照片").arg(photos);
    if (!document.note().isEmpty())
        line += QStringLiteral(" 备注：") + document.note();
    return line;
}

// Carries only the number's tail and a yes or no for photos; the full number and the image names
// stay in the record, which the id identifies.
ChatCard documentCard(const Document &document, const Person *person)
{
    ChatCard card;
    card.type = QStringLiteral("document");
    card.id = document.id();
    card.title = documentTitle(document, person);
    if (const auto expiry = document.expiryDay())
        card.date = dayText(*expiry);
    card.note = typeLabelZh(document.type());
    if (person)
        card.owner = joinedNames(person->name(), person->relation());
    if (!document.number().isEmpty())
        card.masked = numberTail(document.number(), QStringLiteral("zh"));
    card.hasImage = !document.imageNames().isEmpty();
    return card;
}

// Gives an empty string when nothing suitable is on record, so the caller can store the result
// without a further check.
QString defaultHolderName(DataStore &store, std::optional<qint64> personId, bool isSelf)
{
    if (isSelf) {
        // The search ends at the first entry with this key, even if its value is blank.
        for (const auto &entry : store.all<ProfileEntry>()) {
            if (entry->key() == QLatin1String("self_real_name"))
                return entry->value().trimmed();
        }
        return {};
    }
    if (!personId)
        return {};
    const auto person = recordNumbered<Person>(store, *personId);
    if (!person)
        return {};
    // The legal name wins when it is more than spaces; otherwise the everyday name is used.
    const QString realName = person->realName().trimmed();
    return realName.isEmpty() ? person->name().trimmed() : realName;
}

// Sort key for the list: 0 puts the user's own documents first, then come the owners by rising id,
// and the largest possible value puts unlisted ones last.
qint64 documentGroupKey(const Document &document, const QHash<qint64, std::shared_ptr<Person>> &people,
                        std::optional<qint64> selfId)
{
    // This test has to come before the owner lookup. An unlisted document that reached the final
    // return would get 0 and be mixed in with the user's own.
    if (belongsToUnlistedPerson(document, people, selfId))
        return std::numeric_limits<qint64>::max();
    if (const auto owner = documentOwner(document, people, selfId))
        return owner->id();
    return 0;
}

// A filter that is absent lets everything through, and when both are given both must hold. The
// type must be equal, while the query is a case-sensitive part of the name, the Chinese type label
// or the note, so a word from the label finds a document whose own name lacks it.
bool documentMatches(const Document &document, const std::optional<QString> &type, const std::optional<QString> &query)
{
    if (type && document.type() != *type)
        return false;
    if (query) {
        return document.name().contains(*query) || typeLabelZh(document.type()).contains(*query)
            || document.note().contains(*query);
    }
    return true;
}

QString expiryNote(const Day &expiry, const Day &today)
{
    return QStringLiteral("，到期 ") + dayText(expiry) + QStringLiteral("（") + expiryCountdownText(expiry.dayNumber() - today.dayNumber(), QStringLiteral("zh"))
        + QStringLiteral("），已安排到期提醒");
}

namespace DataToolsSupport {

// Has three outcomes: a day, none for missing or unreadable text, and a ToolError for text that
// has the shape of a numeric date but cannot be read. Callers take none as "leave the date alone",
// which is why a wrong numeric date must not end up there.
std::optional<Day> readDay(const std::optional<QString> &text, const Day &today)
{
    if (!text)
        return std::nullopt;
    if (const auto day = Day::parse(text, today))
        return day;
    // A date written out in numbers that the calendar lacks (2025-02-30) is refused rather
    // than quietly replaced.
    static const QRegularExpression numeric(QStringLiteral(
        "^\\s*(?:\\d{4}\\s*[-/.年]\\s*)?\\d{1,2}\\s*[-/.月]\\s*\\d{1,2}\\s*日?\\s*$|^\\s*\\d{8}\\s*$"));
    // Reached only after Day::parse has given up. 13/40 fits the month and day pattern and is
    // refused, while 长期 fits neither pattern and counts as no date.
    if (numeric.match(*text).hasMatch())
        throw ToolError(QStringLiteral("日期不存在：") + *text);
    return std::nullopt;
}

// Each handler holds its own copy of the shared pointer, so the services live at least as long as
// the tools. Ids, people and today's date are read inside the handlers, on each call, and not when
// the list is built.
ToolList documentTools(const Services &s)
{
    ToolList tools;
    // Both tools that accept a type offer the same keys.
    const QStringList typeKeys = DocTypes::keys();

    tools.push_back(makeTool(
        "list_documents", "查看证件档案", Risk::Read,
        "列出证件与资产档案（身份证、护照、签证、驾驶证、房产证、保险等）及到期状态，包括家人名下的证件。person 传亲友姓名或关系（如 女儿、老婆、妈妈）只看 TA 的证件，传「我」只看用户本人的。号码只给尾号。",
        objectSchema(stringParam("person", "只看某位家人的证件：姓名或关系；「我」表示本人", false)),
        [](const JSONObject &args) {
            if (const auto person = argString(args, QStringLiteral("person")))
                return toolText(QStringLiteral("查看%@的证件"), {*person});
            return toolText(QStringLiteral("查看证件档案"));
        },
        [s](JSONObject args, ToolContext) -> QCoro::Task<QString> {
            const auto selfId = s->selfPerson->id();
            // Leaving the user out keeps a word for a relative from resolving to the user, and
            // keeps the user's own documents from showing a relative as owner.
            const auto others = peopleExcludingSelf(s->store->all<Person>(), selfId);
            auto documents = s->store->all<Document>();
            const auto person = argString(args, QStringLiteral("person"));
            if (person) {
                QList<std::shared_ptr<Document>> kept;
                if (isSelfWord(person)) {
                    for (const auto &document : documents) {
                        if (isDocumentForPerson(*document, selfId))
                            kept << document;
                    }
                } else {
                    // A relation can fit several people. With two daughters on record, 女儿 lists
                    // the documents of both; saving, in contrast, asks which one is meant.
                    const auto matches = PersonRef::resolve(*person, others);
                    if (matches.isEmpty())
                        co_return notFoundPerson(*person, "可以用 list_people 查看已记录的亲友。");
                    QSet<qint64> ids;
                    for (const auto &match : matches)
                        ids.insert(match->id());
                    for (const auto &document : documents) {
                        // A document without a person id cannot belong to a relative, and testing
                        // for it first also guards the dereference.
                        if (document->personId() && ids.contains(*document->personId()))
                            kept << document;
                    }
                }
                documents = kept;
            }
            if (documents.isEmpty())
                co_return person ? *person + QStringLiteral("名下还没有证件档案") : QStringLiteral("档案库为空");
            const auto map = peopleById(others);
            // Owners are grouped first and types ordered within each group. The sort is stable, so
            // two documents of one owner and one type keep the order in which the store returned
            // them.
            std::stable_sort(documents.begin(), documents.end(), [&](const auto &a, const auto &b) {
                const qint64 ka = documentGroupKey(*a, map, selfId);
                const qint64 kb = documentGroupKey(*b, map, selfId);
                return ka != kb ? ka < kb : a->type() < b->type();
            });
            const Day today = s->clock->today();
            QStringList lines;
            for (const auto &document : documents) {
                // The local pointer keeps the owner alive while documentLine works with the raw
                // one.
                const auto owner = documentOwner(*document, map, selfId);
                lines << documentLine(*document, owner.get(), today, belongsToUnlistedPerson(*document, map, selfId));
            }
            co_return lines.join(u'\n');
        }));

    tools.push_back(makeTool(
        "get_document", "查看证件", Risk::Read,
        "查某一份证件（本人或家人）：用于“我女儿的身份证号是多少”“把我老婆的护照照片给我”。按 id，或按 person + type 查找。结果会在对话里展示证件卡片；出于隐私，完整号码和照片不会交给你，用户在卡片上验证身份后可以查看、复制号码或分享照片。",
        objectSchema(stringParam("query", "名称关键词，如 港澳通行证、车险", false,
            enumParam("type", "证件类型", typeKeys, false,
            stringParam("person", "归属人：姓名或关系（女儿、妻子、爸爸…）；本人传「我」或不传", false,
            integerParam("id", "档案编号", false))))),
        [](const JSONObject &args) {
            auto person = argString(args, QStringLiteral("person"));
            if (person && isSelfWord(person))
                person = toolText(QStringLiteral("我"));
            std::optional<QString> what;
            // A type takes precedence over a free query in the displayed line and is shown in the
            // current language.
            if (const auto type = argString(args, QStringLiteral("type")))
                what = DocTypes::name(*type, currentLanguage());
            else
                what = argString(args, QStringLiteral("query"));
            if (person && what)
                return toolText(QStringLiteral("查看%@的%@"), {*person, *what});
            if (person || what)
                return toolText(QStringLiteral("查看%@"), {person ? *person : *what});
            return toolText(QStringLiteral("查看证件"));
        },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            const auto selfId = s->selfPerson->id();
            const auto others = peopleExcludingSelf(s->store->all<Person>(), selfId);
            const auto documents = s->store->all<Document>();
            QList<std::shared_ptr<Document>> candidates;
            // An id settles the choice alone: person, type and query are not looked at. This is
            // what makes the second call work after several documents were found.
            if (const auto id = argInt(args, QStringLiteral("id"))) {
                for (const auto &document : documents) {
                    if (document->id() == *id)
                        candidates << document;
                }
            } else {
                const auto person = argString(args, QStringLiteral("person"));
                // Without a person the search covers the user's own documents only, so a question
                // about "my passport" does not bring up a relative's.
                if (person && !isSelfWord(person)) {
                    const auto matches = PersonRef::resolve(*person, others);
                    if (matches.isEmpty())
                        co_return notFoundPerson(*person, "可以用 list_people 查看，或先用 add_person 记下 TA。");
                    QSet<qint64> ids;
                    for (const auto &match : matches)
                        ids.insert(match->id());
                    for (const auto &document : documents) {
                        if (document->personId() && ids.contains(*document->personId()))
                            candidates << document;
                    }
                } else {
                    for (const auto &document : documents) {
                        if (isDocumentForPerson(*document, selfId))
                            candidates << document;
                    }
                }
                const auto type = argString(args, QStringLiteral("type"));
                const auto query = argString(args, QStringLiteral("query"));
                // Type and query narrow the set already chosen by owner, so they cannot bring in
                // another person's document.
                candidates.removeIf([&](const auto &document) { return !documentMatches(*document, type, query); });
            }
            if (candidates.isEmpty())
                co_return QStringLiteral("没有找到这份证件。可以让用户拍照或手动录入（upsert_document，owner 填归属人）。");
            const auto map = peopleById(others);
            const Day today = s->clock->today();
            auto lineOf = [&](const Document &document) {
                const auto owner = documentOwner(document, map, selfId);
                return documentLine(document, owner.get(), today, belongsToUnlistedPerson(document, map, selfId));
            };
            // The card shows one document, so several hits give no card, only lines whose #id the
            // model can pass back in the next call.
            if (candidates.size() > 1) {
                QStringList lines;
                for (const auto &document : candidates)
                    lines << lineOf(*document);
                co_return QStringLiteral("找到多份，请用 id 再查一次：\n") + lines.join(u'\n');
            }
            // The reference stays valid because candidates holds a shared pointer to the document
            // until the coroutine ends.
            const Document &document = *candidates.first();
            const auto owner = documentOwner(document, map, selfId);
            context.sink->card = documentCard(document, owner.get());
            const bool photos = !document.imageNames().isEmpty();
            // The answer tells the model that the full number is withheld, so that it sends the
            // user to the card instead of making one up. Photos are mentioned only if there are
            // some.
            co_return lineOf(document) + QStringLiteral("。已在对话里展示证件卡片：完整号码") + (photos ? QStringLiteral("和照片") : QString())
                + QStringLiteral("需要用户在卡片上验证身份后查看")
                + (photos ? QStringLiteral("（可复制号码、查看或分享照片）") : QStringLiteral("（可复制号码）"))
                + QStringLiteral("。请告诉用户点卡片验证后查看，不要编造或补全号码。");
        }));

    // Each type is written as key(label), which lets the model match the user's word to the key it
    // has to send.
    QStringList typeList;
    for (const auto &type : DocTypes::all())
        typeList << type.key + u'(' + type.label + u')';
    const QString upsertDescription = QStringLiteral(
        "新增或更新一份证件/资产档案（本人或家人）。更新时传 id。家人的证件用 owner 传 TA 的姓名或关系（如“这是我妻子的护照”→ owner=妻子）；亲友里还没有这个人时会自动新建。type 可选：")
        + typeList.join(u'、') + QStringLiteral("。日期格式 yyyy-MM-dd。");
    Tool upsert = makeTool(
        "upsert_document", "保存证件档案", Risk::Write, "",
        objectSchema(stringParam("note", "备注", false,
            stringParam("expiry", "到期日期 yyyy-MM-dd，长期有效则不填", false,
            stringParam("issued_at", "签发日期 yyyy-MM-dd", false,
            stringParam("holder", "证件上的持有人姓名", false,
            stringParam("number", "证件号码", false,
            stringParam("name", "名称", false,
            enumParam("type", "类型", typeKeys, false,
            stringParam("owner", "归属人：家人的姓名或关系；本人传「我」或不传", false,
            integerParam("id", "要更新的档案编号，新增时不传", false)))))))))),
        [](const JSONObject &args) {
            // The displayed name falls back from the given name to the type's label, and without a
            // type to the label of "other".
            const QString name = argString(args, QStringLiteral("name"))
                                     .value_or(DocTypes::name(argString(args, QStringLiteral("type")).value_or(QStringLiteral("other")),
                                                              currentLanguage()));
            const auto owner = argString(args, QStringLiteral("owner"));
            if (owner && !isSelfWord(owner))
                return toolText(QStringLiteral("保存档案：%@的%@"), {*owner, name});
            return toolText(QStringLiteral("保存档案：%@"), {name});
        },
        [s](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            DataStore &store = *s->store;
            const Day today = s->clock->today();
            const auto selfId = s->selfPerson->id();
            const auto owner = argString(args, QStringLiteral("owner"));
            // Captures the arguments by reference, which holds because both live in this
            // coroutine's frame.
            const auto text = [&args](const char *key) { return argString(args, QString::fromLatin1(key)); };
            // Dates are read before anything is written, so a refused one changes nothing.
            const auto issued = readDay(text("issued_at"), today);
            // Both dates are read up here, before a person or document is inserted; further down,
            // a refusal would leave an unsaved record in the store.
            const auto expiry = readDay(text("expiry"), today);

            // Stays empty when no owner is given. The new person is remembered separately because
            // a failed save has to remove that record too.
            std::optional<qint64> ownerId;
            std::shared_ptr<Person> createdPerson;
            if (owner) {
                if (isSelfWord(owner)) {
                    ownerId = selfId;
                } else {
                    const auto matches = PersonRef::resolve(*owner, peopleExcludingSelf(store.all<Person>(), selfId));
                    // Refuses instead of picking one, since a wrong guess would file the document
                    // under another person. Nothing has been inserted yet, so returning here needs
                    // no undo.
                    if (matches.size() > 1) {
                        QStringList names;
                        for (const auto &match : matches)
                            names << match->name();
                        co_return QStringLiteral("「") + *owner + QStringLiteral("」对应多位亲友（") + names.join(u'、')
                            + QStringLiteral("），请用姓名指明是哪一位。");
                    }
                    if (matches.size() == 1) {
                        ownerId = matches.first()->id();
                    } else {
                        // The holder printed on the document is a better name than a relation:
                        // owner 女儿 with holder 小满 creates 小满, while without a holder the name is
                        // what cleanPersonWord leaves of 女儿.
                        const QString holder = text("holder").value_or(QString()).trimmed();
                        const QString name = holder.isEmpty() ? cleanPersonWord(*owner) : holder;
                        // A word that is nothing but possessives names nobody to create.
                        if (name.isEmpty())
                            throw ToolError(QStringLiteral("归属人无法识别：") + *owner);
                        const QDateTime now = QDateTime::currentDateTime();
                        createdPerson = std::make_shared<Person>(nextRecordNumber<Person>(), name, relationToStore(*owner),
                                                                 std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                                                 now, QString(), QString(), QString(), QString(), false, holder);
                        createdPerson->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
                        createdPerson->setScope(Person::personalScope);
                        // Inserted before the save, so the new person and the document that points
                        // to it are written by the same save call.
                        store.context().insert(createdPerson);
                        ownerId = createdPerson->id();
                    }
                }
            }

            std::shared_ptr<Document> document;
            // An id that matches no record leaves the pointer empty, and the call goes on to
            // create a document under a new number.
            if (const auto id = argInt(args, QStringLiteral("id")))
                document = recordNumbered<Document>(store, *id);
            std::shared_ptr<Document> created;
            if (!document) {
                const QDateTime now = QDateTime::currentDateTime();
                const QString type = text("type").value_or(QStringLiteral("other"));
                // A new document starts out named after its type in Chinese, whatever the
                // interface language, so it has a title even if the model sends no name.
                created = std::make_shared<Document>(nextRecordNumber<Document>(), type, DocTypes::name(type, QStringLiteral("zh")),
                                                     QString(), QString(), std::nullopt, std::nullopt, QString(), std::nullopt,
                                                     now, now, std::nullopt);
                created->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
                store.context().insert(created);
                document = created;
            }
            // What a failed save puts back on a stored document.
            const auto restore = [document, type = document->type(), name = document->name(), number = document->number(),
                                  holder = document->holder(), issuedAt = document->issuedAt(), expiry = document->expiry(),
                                  note = document->note(), personId = document->personId(), updatedAt = document->updatedAt()] {
                // The old values were copied when this lambda was created, so it must stay above
                // the first setter below. It covers each field this handler can change; a field
                // newly changed here needs a place in it as well.
                document->setType(type);
                document->setName(name);
                document->setNumber(number);
                document->setHolder(holder);
                document->setIssuedAt(issuedAt);
                document->setExpiry(expiry);
                document->setNote(note);
                document->setPersonId(personId);
                document->setUpdatedAt(updatedAt);
            };
            // This and the old number have to be read before the setters run, because the checks
            // on type and number below compare the earlier state with the new one.
            const bool hadExpiry = document->expiry().has_value();
            const QString oldNumber = document->number();

            // Only arguments that were sent change a field, so an update with just an id and a
            // note leaves everything else as it was apart from the rules applied below.
            if (const auto v = text("type")) document->setType(*v);
            if (const auto v = text("name")) document->setName(*v);
            if (const auto v = text("number")) document->setNumber(*v);
            if (const auto v = text("holder")) document->setHolder(*v);
            if (issued) document->setIssuedAt(issued->dayNumber());
            if (expiry) document->setExpiry(expiry->dayNumber());
            if (const auto v = text("note")) document->setNote(*v);
            // Tests the argument and not the id, so that an update without an owner leaves the
            // document with the person it already had.
            if (owner) document->setPersonId(ownerId);

            const auto type = DocTypes::byKey().constFind(document->type());
            // For a type marked as having no expiry, a date sent now is dropped, unless the
            // document already had one before this call. A type key missing from the table keeps
            // its date.
            if (type != DocTypes::byKey().constEnd() && !type->hasExpiry && !hadExpiry)
                document->setExpiry(std::nullopt);
            // Runs after the type is set, since whether a number belongs on the document depends
            // on the new type.
            document->setNumber(DocTypes::blankIfNumberless(document->type(), oldNumber, document->number()));
            // Must follow the change of owner: it decides whose name fills a blank holder, and
            // whether the card shows a person.
            const bool isSelf = isDocumentForPerson(*document, selfId);
            // Only a blank holder is filled in; a name sent by the model or stored earlier is
            // kept.
            if (document->holder().isEmpty())
                document->setHolder(defaultHolderName(store, document->personId(), isSelf));
            document->setUpdatedAt(QDateTime::currentDateTime());

            // Undo mirrors what was done: a created document is removed, a stored one gets its old
            // values back, and a person created for it goes too. Without this, the unsaved changes
            // would stay visible to later calls and could be written by the next save that
            // succeeds.
            if (!store.save()) {
                if (created)
                    store.context().remove(created);
                else
                    restore();
                if (createdPerson)
                    store.context().remove(createdPerson);
                throw ToolError(kSaveFailed);
            }

            std::shared_ptr<Person> cardPerson;
            // The person id is dereferenced here, so a document without one has to count as the
            // user's own in isDocumentForPerson.
            if (!isSelf)
                cardPerson = recordNumbered<Person>(store, *document->personId());
            context.sink->card = documentCard(*document, cardPerson.get());
            QString answer;
            // A newly created person is announced first, so the model can tell the user that
            // someone was added to the records.
            if (createdPerson)
                answer += QStringLiteral("已新建亲友「") + createdPerson->name() + QStringLiteral("」。");
            answer += QStringLiteral("已保存档案 #") + QString::number(document->id()) + u' ' + documentTitle(*document, cardPerson.get());
            if (!document->number().isEmpty())
                answer += QStringLiteral("（") + numberTail(document->number(), QStringLiteral("zh")) + QStringLiteral("）");
            if (const auto day = document->expiryDay())
                answer += expiryNote(*day, today);
            co_return answer;
        });
    // Filled in here because the text contains the list of types, which is put together at run
    // time.
    upsert.description = upsertDescription;
    tools.push_back(std::move(upsert));
    return tools;
}

} // namespace DataToolsSupport
