#include "RecordSyncSource.h"

#include "DataStore.h"
#include "ExpenseRecord.h"
#include "HealthRecord.h"
#include "Memory.h"
#include "MoodRecord.h"
#include "Note.h"
#include "Person.h"
#include "RecordNumbers.h"
#include "Reminder.h"
#include "SyncDevice.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "SyncState.h"
#include "Uid.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

using K = SyncFieldKind;
const QString devicesEntity = QStringLiteral("devices");

QString tr(const char *text)
{
    return QCoreApplication::translate("RecordSyncSource", text);
}

[[noreturn]] void unreadable()
{
    throw SyncFailure(tr("本机数据暂时无法读取，这次没有同步"));
}

SyncFieldDescriptor f(const char *name, const char *modelField, SyncFieldKind kind)
{
    return {QString::fromLatin1(name), QString::fromLatin1(modelField), kind};
}

SyncFieldDescriptor f(const char *name, SyncFieldKind kind)
{
    return f(name, name, kind);
}

std::optional<double> readDouble(const SyncValue &value)
{
    switch (value.kind()) {
    case SyncValue::Kind::floating:
        return value.doubleValue();
    case SyncValue::Kind::integer:
        return double(value.integerValue());
    case SyncValue::Kind::string: {
        bool ok = false;
        const double number = value.text().toDouble(&ok);
        // The whole text must spell the number: no blanks around it.
        if (!ok || value.text().trimmed() != value.text() || !std::isfinite(number))
            return std::nullopt;
        return number;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> readBool(const SyncValue &value)
{
    if (value.kind() == SyncValue::Kind::boolean)
        return value.boolValue();
    if (value.kind() == SyncValue::Kind::integer)
        return value.integerValue() != 0;
    return std::nullopt;
}

} // namespace

RecordSyncSource::RecordSyncSource(DataStore &store, SyncState *state, QString imageDir)
    : m_store(store), m_state(state), m_imageDir(std::move(imageDir))
{
}

const QList<SyncEntityDescriptor> &RecordSyncSource::descriptors()
{
    static const QList<SyncEntityDescriptor> tables = {
        {QStringLiteral("people"), &Person::staticSchema(),
         {f("name", K::text), f("relation", K::text), f("birthMonth", K::optionalInteger),
          f("birthDay", K::optionalInteger), f("birthYear", K::optionalInteger), f("phone", K::text),
          f("note", K::text), f("createdAt", K::time), f("gender", K::text), f("bloodType", K::text),
          f("allergies", K::text), f("address", K::text), f("lunarBirthday", K::flag), f("realName", K::text),
          f("city", K::text), f("occupation", K::text), f("heightCm", K::optionalNumber), f("medications", K::text),
          f("conditions", K::text), f("eyesight", K::text)}},
        {QStringLiteral("memories"), &Memory::staticSchema(),
         {f("content", K::text), f("category", K::text), f("importance", K::integer), f("source", K::text),
          f("createdAt", K::time), f("updatedAt", K::time)}},
        {QStringLiteral("reminders"), &Reminder::staticSchema(),
         {f("title", K::text), f("note", K::text), f("date", K::day), f("repeat", "repeatRule", K::text),
          f("done", K::flag), f("createdAt", K::time), f("time", K::optionalInteger)}},
        {QStringLiteral("expenses"), &ExpenseRecord::staticSchema(),
         {f("amount", K::number), f("category", K::text), f("note", K::text), f("date", K::day),
          f("createdAt", K::time)}},
        {QStringLiteral("moods"), &MoodRecord::staticSchema(),
         {f("score", K::integer), f("note", K::text), f("date", K::day), f("createdAt", K::time)}},
        {QStringLiteral("health"), &HealthRecord::staticSchema(),
         {f("kind", K::text), f("value", K::number), f("value2", K::optionalNumber), f("unit", K::text),
          f("note", K::text), f("at", K::time)}},
        {QStringLiteral("notes"), &Note::staticSchema(),
         {f("title", K::text), f("content", K::text), f("tags", K::text), f("pinned", K::flag),
          f("createdAt", K::time), f("updatedAt", K::time)}},
    };
    return tables;
}

const SyncEntityDescriptor *RecordSyncSource::descriptor(const QString &entity)
{
    for (const auto &table : descriptors())
        if (table.entity == entity)
            return &table;
    return nullptr;
}

qint64 RecordSyncSource::milliseconds(const QDateTime &time)
{
    if (!time.isValid())
        return 0;
    // Whole milliseconds already: the store keeps times to the millisecond.
    return time.toMSecsSinceEpoch();
}

SyncValue RecordSyncSource::dayText(std::optional<qint64> day)
{
    if (!day)
        return SyncValue::null();
    const QDate date = QDate(1970, 1, 1).addDays(*day);
    return SyncValue::string(QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day()));
}

std::optional<qint64> RecordSyncSource::parseDayText(const SyncValue &value)
{
    if (value.kind() != SyncValue::Kind::string)
        return std::nullopt;
    QList<int> numbers;
    for (const auto &piece : value.text().left(10).split(u'-', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = piece.toInt(&ok);
        if (ok && !piece.startsWith(u'-') && !piece.startsWith(u' '))
            numbers << n;
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const QDate date(numbers.at(0), numbers.at(1), numbers.at(2));
    // A day that does not exist (month 13, 30 February) gives nothing.
    if (!date.isValid())
        return std::nullopt;
    return QDate(1970, 1, 1).daysTo(date);
}

SyncFields RecordSyncSource::encodeFields(const SyncEntityDescriptor &table, const PersistentRecord &record)
{
    SyncFields out;
    for (const auto &field : table.fields) {
        const QVariant v = record.field(field.modelField);
        const bool empty = !v.isValid() || v.isNull();
        SyncValue value;
        switch (field.kind) {
        case K::text:
            value = SyncValue::string(v.toString());
            break;
        case K::optionalText:
            value = empty ? SyncValue::null() : SyncValue::string(v.toString());
            break;
        case K::integer:
            value = SyncValue::integer(v.toLongLong());
            break;
        case K::optionalInteger:
            value = empty ? SyncValue::null() : SyncValue::integer(v.toLongLong());
            break;
        case K::number:
            value = SyncValue::floating(v.toDouble());
            break;
        case K::optionalNumber:
            value = empty ? SyncValue::null() : SyncValue::floating(v.toDouble());
            break;
        case K::flag:
            value = SyncValue::boolean(v.toBool());
            break;
        case K::time:
            value = SyncValue::integer(milliseconds(v.toDateTime()));
            break;
        case K::day:
            value = dayText(v.toLongLong());
            break;
        case K::optionalDay:
            value = dayText(empty ? std::nullopt : std::optional<qint64>(v.toLongLong()));
            break;
        }
        out.insert(field.name, value);
    }
    return out;
}

void RecordSyncSource::decodeFields(const SyncEntityDescriptor &table, PersistentRecord &record, const SyncFields &fields)
{
    for (const auto &field : table.fields) {
        const auto it = fields.find(field.name);
        if (it == fields.end())
            continue; // absent: kept
        const SyncValue &value = *it;
        std::optional<QVariant> write;
        const QVariant cleared;
        switch (field.kind) {
        case K::text:
            if (value.kind() == SyncValue::Kind::string)
                write = value.text();
            break;
        case K::optionalText:
            write = value.kind() == SyncValue::Kind::string ? QVariant(value.text()) : cleared;
            break;
        case K::integer:
            if (const auto n = value.intValue())
                write = QVariant::fromValue(*n);
            break;
        case K::optionalInteger:
            write = value.intValue() ? QVariant::fromValue(*value.intValue()) : cleared;
            break;
        case K::number:
            if (const auto n = readDouble(value))
                write = *n;
            break;
        case K::optionalNumber:
            write = readDouble(value) ? QVariant(*readDouble(value)) : cleared;
            break;
        case K::flag:
            if (const auto b = readBool(value))
                write = *b;
            break;
        case K::time:
            if (const auto ms = value.intValue())
                write = QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC);
            break;
        case K::day:
            if (const auto day = parseDayText(value))
                write = QVariant::fromValue(*day);
            break;
        case K::optionalDay:
            write = parseDayText(value) ? QVariant::fromValue(*parseDayText(value)) : cleared;
            break;
        }
        if (write)
            record.setField(field.modelField, *write);
    }
}

QStringList RecordSyncSource::entities() const
{
    QStringList out;
    for (const auto &table : descriptors())
        out << table.entity;
    out << devicesEntity;
    return out;
}

void RecordSyncSource::save()
{
    // A failed save keeps the changes pending; the store retries them.
    m_store.save();
}

void RecordSyncSource::assignUids()
{
    bool changed = false;
    for (const auto &table : descriptors()) {
        bool ok = false;
        const auto records = m_store.context().fetchRecords(*table.schema, {}, &ok);
        if (!ok)
            continue; // the snapshot sees the failure and leaves the entity unread
        for (const auto &record : records)
            if (record->field(QStringLiteral("uid")).toString().isEmpty()) {
                record->setField(QStringLiteral("uid"), newUid());
                changed = true;
            }
    }
    if (changed)
        save();
}

SyncLocalSnapshot RecordSyncSource::snapshot()
{
    return limitedSnapshot(std::nullopt, {});
}

SyncLocalSnapshot RecordSyncSource::limitedSnapshot(const std::optional<QSet<QString>> &entities,
                                                    const RecordFilter &filter)
{
    SyncLocalSnapshot out;
    for (const auto &table : descriptors()) {
        if (entities && !entities->contains(table.entity))
            continue;
        bool ok = false;
        const auto records = m_store.context().fetchRecords(*table.schema, {}, &ok);
        if (!ok)
            continue; // not read: neither in the records nor complete
        auto &map = out.records[table.entity];
        for (const auto &record : records) {
            const QString uid = record->field(QStringLiteral("uid")).toString();
            if (uid.isEmpty() || (filter && !filter(table.entity, uid)))
                continue;
            map.insert(uid, encodeFields(table, *record));
        }
        out.complete.insert(table.entity);
    }
    if ((!entities || entities->contains(devicesEntity)) && m_state) {
        if (const auto roster = m_state->roster()) {
            auto &map = out.records[devicesEntity];
            for (const auto &row : *roster) {
                const QString uid = stableUid(devicesEntity, row.device);
                if (!filter || filter(devicesEntity, uid))
                    map.insert(uid, row.fields());
            }
            out.complete.insert(devicesEntity);
        }
    }
    return out;
}

std::shared_ptr<PersistentRecord> RecordSyncSource::findByUid(const SyncEntityDescriptor &table, const QString &uid)
{
    bool ok = false;
    FetchDescriptor query;
    query.predicate = QueryField(table.schema->fields.at(table.schema->fieldIndex(QStringLiteral("uid")))) == uid;
    query.limit = 1;
    const auto found = m_store.context().fetchRecords(*table.schema, query, &ok);
    if (!ok)
        unreadable();
    return found.isEmpty() ? nullptr : found.first();
}

std::optional<SyncFields> RecordSyncSource::fields(const QString &entity, const QString &uid)
{
    if (entity == devicesEntity) {
        if (!m_state)
            return std::nullopt;
        for (const auto &row : m_state->roster().value_or(QList<SyncDevice>{}))
            if (stableUid(devicesEntity, row.device) == uid)
                return row.fields();
        return std::nullopt;
    }
    const auto *table = descriptor(entity);
    if (!table)
        return std::nullopt;
    const auto record = findByUid(*table, uid);
    if (!record)
        return std::nullopt;
    return encodeFields(*table, *record);
}

void RecordSyncSource::apply(const SyncChange &change)
{
    if (change.kind == SyncChange::Kind::remove)
        applyDelete(change.entity, change.uid);
    else
        applyUpsert(change.entity, change.uid, change.fields);
    save();
}

void RecordSyncSource::applyDelete(const QString &entity, const QString &uid)
{
    const auto *table = descriptor(entity);
    if (!table)
        return;
    if (const auto record = findByUid(*table, uid))
        m_store.context().remove(record);
}

void RecordSyncSource::applyUpsert(const QString &entity, const QString &uid, const SyncFields &fields)
{
    if (entity == devicesEntity) {
        if (!m_state)
            return;
        const SyncDevice device = SyncDevice::fromFields(fields, QString());
        // A roster record lives under the uid of its own device id, nowhere else.
        if (device.device.isEmpty() || stableUid(devicesEntity, device.device) != uid)
            return;
        const auto existing = m_state->rosterEntry(device.device);
        if (!existing.ok)
            unreadable();
        SyncDevice merged = existing.value ? *existing.value : SyncDevice{};
        merged = SyncDevice::fromFields([&] {
            SyncFields all = merged.fields();
            for (auto it = fields.begin(); it != fields.end(); ++it)
                all.insert(it.key(), *it);
            return all;
        }(), device.device);
        if (!m_state->setRoster(merged))
            throw SyncFailure(tr("同步记录写入失败"));
        return;
    }
    const auto *table = descriptor(entity);
    if (!table)
        return;
    auto record = findByUid(*table, uid);
    if (!record) {
        record = table->schema->make();
        record->setField(QStringLiteral("uid"), uid);
        record->setField(QStringLiteral("id"), nextRecordNumber(table->schema->typeName));
        m_store.context().insert(record);
    }
    decodeFields(*table, *record, fields);
}

std::optional<QByteArray> RecordSyncSource::imageData(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String("..")
        || name == QLatin1String("."))
        return std::nullopt;
    QFile file(m_imageDir + u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QString> RecordSyncSource::storeImage(const QByteArray &bytes)
{
    if (!QDir().mkpath(m_imageDir))
        return std::nullopt;
    const QString name = sha256Hex(bytes) + QStringLiteral(".jpg");
    QSaveFile file(m_imageDir + u'/' + name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return name;
}

bool RecordSyncSource::eraseAll()
{
    if (!m_store.deleteAllRecords())
        return false;
    QDir images(m_imageDir);
    return !images.exists() || images.removeRecursively();
}
