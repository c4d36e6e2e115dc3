#pragma once

#include "FieldInfo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// A condition over the fields of one model type, run by SQLite as a WHERE clause.
// Values are always bound parameters, never spliced into the SQL text.
class Predicate
{
public:
    static Predicate always();
    // The records of `typeName` one of whose searched fields holds `text`, ignoring case (Unicode's
    // simple folding), found through the model's text index: `text` has three characters or more.
    // With `atMost`, only the first that many the index comes to (in no useful order), enough to
    // tell a rare word from a common one.
    static Predicate holdsText(const QString &typeName, const QString &text, std::optional<int> atMost = {});

    QString sql() const { return m_sql; }
    QVariantList bindings() const { return m_bindings; }

    friend Predicate operator&&(const Predicate &a, const Predicate &b);
    friend Predicate operator||(const Predicate &a, const Predicate &b);
    friend Predicate operator!(const Predicate &a);

private:
    friend class QueryField;
    Predicate(QString sql, QVariantList bindings) : m_sql(std::move(sql)), m_bindings(std::move(bindings)) {}
    QString m_sql;
    QVariantList m_bindings;
};

struct SortDescriptor
{
    QString column;
    bool ascending = true;
};

// One stored field as it appears in predicates and sort descriptors: Person::q(Person::f_name) == "x".
class QueryField
{
public:
    explicit QueryField(const FieldInfo &field) : m_field(field) {}

    Predicate operator==(const QVariant &value) const;
    Predicate operator!=(const QVariant &value) const;
    Predicate operator<(const QVariant &value) const;
    Predicate operator<=(const QVariant &value) const;
    Predicate operator>(const QVariant &value) const;
    Predicate operator>=(const QVariant &value) const;

    Predicate isNull() const;
    Predicate isNotNull() const;
    // Substring match, ignoring ASCII case.
    Predicate contains(const QString &text) const;
    Predicate startsWith(const QString &text) const;
    Predicate in(const QVariantList &values) const;

    SortDescriptor ascending() const { return {quotedName(), true}; }
    SortDescriptor descending() const { return {quotedName(), false}; }

    QString quotedName() const;
    // The value as it is bound for this field's column.
    QVariant storedValue(const QVariant &value) const;

private:
    Predicate compare(const char *op, const QVariant &value) const;
    FieldInfo m_field;
};

struct FetchDescriptor
{
    std::optional<Predicate> predicate;
    QList<SortDescriptor> sortBy;
    std::optional<int> limit;
    int offset = 0;
};
