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

    SearchKeys() = default;
    SearchKeys(const QString &name, const QStringList &aliases);

    bool operator==(const SearchKeys &other) const = default;
};

size_t qHash(const SearchKeys &keys, size_t seed = 0);
