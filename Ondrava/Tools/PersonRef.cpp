/*
 * Turns the words used for people, such as "my wife", "闺女" or a name, into stored persons,
 * relation words and categories. Input is first stripped of its possessives, then folded to one
 * canonical word per synonym row, and relations are compared in that folded form, widened by group
 * and spouse words. Lookup of a person builds on this and runs from strict to loose matching. The
 * word tables are constant and hold Latin words in lower case, so keys must be lowered before they
 * are looked up.
 */
#include "PersonRef.h"

#include "AppLanguage.h"
#include "Document.h"
#include "Person.h"
#include "PinyinKey.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace {

const QStringList kSelfWords{"我", "我自己", "自己", "本人", "me", "myself"};
// Kept out of the synonym rows because these words fit a wife as well as a husband;
// relationMatches pairs them with both.
const QStringList kSpouseWords{"爱人", "配偶", "另一半", "对象", "spouse", "partner"};

// The first word of a row is its canonical form. The groups and the category tables are written
// with these first words, so reordering a row breaks their matches.
const QList<QStringList> &relationSynonyms()
{
    static const QList<QStringList> rows{
        {"女儿", "闺女", "姑娘", "小女", "daughter"},
        {"儿子", "小儿子", "大儿子", "son"},
        {"妻子", "老婆", "太太", "媳妇", "夫人", "内人", "wife"},
        {"丈夫", "老公", "先生", "husband"},
        {"爸爸", "父亲", "爸", "老爸", "爹", "dad", "father"},
        {"妈妈", "母亲", "妈", "老妈", "娘", "mom", "mum", "mother"},
        {"哥哥", "哥"},
        {"姐姐", "姐"},
        {"弟弟", "弟"},
        {"妹妹", "妹"},
        {"爷爷", "祖父"},
        {"奶奶", "祖母"},
        {"外公", "姥爷", "外祖父"},
        {"外婆", "姥姥", "外祖母"},
        {"岳父", "丈人"},
        {"岳母", "丈母娘"},
        {"公公"},
        {"婆婆"},
        {"孩子", "小孩", "宝宝", "娃", "child", "kid", "baby"},
        {"朋友", "friend"},
        {"同学", "classmate"},
        {"同事", "colleague", "coworker"},
        {"老板", "boss"},
        {"客户", "client"},
        {"boyfriend"},
        {"girlfriend"},
    };
    return rows;
}

// Words that cover several relations. The members must be canonical first words, since
// relationMatches compares them with folded input.
const QHash<QString, QSet<QString>> &relationGroups()
{
    static const QHash<QString, QSet<QString>> groups{
        {"brother", {"哥哥", "弟弟"}},
        {"sister", {"姐姐", "妹妹"}},
        {"grandpa", {"爷爷", "外公"}},
        {"grandfather", {"爷爷", "外公"}},
        {"grandma", {"奶奶", "外婆"}},
        {"grandmother", {"奶奶", "外婆"}},
        {"子女", {"女儿", "儿子", "孩子"}},
        {"父母", {"爸爸", "妈妈"}},
        {"岳父母", {"岳父", "岳母"}},
        {"兄弟姐妹", {"哥哥", "姐姐", "弟弟", "妹妹"}},
        {"亲友", {"朋友"}},
        {"祖父母", {"爷爷", "奶奶", "外公", "外婆"}},
    };
    return groups;
}



QString lowerIfLatin(const QString &text)
{
    return !text.isEmpty() && !containsCJK(text) ? text.toLower() : text;
}

// Counts characters, not UTF-16 units: a rare ideograph stored as a surrogate pair is still one.
qsizetype codePointCount(const QString &text)
{
    return text.toUcs4().size();
}

QString capitalized(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

QString relationKey(const QString &word)
{
    return lowerIfLatin(normalizeRelationWord(word));
}

bool inSynonyms(const QString &key)
{
    for (const auto &row : relationSynonyms()) {
        if (row.contains(key))
            return true;
    }
    return false;
}

QStringList candidateNames(const Person &person)
{
    QStringList names;
    for (const QString &text : {trimKeepingLineBreaks(person.name()), trimKeepingLineBreaks(person.realName())}) {
        if (!text.isEmpty())
            names << text;
    }
    return names;
}

QString localizedKey(const QString &key, const QString &language)
{
    // Without a bundle the key itself becomes the text.
    const auto bundle = bundleForLanguage(language);
    return bundle ? bundle->text(key) : key;
}

} // namespace

PersonRef::PersonRef(const Person &person)
    : id(person.id())
    , name(person.name())
    , relation(person.relation())
    , realName(person.realName())
{
}

bool containsCJK(const QString &text)
{
    // One character in the range is enough, so mixed text counts as CJK and keeps its letter case.
    // The range also takes in kana and CJK punctuation.
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x2E80 && c <= 0x9FFF)
            return true;
    }
    return false;
}

