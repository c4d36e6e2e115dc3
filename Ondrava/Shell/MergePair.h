#pragma once

#include <QString>

#include <optional>

// A same-person question of the family: a person kept privately and a person of the family
// who may be the same one.
struct MergePair
{
    QString privateUid;
    QString familyUid;

    // The text after "family_merge:": exactly two non-empty parts split at "|".
    static std::optional<MergePair> parse(const QString &text);
    // The pair of an inbox item's dedupe key "family_merge:<private>|<family>".
    static std::optional<MergePair> fromDedupeKey(const QString &key);

    bool operator==(const MergePair &) const = default;
};
