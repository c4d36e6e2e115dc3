/*
 * Turns stored documents, people and profile entries into fill candidates, finds those that match
 * a query, and resolves a chosen candidate back to its full value. FillSource::items() has a
 * Builder make rows with display texts and search keys; matchingIndexes() returns positions in
 * that list, best first; FillItem::text() takes only an id and reads the value from the records
 * again. The ids tie these steps together: "doc:7:number", "person:3:phone" or "profile:email".
 * What Builder writes into an id and what text() parses must therefore change together.
 */
#include "FillItem.h"

#include "AppLanguage.h"
#include "DocTypes.h"
#include "LauncherSearch.h"
#include "PersonRef.h"
#include "PlaceholderText.h"
#include "SignedDigits.h"
#include "TextCut.h"

#include <QRegularExpression>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

const QString selfWord = QStringLiteral("我");

// A value of only spaces and tabs counts as missing, both when rows are made and when a value is
// looked up.
bool present(const QString &text)
{
    return !trimSpacesTabs(text).isEmpty();
}

bool english(const QString &language)
{
    return language == QLatin1String("en");
}

// A text of this role in the language of the candidates; the Chinese key when there is no entry.
QString loc(const QString &key, const QString &language)
{
    return english(language) ? localizedText(key, language) : key;
}

// What a row may show of a value of any length and content: one line, a readable length.
QString preview(const QString &text)
{
    constexpr int Longest = 40;
    QString flat;
    // The reserve is capped at 40 × 2 + 8 = 88 units, so a very long value does not claim memory
    // of its own size.
    flat.reserve(std::min<qsizetype>(text.size(), Longest * 2 + 8));
    for (const QChar c : text) {
        // Control characters and separators become spaces, and simplified() then joins runs of
        // them: "a\r\n b" is shown as "a b".
        flat += (c.category() == QChar::Other_Control || c == QChar::LineSeparator
                 || c == QChar::ParagraphSeparator) ? QChar(u' ') : c;
        // Leaves the loop after a little more than 160 units, enough for the 40 characters kept,
        // so the cost does not grow with the value.
        if (flat.size() > Longest * 4)
            break;
    }
    return cutCharacters(flat.simplified(), Longest);
}

// More than 8 characters show only the first 6 and an ellipsis: "12 High Street" becomes "12
// Hig…". Shorter addresses are shown whole.
QString maskedAddress(const QString &value)
{
    const QString trimmed = trimSpacesTabs(value);
    if (characterCount(trimmed) > 8)
        return preview(leadingCharacters(trimmed, 6)) + QStringLiteral("…");
    return preview(trimmed);
}

// Keeps two characters before the @ and everything from the @ on, so a local part "alice" shows as
// "al…". A value without an @ is masked the way a number is.
QString maskedEmail(const QString &value, const QString &language)
{
    const QString trimmed = trimSpacesTabs(value);
    const qsizetype at = trimmed.indexOf(u'@');
    if (at < 0)
        return numberTail(trimmed, language);
    return preview(leadingCharacters(trimmed.left(at), 2) + QStringLiteral("…") + trimmed.mid(at));
}

// One kind of profile value: the keys it may be stored under, in order of preference, the kind
// that forms its id, and its Chinese label.
struct ProfileRow
{
    QStringList keys;
    FillItem::Field kind;
    QString label;
};

// Both Builder::profile() and FillItem::text() walk this table, so the value shown and the value
// filled come from the same key. Each kind has one row, which keeps "profile:" plus the kind
// unambiguous.
const QList<ProfileRow> &profileRows()
{
    static const QList<ProfileRow> rows = {
        {{QStringLiteral("self_real_name"), QStringLiteral("full_name"), QStringLiteral("real_name"),
          QStringLiteral("name"), QStringLiteral("姓名")},
         FillItem::Field::name,
         QStringLiteral("真实姓名")},
        {{QStringLiteral("phone"), QStringLiteral("mobile"), QStringLiteral("手机号"), QStringLiteral("电话")},
         FillItem::Field::phone,
         QStringLiteral("手机号")},
        {{QStringLiteral("address"), QStringLiteral("home_address"), QStringLiteral("地址")},
         FillItem::Field::address,
         QStringLiteral("地址")},
        {{QStringLiteral("email"), QStringLiteral("邮箱")}, FillItem::Field::email, QStringLiteral("邮箱")},
    };
    return rows;
}