// Strips the owner around a relation word: "My wife's" becomes "wife", "我家闺女的" becomes "闺女". The
// result can be empty, as for "我的" alone, so callers must allow for that.
QString normalizeRelationWord(const QString &word)
{
    QString text = word.trimmed();
    if (!text.isEmpty() && !containsCJK(text)) {
        // The whitespace after the owner is required, so a name that merely begins with "my" stays
        // whole.
        static const QRegularExpression owner(QStringLiteral("^(?i:my|our)\\s+"));
        static const QRegularExpression possessive(QStringLiteral("\\s*['’][sS]$"));
        text.remove(owner);
        text.remove(possessive);
        text = text.trimmed();
    }
    if (text.startsWith(QStringLiteral("我的")))
        text = text.mid(2);
    if (text.startsWith(QStringLiteral("我家")))
        text = text.mid(2);
    // "我妈" becomes "妈", but "我" and "我自己" must survive or they would no longer be found among the
    // self words.
    if (codePointCount(text) > 1 && text.startsWith(QStringLiteral("我")) && !kSelfWords.contains(text))
        text = text.mid(1);
    if (text.endsWith(QStringLiteral("的")))
        text.chop(1);
    return text.trimmed();
}

bool isSelfWord(const std::optional<QString> &word)
{
    if (!word)
        return false;
    if (kSelfWords.contains(lowerIfLatin(trimKeepingLineBreaks(*word))))
        return true;
    // The second look catches possessive forms: "我自己的" is reduced to "自己".
    return kSelfWords.contains(relationKey(*word));
}

bool isKnownRelationWord(const QString &word)
{
    const QString key = relationKey(word);
    return kSpouseWords.contains(key) || relationGroups().contains(key) || inSynonyms(key);
}

// "my Mom" and "老妈" both give "妈妈". Spouse, group and unknown words come back merely normalized,
// in their original letter case, so comparisons must lower the result.
QString canonicalRelation(const QString &word)
{
    const QString normalized = normalizeRelationWord(word);
    const QString key = lowerIfLatin(normalized);
    if (kSpouseWords.contains(key) || relationGroups().contains(key))
        return normalized;
    for (const auto &row : relationSynonyms()) {
        if (row.contains(key))
            return row.first();
    }
    return normalized;
}

bool relationMatches(const QString &a, const QString &b)
{
    // Without this check two people with no relation stored would compare as equal.
    if (trimKeepingLineBreaks(a).isEmpty() || trimKeepingLineBreaks(b).isEmpty())
        return false;
    const QString ca = lowerIfLatin(canonicalRelation(a));
    const QString cb = lowerIfLatin(canonicalRelation(b));
    if (ca == cb)
        return true;
    const auto &groups = relationGroups();
    // A word that is no group stands for a set of itself, so "姥爷" folds to "外公" and meets
    // "grandpa", which holds "爷爷" and "外公".
    if (groups.contains(ca) || groups.contains(cb)) {
        const QSet<QString> left = groups.value(ca, QSet<QString>{ca});
        const QSet<QString> right = groups.value(cb, QSet<QString>{cb});
        return left.intersects(right);
    }
    // "爱人" matches "妻子", "丈夫" and "partner", while "妻子" and "丈夫" do not match each other.
    const auto isSpousePair = [](const QString &word) { return word == QStringLiteral("妻子") || word == QStringLiteral("丈夫"); };
    const bool spouseA = kSpouseWords.contains(ca);
    const bool spouseB = kSpouseWords.contains(cb);
    return (spouseA && isSpousePair(cb)) || (spouseB && isSpousePair(ca)) || (spouseA && spouseB);
}

// Apart from "配偶", a spouse word, each entry is also a group key; relationCategoriesOf depends on
// that to match members, and returns its hits in this order.
const QStringList &relationCategories()
{
    static const QStringList categories{"配偶", "子女", "父母", "祖父母", "兄弟姐妹", "亲友"};
    return categories;
}

// Lists the broader categories a known word matches, without the word itself: "闺女" gives "子女",
// "父母" gives nothing. In-laws such as "岳父" also give nothing here, although relationCategory files
// them under "父母".
QStringList relationCategoriesOf(const QString &word)
{
    if (!isKnownRelationWord(word))
        return {};
    const QString normalized = normalizeRelationWord(word);
    QStringList out;
    for (const QString &category : relationCategories()) {
        if (category != normalized && relationMatches(category, word))
            out << category;
    }
    return out;
}

