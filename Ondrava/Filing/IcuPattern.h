#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// An ICU regular expression compiled once and shared between threads. Every match runs under
// a time limit, so that a hostile text cannot hold a reader for long; a match that runs out of
// time counts as no match.
class IcuPattern
{
public:
    // `unicodeWords`: word boundaries by Unicode's rules, so a digit next to a Han character
    // is a boundary.
    explicit IcuPattern(const QString &pattern, bool unicodeWords = false);
    ~IcuPattern();
    IcuPattern(const IcuPattern &) = delete;
    IcuPattern &operator=(const IcuPattern &) = delete;

    // The groups of the first match in `text` (group 0 is the whole match), or none.
    std::optional<QStringList> firstMatch(const QString &text) const;
    // The groups of every match, in order.
    QList<QStringList> allMatches(const QString &text) const;

private:
    QList<QStringList> collect(const QString &text, int most) const;

    struct Compiled;
    std::unique_ptr<Compiled> m_pattern;
};
