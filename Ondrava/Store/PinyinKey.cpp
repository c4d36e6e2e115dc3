/*
 * Lets Latin letters find Chinese names by turning each name into pinyin and comparing prefixes.
 * Text goes through ICU, loses its tone marks and is split into syllables, which pinyinKey joins
 * into a full spelling and a string of initials. pinyinQueryMatches checks a query against those
 * keys, taken from a per-thread cache. Neither the transliterator nor the cache is shared between
 * threads, so no locks are needed.
 */
#include "PinyinKey.h"

#include "TextCut.h"

#include <QHash>

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

// ICU transliterators are not safe to share between threads; one per thread is cheap.
icu::Transliterator *hanLatin()
{
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        // A failed creation leaves a null pointer for the rest of the thread, since the
        // initialiser runs once; pinyinSyllables then returns an empty list.
        if (U_FAILURE(status))
            t.reset();
        return t;
    }();
    return instance.get();
}

} // namespace

QStringList pinyinSyllables(const QString &text)
{
    icu::Transliterator *transliterator = hanLatin();
    if (!transliterator)
        return {};
    icu::UnicodeString buffer(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    transliterator->transliterate(buffer);
    // Decomposition splits each accented letter into its base and combining marks, which the loop
    // below relies on.
    const QString latin = QString(reinterpret_cast<const QChar *>(buffer.getBuffer()), buffer.length())
                              .normalized(QString::NormalizationForm_D);

    const QList<uint> scalars = latin.toUcs4();
    QString stripped;
    stripped.reserve(latin.size());
    for (qsizetype i = 0; i < scalars.size(); ++i) {
        const uint c = scalars.at(i);
        if (QChar::isMark(char32_t(c)))
            continue;
        // The diaeresis directly follows its u and the tone mark comes after it, so 女 (nǚ) becomes
        // n, u, U+0308, U+030C and ends as "nv". The marks themselves are skipped on later rounds.
        if ((c == 'u' || c == 'U') && i + 1 < scalars.size() && scalars.at(i + 1) == 0x0308) {
            stripped += u'v';
            continue;
        }
        stripped += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    }
    stripped = stripped.toLower();

    QStringList pieces;
    QString piece;
    for (const uint c : stripped.toUcs4()) {
        if (QChar::isSpace(char32_t(c))) {
            if (!piece.isEmpty())
                pieces << piece;
            piece.clear();
        } else {
            piece += QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
        }
    }
    // The last syllable has no space after it and must be added here.
    if (!piece.isEmpty())
        pieces << piece;
    return pieces;
}

PinyinKey pinyinKey(const QString &text)
{
    PinyinKey key;
    for (const QString &syllable : pinyinSyllables(text)) {
        key.full += syllable;
        // A syllable may start with a surrogate pair (an untransliterated character).
        key.initials += syllable.at(0).isHighSurrogate() && syllable.size() > 1 ? syllable.left(2) : syllable.left(1);
    }
    return key;
}

namespace {

// Transliteration is the costly step of a lookup; names repeat from one lookup to the next.
PinyinKey cachedPinyinKey(const QString &text)
{
    thread_local QHash<QString, PinyinKey> cache;
    if (const auto found = cache.constFind(text); found != cache.constEnd())
        return *found;
    // Clearing everything at 20000 entries bounds the memory; the cost is only that names are
    // transliterated again.
    if (cache.size() >= 20000)
        cache.clear();
    return *cache.insert(text, pinyinKey(text));
}

} // namespace

bool pinyinQueryMatches(const QString &query, const QString &name, const QString &realName,
                        const QString &relation)
{
    const QString q = trimSpacesTabs(query).toLower();
    // A single letter would match too many names.
    if (q.size() < 2)
        return false;
    // One character outside a to z rejects the query, so "zhang san" with its inner space finds
    // nothing, while "ZS" passes once lowered.
    for (const QChar c : q) {
        if (c < u'a' || c > u'z')
            return false;
    }
    QStringList candidates;
    for (const QString &text : {name, realName}) {
        const QString trimmed = trimSpacesTabs(text);
        if (!trimmed.isEmpty())
            candidates << trimmed;
    }
    candidates << relation;
    for (const QString &candidate : std::as_const(candidates)) {
        if (candidate.isEmpty())
            continue;
        const PinyinKey key = cachedPinyinKey(candidate);
        // For 张三, "zha" matches the start of the spelling, "zs" the initials, and "san" the
        // middle. A match in the middle needs three letters, so "an" fails.
        if (key.full.startsWith(q) || key.initials.startsWith(q) || (q.size() >= 3 && key.full.contains(q)))
            return true;
    }
    return false;
}