// Gives one category for any word that is not empty after normalizing; whatever fits no table,
// such as "同事", lands in "亲友".
QString relationCategory(const QString &word)
{
    const QString normalized = normalizeRelationWord(word);
    if (normalized.isEmpty())
        return {};
    if (relationCategories().contains(normalized))
        return normalized;
    const QString canonical = lowerIfLatin(canonicalRelation(normalized));
    // These count as spouses for the category only; relationMatches does not pair "boyfriend" with
    // "配偶".
    static const QStringList spouseLike{"妻子", "丈夫", "伴侣", "boyfriend", "girlfriend"};
    if (kSpouseWords.contains(canonical) || spouseLike.contains(canonical))
        return QStringLiteral("配偶");
    static const QList<QPair<QString, QSet<QString>>> members{
        {"子女", {"女儿", "儿子", "孩子"}},
        {"父母", {"爸爸", "妈妈", "岳父", "岳母", "岳父母", "公公", "婆婆"}},
        {"祖父母", {"爷爷", "奶奶", "外公", "外婆", "grandpa", "grandfather", "grandma", "grandmother"}},
        {"兄弟姐妹", {"哥哥", "姐姐", "弟弟", "妹妹", "兄弟", "姐妹", "brother", "sister"}},
    };
    for (const auto &[category, words] : members) {
        if (words.contains(canonical))
            return category;
    }
    return QStringLiteral("亲友");
}

// Latin words keep their own wording and Chinese ones are folded: "my mom" gives "Mom", "老妈" gives
// "妈妈". An unknown word, a name for instance, gives empty text.
QString relationToStore(const QString &word)
{
    if (!isKnownRelationWord(word))
        return {};
    const QString normalized = normalizeRelationWord(word);
    if (!normalized.isEmpty() && !containsCJK(normalized))
        return capitalized(normalized);
    return canonicalRelation(word);
}

// Unlike relationToStore, this keeps unknown words and does not fold synonyms: "我闺女" gives "闺女".
QString cleanPersonWord(const QString &word)
{
    const QString normalized = normalizeRelationWord(word);
    if (!normalized.isEmpty() && !containsCJK(normalized) && isKnownRelationWord(normalized))
        return capitalized(normalized);
    return normalized;
}

QString relationChoiceLabel(const QString &word, const QString &language)
{
    if (word.isEmpty())
        return localizedKey(QStringLiteral("不选"), language);
    // The two dotted keys exist in the English table only: Chinese shows the word itself.
    if (word == QStringLiteral("父母"))
        return language == u"en" ? localizedKey(QStringLiteral("relation.button.parent"), language) : word;
    if (word == QStringLiteral("祖父母"))
        return language == u"en" ? localizedKey(QStringLiteral("relation.button.grandparent"), language) : word;
    return localizedRelation(word, language);
}

bool pinyinMatches(const Person &person, const QString &query)
{
    return pinyinQueryMatches(query, person.name(), person.realName(), person.relation());
}

// Several people can come back, and the caller has to choose. Empty means either nobody found or a
// self word; isSelfWord tells the two apart.
QList<std::shared_ptr<Person>> PersonRef::resolve(const QString &word, const QList<std::shared_ptr<Person>> &people)
{
    const QString normalized = normalizeRelationWord(word);
    if (normalized.isEmpty() || kSelfWords.contains(lowerIfLatin(normalized)))
        return {};
    const bool longWord = codePointCount(normalized) >= 2;
    // Order matters: the first pass with a hit ends the search, so an exact name wins over a
    // relation, and a partial name or pinyin counts only when both fail.
    const std::function<bool(const Person &)> passes[] = {
        [&](const Person &p) { return candidateNames(p).contains(normalized); },
        [&](const Person &p) { return relationMatches(p.relation(), normalized); },
        [&](const Person &p) {
            for (const QString &name : candidateNames(p)) {
                // Finds a stored name inside a longer phrase. Names of one character are left out,
                // as they would turn up in unrelated words.
                if (codePointCount(name) >= 2 && normalized.contains(name))
                    return true;
            }
            return false;
        },
        [&](const Person &p) {
            // The reverse case, where "小明" finds "王小明"; a single character is too short to search
            // by.
            if (!longWord)
                return false;
            for (const QString &name : candidateNames(p)) {
                if (name.contains(normalized))
                    return true;
            }
            return false;
        },
        [&](const Person &p) { return pinyinMatches(p, normalized); },
    };
    for (const auto &pass : passes) {
        QList<std::shared_ptr<Person>> found;
        for (const auto &person : people) {
            // Null entries are skipped and a pointer listed twice is reported once. Pointers are
            // compared, so two records with the same name both stay.
            if (person && !found.contains(person) && pass(*person))
                found << person;
        }
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Declared with the record; defined here beside the person words they are made of.
QString Person::displayName(const QString &language) const
{
    return personLabel(name(), realName(), language);
}

QString Person::displayLabel() const
{
    // Read once, so the name and the relation are shown in the same language.
    const QString language = currentLanguage();
    return joinedNames(displayName(language), localizedRelation(relation(), language));
}