// The first present value of a row, trimmed.
std::optional<QString> profileValue(const ProfileRow &row, const QHash<QString, QString> &profile)
{
    // Order decides: a blank "self_real_name" is passed over and "full_name" is tried next.
    for (const QString &key : row.keys) {
        const auto found = profile.constFind(key);
        if (found != profile.constEnd() && present(*found))
            return trimSpacesTabs(*found);
    }
    return std::nullopt;
}

// English relation words to the Chinese words they stand for.
const QHash<QString, QStringList> &relationSynonyms()
{
    // Built once on first use; the language makes this initialisation safe between threads, which
    // matters when matching runs on a worker.
    static const QHash<QString, QStringList> table = [] {
        const QList<QStringList> groups = {
            {u"妻子"_s, u"老婆"_s, u"丈夫"_s, u"老公"_s, u"爱人"_s, u"伴侣"_s, u"配偶"_s, u"wife"_s,
             u"husband"_s, u"spouse"_s, u"partner"_s, u"boyfriend"_s, u"girlfriend"_s},
            {u"女儿"_s, u"儿子"_s, u"孩子"_s, u"宝宝"_s, u"子女"_s, u"daughter"_s, u"son"_s, u"child"_s,
             u"kid"_s, u"baby"_s},
            {u"爸爸"_s, u"父亲"_s, u"妈妈"_s, u"母亲"_s, u"爷爷"_s, u"奶奶"_s, u"外公"_s, u"外婆"_s,
             u"公公"_s, u"婆婆"_s, u"岳父"_s, u"岳母"_s, u"父母"_s, u"祖父母"_s, u"祖父"_s, u"祖母"_s,
             u"外祖父"_s, u"外祖母"_s, u"姥姥"_s, u"姥爷"_s, u"dad"_s, u"father"_s, u"mom"_s, u"mum"_s,
             u"mother"_s, u"grandpa"_s, u"grandfather"_s, u"grandma"_s, u"grandmother"_s},
            {u"哥哥"_s, u"姐姐"_s, u"弟弟"_s, u"妹妹"_s, u"兄弟"_s, u"姐妹"_s, u"brother"_s, u"sister"_s},
            {u"朋友"_s, u"好友"_s, u"闺蜜"_s, u"同学"_s, u"亲友"_s, u"friend"_s, u"classmate"_s},
            {u"同事"_s, u"领导"_s, u"老板"_s, u"客户"_s, u"colleague"_s, u"coworker"_s, u"boss"_s,
             u"client"_s},
        };
        QHash<QString, QStringList> map;
        for (const QStringList &group : groups) {
            QStringList chinese;
            QStringList latin;
            for (const QString &word : group) {
                // Splits a group by script. Only the Latin words become keys, and each leads to
                // all Chinese words of its group.
                const bool ascii = std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 128; });
                (ascii ? latin : chinese) << word;
            }
            for (const QString &word : latin)
                map.insert(word, chinese);
        }
        // These entries replace the broad ones, since insert() overwrites an existing key. "wife"
        // first gets the seven Chinese words of its group and ends up with three, while "spouse"
        // keeps all seven. They must therefore be inserted after the groups.
        const QList<std::pair<QStringList, QStringList>> narrower = {
            {{u"wife"_s}, {u"妻子"_s, u"老婆"_s, u"爱人"_s}},
            {{u"husband"_s}, {u"丈夫"_s, u"老公"_s, u"爱人"_s}},
            {{u"mom"_s, u"mum"_s, u"mother"_s}, {u"妈妈"_s, u"母亲"_s}},
            {{u"dad"_s, u"father"_s}, {u"爸爸"_s, u"父亲"_s}},
            {{u"son"_s}, {u"儿子"_s}},
            {{u"daughter"_s}, {u"女儿"_s}},
            {{u"grandma"_s, u"grandmother"_s}, {u"奶奶"_s, u"外婆"_s}},
            {{u"grandpa"_s, u"grandfather"_s}, {u"爷爷"_s, u"外公"_s}},
            {{u"brother"_s}, {u"哥哥"_s, u"弟弟"_s, u"兄弟"_s}},
            {{u"sister"_s}, {u"姐姐"_s, u"妹妹"_s, u"姐妹"_s}},
        };
        for (const auto &[keys, words] : narrower) {
            for (const QString &key : keys)
                map.insert(key, words);
        }
        return map;
    }();
    return table;
}

