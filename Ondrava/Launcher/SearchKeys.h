#pragma once

#include <QString>
#include <QStringList>

// The matching keys of one item, built once from its name and aliases; every text lower case.
struct SearchKeys
{
    QStringList names;    // the name, then each alias
    QStringList pinyin;   // full pinyin of every reading of every name
    QStringList initials; // abbreviations of two characters or more
    QStringList words;    // every word and syllable
    QString sortKey;      // full pinyin of the name's default reading

    // Which UTF-16 units the lists hold, a bit per unit modulo 64, made with the lists: a query
    // with a unit none of them has is turned away without reading a text. Only a set bit can
    // be wrong (two units share it), so a check on them only skips what could not match.
    quint64 nameFirsts = 0;    // the first unit of each name
    quint64 nameUnits = 0;     // every unit of the names
    quint64 keyFirsts = 0;     // the first unit of each pinyin, abbreviation and word
    quint64 spellingUnits = 0; // every unit of the pinyin and the abbreviations

    static quint64 unitBit(QChar unit) { return quint64(1) << (unit.unicode() % 64); }
    static quint64 unitBits(const QString &text);

    SearchKeys() = default;
    SearchKeys(const QString &name, const QStringList &aliases);

    bool operator==(const SearchKeys &other) const = default;
};

size_t qHash(const SearchKeys &keys, size_t seed = 0);
