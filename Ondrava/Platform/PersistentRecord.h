#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "FetchDescriptor.h"

#include <functional>
#include <memory>
#include <optional>

class ModelContext;
class PersistentRecord;

// One model type: its name (also the table name) and its ordered stored fields.
// The same field list serves the table, sync and backup.
struct ModelSchema
{
    QString typeName;
    QList<FieldInfo> fields;
    std::function<std::shared_ptr<PersistentRecord>()> make;
    // Indexes over several fields, each its field names in the index's order: for a read that
    // orders by more than one field and wants its first rows without sorting them all.
    QList<QStringList> indexes;

    int fieldIndex(const QString &name) const;
};

// Base of every record model: the values of its stored fields, in schema order.
// A record belongs to at most one context; writes through setField() are observed there.
class PersistentRecord : public std::enable_shared_from_this<PersistentRecord>
{
public:
    virtual ~PersistentRecord();
    virtual const ModelSchema &schema() const = 0;

    QVariant field(int index) const { return m_values.value(index); }
    // Writing an unchanged value does nothing and notifies nobody.
    void setField(int index, const QVariant &value);
    QVariant field(const QString &name) const;
    void setField(const QString &name, const QVariant &value);

    // Row key in the store file; 0 while the record has never been saved.
    qint64 storageKey() const { return m_storageKey; }
    ModelContext *context() const { return m_context; }
    bool isDeleted() const { return m_deleted; }

protected:
    PersistentRecord() = default;
    // Fills every field with its schema default; called once by each model's constructor.
    void initialiseDefaults();
    // Writes without notifying: used while a model is being set up, before anyone observes it.
    void initField(int index, const QVariant &value);

    template<typename T> T get(int index) const;
    template<typename T> void set(int index, const T &value);

private:
    friend class ModelContext;
    // The value of a time field in local time. The store reads times as UTC instants, which
    // cost nothing to make; the local form costs a time-zone lookup, so it is made on the
    // first read and kept in place of the instant.
    QDateTime localTime(int index) const;

    mutable QList<QVariant> m_values;
    qint64 m_storageKey = 0;
    ModelContext *m_context = nullptr;
    bool m_deleted = false;
};

template<typename T> T PersistentRecord::get(int index) const
{
    const QVariant &v = m_values.at(index);
    if constexpr (std::is_same_v<T, QString>) {
        return v.toString();
    } else if constexpr (std::is_same_v<T, qint64>) {
        return v.toLongLong();
    } else if constexpr (std::is_same_v<T, int>) {
        return v.toInt();
    } else if constexpr (std::is_same_v<T, double>) {
        return v.toDouble();
    } else if constexpr (std::is_same_v<T, bool>) {
        return v.toBool();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return localTime(index);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        return v.toStringList();
    } else if constexpr (std::is_same_v<T, std::optional<QString>>) {
        return v.isValid() && !v.isNull() ? std::optional<QString>(v.toString()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::optional<qint64>>) {
        return v.isValid() && !v.isNull() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        return v.isValid() && !v.isNull() ? std::optional<int>(v.toInt()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
        return v.isValid() && !v.isNull() ? std::optional<double>(v.toDouble()) : std::nullopt;
    } else if constexpr (std::is_same_v<T, std::optional<QDateTime>>) {
        return v.isValid() && !v.isNull() ? std::optional<QDateTime>(localTime(index)) : std::nullopt;
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
}

template<typename T> void PersistentRecord::set(int index, const T &value)
{
    if constexpr (std::is_same_v<T, std::optional<QString>> || std::is_same_v<T, std::optional<qint64>>
                  || std::is_same_v<T, std::optional<int>> || std::is_same_v<T, std::optional<double>>
                  || std::is_same_v<T, std::optional<QDateTime>>) {
        setField(index, value ? QVariant::fromValue(*value) : QVariant());
    } else if constexpr (std::is_same_v<T, int>) {
        setField(index, QVariant::fromValue(qint64(value)));
    } else {
        setField(index, QVariant::fromValue(value));
    }
}

// Declares a record model from one field list:
//   #define PERSON_FIELDS(F) F(QString, uid, setUid, Text, QString(), None) ...
//   class Person : public PersistentRecord { ONDRAVA_RECORD(Person, PERSON_FIELDS) ... };
// giving an enum of field indexes (Person::f_uid …), getters, setters and the schema.
#define ONDRAVA_FIELD_ENUM(cpp, name, setter, kind, def, uniq) f_##name,
#define ONDRAVA_FIELD_ACCESSORS(cpp, name, setter, kind, def, uniq) \
    cpp name() const { return get<cpp>(f_##name); } \
    void setter(const cpp &value) { set<cpp>(f_##name, value); }
#define ONDRAVA_FIELD_INFO(cpp, name, setter, kind, def, uniq) \
    FieldInfo{QStringLiteral(#name), FieldType::kind, canonicalFieldValue(FieldType::kind, QVariant(def)), FieldIndex::uniq},

#define ONDRAVA_RECORD(Type, FIELDS) ONDRAVA_RECORD_INDEXED(Type, FIELDS)
// The same with indexes over several fields: ONDRAVA_RECORD_INDEXED(Reminder, REMINDER_FIELDS,
// QStringList{"done", "date"}).
#define ONDRAVA_RECORD_INDEXED(Type, FIELDS, ...) \
public: \
    enum Field : int { FIELDS(ONDRAVA_FIELD_ENUM) FieldCount }; \
    FIELDS(ONDRAVA_FIELD_ACCESSORS) \
    static QueryField q(Field f) { return QueryField(staticSchema().fields.at(f)); } \
    static const ModelSchema &staticSchema() \
    { \
        static const ModelSchema s{QStringLiteral(#Type), {FIELDS(ONDRAVA_FIELD_INFO)}, \
                                   [] { return std::make_shared<Type>(RebuildTag{}); }, {__VA_ARGS__}}; \
        return s; \
    } \
    const ModelSchema &schema() const override { return staticSchema(); } \
    struct RebuildTag {}; \
    explicit Type(RebuildTag) { initialiseDefaults(); } \
\
private:
