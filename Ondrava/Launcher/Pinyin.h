#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Names split into Latin words and Han syllables, for matching typed pinyin and initials.
namespace Pinyin {

struct Token
{
    QString text;                // a lower-case ASCII word, or the toneless syllable of one Han character
    bool latin = false;
    std::optional<char32_t> han; // the character a syllable spells

    bool operator==(const Token &other) const = default;
};

bool isHan(char32_t c);
bool containsHan(const QString &text);
// Toneless lower-case pinyin of one character (ü as v), none when it has no reading.
std::optional<QString> syllable(char32_t han);
// Words of a run of ASCII letters and digits, case kept: "WeChat" → We, Chat.
QStringList splitWords(const QString &run);
QList<Token> tokens(const QString &text);
// The readings of a name's polyphonic characters: one to eight token lists, the argument first.
QList<QList<Token>> variants(const QList<Token> &tokens);
// The other common readings of a character, in the table's order; empty when it has one.
const QStringList &polyphones(char32_t han);

} // namespace Pinyin
