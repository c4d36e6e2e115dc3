/*
 * Turns a name and its aliases into the lists that typed text is matched against, and into bit
 * masks for turning items away early. Each text goes through readingsOf, which spells out its
 * variants and caches them; the constructor then merges the results, the name first, dropping
 * repeats from the spelling lists. The masks are computed last, from the finished lists, so
 * changing a list afterwards leaves them stale.
 */
#include "SearchKeys.h"

#include "Pinyin.h"

#include <QHash>
#include <QHashFunctions>

namespace {

// Equal texts in either composed or decomposed form compare equal once composed.
QString folded(const QString &text)
{
    return text.toLower().normalized(QString::NormalizationForm_C);
}

void appendUnique(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text))
        list << text;
}

} // namespace

namespace {

// What one text contributes to the keys: the same aliases ("姓名", a relation, a person's name)
// recur across thousands of items, and their readings cost far more than the merge.
struct TextReadings
{
    QString folded;
    struct Reading
    {
        QString full;
        QString firstLetters;
        QString latinWhole;
        QStringList words;
    };
    QList<Reading> readings;
};

const TextReadings &readingsOf(const QString &text)
{
    // One cache per thread needs no lock. The returned reference points into it and holds only
    // until the next call, which may insert or clear; the constructor finishes with one text
    // before asking for another.
    thread_local QHash<QString, TextReadings> cache;
    if (const auto found = cache.constFind(text); found != cache.constEnd())
        return *found;
    if (cache.size() >= 20000)
        cache.clear();
    TextReadings made;
    made.folded = folded(text);
    for (const QList<Pinyin::Token> &variant : Pinyin::variants(Pinyin::tokens(text))) {
        TextReadings::Reading reading;
        for (const Pinyin::Token &token : variant) {
            reading.full += token.text;
            reading.firstLetters += token.text.left(1);
            // Tokens we, chat, zhi, fu give firstLetters "wczf" and latinWhole "wechatzf".
            reading.latinWhole += token.latin ? token.text : token.text.left(1);
            reading.words << token.text;
        }
        made.readings << reading;
    }
    return *cache.insert(text, std::move(made));
}

} // namespace

SearchKeys::SearchKeys(const QString &name, const QStringList &aliases)
{
    bool first = true;
    const auto add = [&](const QString &each) {
        const TextReadings &text = readingsOf(each);
        names << text.folded;
        for (const TextReadings::Reading &reading : text.readings) {
            for (const QString &word : reading.words)
                appendUnique(words, word);
            // The default reading comes first, so only the very first pass sets the sort key;
            // other readings and aliases never replace it.
            if (first)
                sortKey = reading.full;
            first = false;
            appendUnique(pinyin, reading.full);
            for (const QString &abbreviation : {reading.firstLetters, reading.latinWhole}) {
                if (abbreviation.size() >= 2)
                    appendUnique(initials, abbreviation);
            }
        }
    };
    add(name);
    for (const QString &alias : aliases)
        add(alias);
    for (const QString &each : std::as_const(names)) {
        if (!each.isEmpty())
            nameFirsts |= unitBit(each.front());
        nameUnits |= unitBits(each);
    }
    for (const QStringList *list : {&pinyin, &initials, &words}) {
        for (const QString &each : *list) {
            if (!each.isEmpty())
                keyFirsts |= unitBit(each.front());
        }
    }
    // words is left out because each word is a piece of some full pinyin, whose units are counted
    // already.
    for (const QStringList *list : {&pinyin, &initials}) {
        for (const QString &each : *list)
            spellingUnits |= unitBits(each);
    }
}

quint64 SearchKeys::unitBits(const QString &text)
{
    quint64 bits = 0;
    for (const QChar unit : text)
        bits |= unitBit(unit);
    return bits;
}

size_t qHash(const SearchKeys &keys, size_t seed)
{
    // The masks follow from the lists, so equal keys still hash alike without them.
    return qHashMulti(seed, keys.names, keys.pinyin, keys.initials, keys.words, keys.sortKey);
}
