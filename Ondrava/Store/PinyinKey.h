#pragma once

#include <QString>
#include <QStringList>

// The pinyin of a text for matching names typed in Latin letters against Chinese names.
struct PinyinKey
{
    QString full;     // syllables joined: 张三 → zhangsan
    QString initials; // first letter of each syllable: 张三 → zs
};

// Lower-case syllables without tone marks (ü written as v); other words pass through,
// split at white space. Empty when the transliteration fails.
QStringList pinyinSyllables(const QString &text);
PinyinKey pinyinKey(const QString &text);

// Whether a Latin-letter query finds a person by the pinyin of its name, real name or
// relation word (the last strategy of the person lookup).
bool pinyinQueryMatches(const QString &query, const QString &name, const QString &realName,
                        const QString &relation);