QStringList nonEmpty(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

// Makes the rows for one list in one language. Its methods append to the caller's list and keep no
// state between calls. A document gives up to two rows, a person up to three and the profile up to
// four, one for each value that is present.
class Builder
{
public:
    explicit Builder(const QString &language) : m_language(language), m_en(english(language))
    {
        m_self = m_en ? QStringLiteral("Me") : selfWord;
    }

    // Three cases: with an owner the document belongs to that person; without one it is the user's
    // own; with unowned set it names a person who is not in the list.
    void document(const FillSource::Doc &doc, const FillSource::Person *owner, bool unowned, QList<FillItem> &out) const
    {
        const auto &types = DocTypes::byKey();
        const auto type = types.constFind(doc.type);
        const bool known = type != types.constEnd();
        // A type key that is not in the table serves as its own label.
        const QString chineseType = known ? type->label : doc.type;
        const QString localizedType = m_en ? (known ? type->en : doc.type) : chineseType;

        QString docName = doc.name;
        // In English the type's name replaces the stored document name, except for type "other",
        // where a stored name says more than the type does.
        if (m_en)
            docName = doc.type == QLatin1String("other") && !doc.name.isEmpty() ? doc.name : localizedType;
        if (owner)
            docName = ownedDocumentTitle(docName, owner->name, owner->relation, m_language);
        // Cut after the owner was worked in, so the limit holds for the whole title.
        docName = preview(docName);

        QString ownerText;
        if (unowned)
            ownerText = loc(QStringLiteral("没有归属的证件"), m_language);
        else if (!owner)
            ownerText = m_self;
        else
            ownerText = preview(joinedNames(owner->name, relationWord(owner->relation)));

        QStringList common;
        // The Chinese type is a search word in either language, so a Chinese query also finds rows
        // of an English list; English words are added on top.
        if (unowned) {
            common << chineseType << ownerText;
            if (m_en)
                common << localizedType;
        } else {
            // Empty texts, such as a missing relation, are left out of the search words.
            common = nonEmpty({chineseType, ownerText, owner ? owner->name : selfWord,
                               owner ? owner->relation : QStringLiteral("本人")});
            if (m_en) {
                common << localizedType << m_self;
                if (owner)
                    common << localizedRelation(owner->relation, m_language);
            }
        }

        if (present(doc.number)) {
            // Only types that read well before 号码 are joined with it: 居民身份证 gives 居民身份证号码, while
            // 户口本 gives just 号码.
            const bool numbered = chineseType.endsWith(u'证') || chineseType.endsWith(u'卡')
                                  || chineseType == QStringLiteral("护照") || chineseType == QStringLiteral("签证");
            const QString chineseLabel = numbered ? chineseType + QStringLiteral("号码") : QStringLiteral("号码");
            QString label = chineseLabel;
            if (m_en)
                label = numbered ? fillPlaceholders(loc(QStringLiteral("%@号码"), m_language), {localizedType})
                                 : loc(QStringLiteral("号码"), m_language);
            QStringList aliases = common;
            // The general words let a search for 号码 or 证件号 find the row whatever its type is.
            aliases << chineseLabel << QStringLiteral("号码") << QStringLiteral("证件号");
            if (m_en)
                aliases << label << QStringLiteral("number");
            // The number is not added to the search words. The row carries only what numberTail()
            // makes of it, and text() fetches the full number through the id.
            out.append({QStringLiteral("doc:%1:number").arg(doc.id), docName, label, ownerText,
                        numberTail(doc.number, m_language), FillItem::Field::number, SearchKeys(docName, aliases)});
        }
        if (present(doc.holder)) {
            const QString label = m_en ? fillPlaceholders(loc(QStringLiteral("%@上的姓名"), m_language), {localizedType})
                                       : chineseType + QStringLiteral("上的姓名");
            // The holder's name is shown unmasked but shortened, and the same short form is a
            // search word.
            const QString holder = preview(doc.holder);
            QStringList aliases = common;
            aliases << QStringLiteral("姓名") << holder;
            if (m_en)
                aliases << QStringLiteral("name");
            out.append({QStringLiteral("doc:%1:holder").arg(doc.id), docName, label, ownerText, holder,
                        FillItem::Field::holder, SearchKeys(docName, aliases)});
        }
    }

    void profile(const QHash<QString, QString> &profile, QList<FillItem> &out) const
    {
        for (const ProfileRow &row : profileRows()) {
            const auto value = profileValue(row, profile);
            if (!value)
                continue;
            const QString label = loc(row.label, m_language);
            // The row's Chinese label stays a search word in an English list as well.
            QStringList aliases{row.label, QStringLiteral("本人"), QStringLiteral("姓名")};
            if (row.kind == FillItem::Field::name)
                aliases << preview(*value);
            if (m_en)
                aliases << m_self << label << QStringLiteral("name");
            // The id uses the raw name of the kind, which text() compares with the same table row.
            out.append({QStringLiteral("profile:") + FillItem::raw(row.kind), m_self, label, m_self,
                        masked(row.kind, *value), row.kind, SearchKeys(QStringLiteral("我的") + row.label, aliases)});
        }
    }

    void person(const FillSource::Person &person, QList<FillItem> &out) const
    {
        const QString title = preview(personDisplayName(person.name, person.relation));
        const QString ownerText = preview(joinedNames(person.name, relationWord(person.relation)));
        // Nickname, relation, display title and real name are all search words, so the person is
        // found by whichever one the user types.
        QStringList common = nonEmpty({preview(person.name), preview(person.relation), title, preview(person.realName)});
        if (m_en)
            common << localizedRelation(person.relation, m_language);
        // Ends with a colon, and add() appends the part: person 3 and "phone" give
        // "person:3:phone". The parts used below must equal the words of FillItem::raw(), because
        // text() parses them with fieldFromRaw().
        const QString id = QStringLiteral("person:%1:").arg(person.id);
        // Captures by reference, so it is only good within this call. Each call adds one row with
        // the shared search words plus its own.
        auto add = [&](const QString &part, const QString &chineseLabel, const QString &shown, FillItem::Field field,
                       QStringList extra, const QStringList &english) {
            QStringList aliases = common;
            aliases << extra;
            if (m_en)
                aliases << english;
            out.append({id + part, title, loc(chineseLabel, m_language), ownerText, shown, field,
                        SearchKeys(title, aliases)});
        };
        // The real name wins over the nickname, and the label says which of the two will be
        // filled. text() makes the same choice; the two must agree.
        const bool legal = present(person.realName);
        if (legal || !person.name.isEmpty()) {
            add(QStringLiteral("name"), legal ? QStringLiteral("真实姓名") : QStringLiteral("姓名（昵称）"),
                preview(legal ? trimSpacesTabs(person.realName) : person.name), FillItem::Field::name,
                {QStringLiteral("姓名"), QStringLiteral("真实姓名")}, {QStringLiteral("name")});
        }
        if (present(person.phone)) {
            add(QStringLiteral("phone"), QStringLiteral("手机号"), numberTail(person.phone, m_language),
                FillItem::Field::phone, {QStringLiteral("手机号"), QStringLiteral("电话")},
                {QStringLiteral("phone"), QStringLiteral("mobile")});
        }
        if (present(person.address)) {
            add(QStringLiteral("address"), QStringLiteral("地址"), maskedAddress(person.address),
                FillItem::Field::address, {QStringLiteral("地址"), QStringLiteral("住址")},
                {QStringLiteral("address")});
        }
    }

private:
    QString relationWord(const QString &relation) const
    {
        return m_en ? localizedRelation(relation, m_language) : relation;
    }

    QString masked(FillItem::Field kind, const QString &value) const
    {
        // There is no default branch, so a compiler can warn when a new kind is not handled.
        // Number and phone leave the switch and are shown by their tail.
        switch (kind) {
        case FillItem::Field::name:
        case FillItem::Field::holder:
            return preview(value);
        case FillItem::Field::address:
            return maskedAddress(value);
        case FillItem::Field::email:
            return maskedEmail(value, m_language);
        case FillItem::Field::number:
        case FillItem::Field::phone:
            break;
        }
        return numberTail(value, m_language);
    }

    QString m_language;
    bool m_en;
    QString m_self;
};

// A decimal record number: an optional sign and digits only, within 64 bits.
std::optional<qint64> recordNumber(const QString &text)
{
    // The form is tested first because toLongLong() would also accept surrounding white space.
    if (!isSignedDigits(text))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits beyond 64 bits fail here: 9223372036854775808 is one too many and gives no number.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Tests for emptiness only; trimming is left to the caller.
std::optional<QString> nonBlank(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

// The order of the rows is the order of an empty search: the user's own documents, the profile,
// then each person's documents followed by that person's details, and last the documents whose
// person is missing. Equal scores in matchingIndexes() keep this order too.
QList<FillItem> FillSource::items(const QList<Doc> &docs, const QList<Person> &people,
                                  const QHash<QString, QString> &profile, const QString &language)
{
    QList<FillItem> out;
    const Builder builder(language);
    QHash<qint64, const Person *> byId;
    // Tells below which person ids exist.
    for (const Person &person : people)
        byId.insert(person.id, &person);

    for (const Doc &doc : docs) {
        if (!doc.personId)
            builder.document(doc, nullptr, false, out);
    }
    builder.profile(profile, out);
    // Grouped once: a nested walk is people × documents, seconds with thousands of each.
    QHash<qint64, QList<const Doc *>> docsOf;
    for (const Doc &doc : docs) {
        // Holds pointers into docs, which stay valid because the list is not changed during this
        // call.
        if (doc.personId)
            docsOf[*doc.personId].append(&doc);
    }
    out.reserve(docs.size() * 2 + people.size() * 4 + profile.size());
    for (const Person &person : people) {
        // value() gives an empty list for a person without documents, so nothing is added then.
        for (const Doc *doc : docsOf.value(person.id))
            builder.document(*doc, &person, false, out);
        builder.person(person, out);
    }
    for (const Doc &doc : docs) {
        // A person id that matches nobody must not lose the document, so it is listed as unowned.
        if (doc.personId && !byId.contains(*doc.personId))
            builder.document(doc, nullptr, true, out);
    }
    return out;
}

// These words are part of the ids and are read back by fieldFromRaw(), so each kind needs its own
// distinct word.
QString FillItem::raw(Field field)
{
    switch (field) {
    case Field::number:
        return QStringLiteral("number");
    case Field::holder:
        return QStringLiteral("holder");
    case Field::name:
        return QStringLiteral("name");
    case Field::phone:
        return QStringLiteral("phone");
    case Field::address:
        return QStringLiteral("address");
    case Field::email:
        return QStringLiteral("email");
    }
    // Reached only by a value outside the enumeration; the empty result names no kind.
    return {};
}

std::optional<FillItem::Field> FillItem::fieldFromRaw(const QString &raw)
{
    // The reverse of raw(), found by trying each kind. A new kind must be added to this list too,
    // or its ids cannot be read. The comparison is case-sensitive.
    for (Field field : {Field::number, Field::holder, Field::name, Field::phone, Field::address, Field::email}) {
        if (FillItem::raw(field) == raw)
            return field;
    }
    return std::nullopt;
}

QString FillItem::label() const
{
    return label(currentLanguage());
}

// Joins title and field label into one phrase. In Chinese this is plain title, 的 and label; in
// English the translated pattern sets the order of the words.
QString FillItem::label(const QString &language) const
{
    if (!english(language))
        return title + QStringLiteral("的") + fieldLabel;
    QString shown = fieldLabel;
    // Lowers the first letter for use inside a phrase, but only when the second is lower case:
    // "Passport number" becomes "passport number", while "ID card number" keeps its capitals.
    if (shown.size() >= 2 && shown.at(1).isLower())
        shown[0] = shown.at(0).toLower();
    // "Me" is the title Builder gives the profile rows in English, and it needs a phrase of its
    // own instead of the name pattern.
    if (title == QLatin1String("Me"))
        return fillPlaceholders(loc(QStringLiteral("我的%@"), language), {shown});
    return fillPlaceholders(loc(QStringLiteral("%@的%@"), language), {title, shown});
}

// The id may come from a model rather than from a row, so every part is checked: the prefix, the
// count of parts, the record number and the field. Whatever does not fit gives no value, and so
// does a record that exists but has nothing in that field.
std::optional<QString> FillItem::text(const QString &id, const QList<FillSource::Doc> &docs,
                                      const QList<FillSource::Person> &people,
                                      const QHash<QString, QString> &profile)
{
    const QStringList parts = id.split(u':', Qt::SkipEmptyParts);
    if (parts.size() == 3 && parts[0] == QLatin1String("doc")) {
        const auto number = recordNumber(parts[1]);
        if (!number)
            return std::nullopt;
        // Looked up in the lists passed in now, so the current value is filled, and a record
        // deleted since the row was made gives nothing.
        const auto doc = std::find_if(docs.cbegin(), docs.cend(), [&](const auto &d) { return d.id == *number; });
        if (doc == docs.cend())
            return std::nullopt;
        // Only the two named parts: a mistyped part from the model must fill nothing, not the holder.
        const auto field = fieldFromRaw(parts[2]);
        if (field == Field::number)
            return nonBlank(trimSpacesTabs(doc->number));
        if (field == Field::holder)
            return nonBlank(trimSpacesTabs(doc->holder));
        return std::nullopt;
    }
    if (parts.size() == 3 && parts[0] == QLatin1String("person")) {
        const auto number = recordNumber(parts[1]);
        if (!number)
            return std::nullopt;
        const auto person = std::find_if(people.cbegin(), people.cend(), [&](const auto &p) { return p.id == *number; });
        if (person == people.cend())
            return std::nullopt;
        const auto field = fieldFromRaw(parts[2]);
        // The same preference as in Builder::person(): the real name if there is one, else the
        // stored name.
        if (field == Field::name)
            return nonBlank(present(person->realName) ? trimSpacesTabs(person->realName) : person->name);
        if (field == Field::phone)
            return nonBlank(trimSpacesTabs(person->phone));
        if (field == Field::address)
            return nonBlank(trimSpacesTabs(person->address));
        // A valid kind that a person row does not have, such as email, gives nothing.
        return std::nullopt;
    }
    if (parts.size() == 2 && parts[0] == QLatin1String("profile")) {
        for (const ProfileRow &row : profileRows()) {
            // Returns even when the row has no present value; an unknown kind runs through the
            // table and ends at the last return.
            if (raw(row.kind) == parts[1])
                return profileValue(row, profile);
        }
    }
    return std::nullopt;
}

// Every word of the query must match an item, in any order. The result holds positions in items
// rather than copies, sorted by score.
QList<qsizetype> FillItem::matchingIndexes(const QList<FillItem> &items, const QString &query)
{
    const QString trimmed = query.trimmed();
    QList<qsizetype> out;
    // A blank query keeps everything: three items give 0, 1, 2.
    if (trimmed.isEmpty()) {
        out.resize(items.size());
        std::iota(out.begin(), out.end(), qsizetype(0));
        return out;
    }
    // One inner list per query word, holding its alternatives. They are prepared once here instead
    // of again for each item.
    QList<QList<LauncherSearch::PreparedQuery>> tokens;
    for (const QString &token : trimmed.split(u' ', Qt::SkipEmptyParts)) {
        QStringList variants;
        // An English relation word is searched as typed and also as its Chinese words, so "mom"
        // finds a person stored as 妈妈. Other known relation words are brought to their canonical
        // form, and the rest are searched unchanged.
        const auto synonyms = relationSynonyms().constFind(token.toLower());
        if (synonyms != relationSynonyms().constEnd())
            variants << token << *synonyms;
        else
            variants << (isKnownRelationWord(token) ? canonicalRelation(token) : token);
        // The categories are added as further alternatives; they widen the search and never narrow
        // it.
        variants << relationCategoriesOf(token);
        QList<LauncherSearch::PreparedQuery> prepared;
        for (const QString &variant : std::as_const(variants))
            prepared << LauncherSearch::prepare(variant);
        tokens << prepared;
    }
    struct Scored
    {
        int score;
        qsizetype index;
    };
    QList<Scored> kept;
    for (qsizetype index = 0; index < items.size(); ++index) {
        int score = 0;
        bool all = true;
        for (const auto &variants : std::as_const(tokens)) {
            // Only the best alternative of a word counts, so a word with many synonyms does not
            // score higher for that. Zero stands for no match.
            int best = 0;
            for (const auto &variant : variants) {
                if (const auto level = LauncherSearch::match(variant, items[index].keys))
                    best = std::max(best, LauncherSearch::raw(*level));
            }
            // One word without a match rules the item out, and the remaining words need not be
            // tried.
            if (best == 0) {
                all = false;
                break;
            }
            // The words add up: best levels of 3 and 2 give 5 and rank before 2 and 2.
            score += best;
        }
        if (all)
            kept.append({score, index});
    }
    // The sort must be stable, so that items with equal scores keep the order of the list.
    std::stable_sort(kept.begin(), kept.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    out.reserve(kept.size());
    for (const Scored &entry : std::as_const(kept))
        out << entry.index;
    return out;
}
