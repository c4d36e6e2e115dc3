#pragma once

#include "Day.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class Person;

// The fields read from the text of a document.
struct DocFields
{
    std::optional<QString> type;
    QString number;
    QString holder;
    std::optional<Day> issued;
    std::optional<Day> expiry;
    bool longTerm = false;
    QString note;

    friend bool operator==(const DocFields &, const DocFields &) = default;
};

// Offline reading of identity papers, passports, permits, licences, certificates and policies
// from recognised text, with fixed keyword lists and patterns. Pure functions; safe on any thread.
namespace DocumentExtractor {

struct Validity
{
    std::optional<Day> issued;
    std::optional<Day> expiry;
    bool longTerm = false;
};

DocFields extract(const QString &text);
QString normalize(const QString &text);
std::optional<QString> detectType(const QString &text);
std::optional<Day> parseDates(const QString &text);
QString number(const std::optional<QString> &type, const QString &text);
QString holder(const std::optional<QString> &type, const QString &text);
Validity dates(const QString &text);
QString issuerNote(const QString &text, const std::optional<QString> &type);
std::optional<QString> citizenIDNumber(const QString &text);
bool isValidCitizenID(const QString &candidate);
std::optional<Day> dateAfter(const QString &label, const QString &text);
std::optional<QString> capture(const QString &pattern, const QString &text, int group);
bool containsAny(const QStringList &keywords, const QString &text, const QString &upperText);
// The kinds whose documents carry no expiry date.
const QSet<QString> &noExpiryTypes();

} // namespace DocumentExtractor

// Whose document a holder's name makes it: the user's, one of the user's people, or nobody known.
namespace OwnerMatcher {

struct Candidate
{
    qint64 id = 0;
    QString name;
    QString relation;
    QString realName;

    static Candidate of(const Person &person);
};

struct Verdict
{
    enum class Kind { user, person, unknown };
    Kind kind = Kind::unknown;
    qint64 personId = 0;

    friend bool operator==(const Verdict &, const Verdict &) = default;
};

Verdict match(const QString &holder, const QList<Candidate> &candidates, const QStringList &ownNames);

} // namespace OwnerMatcher
