#include "SearchKeys.h"

#include "Pinyin.h"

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

SearchKeys::SearchKeys(const QString &name, const QStringList &aliases)
{
    QStringList all{name};
    all << aliases;
    bool first = true;
    for (const QString &each : std::as_const(all)) {
        names << folded(each);
        for (const QList<Pinyin::Token> &variant : Pinyin::variants(Pinyin::tokens(each))) {
            QString full;
            QString firstLetters;
            QString latinWhole;
            for (const Pinyin::Token &token : variant) {
                full += token.text;
                firstLetters += token.text.left(1);
                latinWhole += token.latin ? token.text : token.text.left(1);
                appendUnique(words, token.text);
            }
            if (first)
                sortKey = full;
            first = false;
            appendUnique(pinyin, full);
            for (const QString &abbreviation : {firstLetters, latinWhole}) {
                if (abbreviation.size() >= 2)
                    appendUnique(initials, abbreviation);
            }
        }
    }
}

size_t qHash(const SearchKeys &keys, size_t seed)
{
    return qHashMulti(seed, keys.names, keys.pinyin, keys.initials, keys.words, keys.sortKey);
}
