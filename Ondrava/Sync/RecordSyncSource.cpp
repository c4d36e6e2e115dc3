#include "RecordSyncSource.h"

#include "AssetCrypto.h"
#include "AssetRecord.h"
#include "Conversation.h"
#include "DataStore.h"
#include "FamilyRecords.h"
#include "MessageRecord.h"
#include "ProfileEntry.h"
#include "UserCard.h"
#include "SyncValue.h"
#include "Document.h"
#include "Meal.h"
#include "ExpenseRecord.h"
#include "HealthRecord.h"
#include "Memory.h"
#include "MoodRecord.h"
#include "Note.h"
#include "Goal.h"
#include "GoalStep.h"
#include "Person.h"
#include "PlanRecord.h"
#include "ProviderCatalog.h"
#include "RecordNumbers.h"
#include "RecordSyncSourceInternals.h"
#include "Reminder.h"
#include "StoreRecordNumbers.h"
#include "SyncDevice.h"
#include "SyncEngine.h"
#include "SyncKeys.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QUuid>
#include <QRegularExpression>

#include <QCoro/QCoroFuture>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

using namespace RecordSyncSourceInternals;

namespace {

using K = SyncFieldKind;
// Entities whose records only the shadow holds on this device (model keys, the family
// secret): exported as the shadow has them, so they are neither changed nor deleted.
const QStringList mirroredEntities = {SyncEntities::secrets, SyncEntities::providerKeys};

const QHash<QString, QString> &cardEntityByType()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("document"), QStringLiteral("documents")}, {QStringLiteral("reminder"), QStringLiteral("reminders")},
        {QStringLiteral("person"), QStringLiteral("people")},      {QStringLiteral("expense"), QStringLiteral("expenses")},
        {QStringLiteral("plan"), QStringLiteral("plans")},         {QStringLiteral("account"), QStringLiteral("assets")},
    };
    return table;
}

// A card's JSON and the entity its "type" names; none for no text or a text that is no
// card of a synced entity, which travels unchanged.
struct CardJson
{
    nlohmann::json json;
    QString entity;
};

std::optional<CardJson> readCard(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    auto json = SyncJson::parse(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto type = json->find("type");
    if (type == json->end() || !type->is_string())
        return std::nullopt;
    const QString entity = cardEntityByType().value(SyncJson::text(type->get<std::string>()));
    if (entity.isEmpty())
        return std::nullopt;
    return CardJson{std::move(*json), entity};
}

QString syncSourceText(const char *text)
{
    return QCoreApplication::translate("RecordSyncSource", text);
}

// Optional fields travel as null when empty, and an unreadable value clears them.
bool isOptional(K kind)
{
    return kind == K::optionalText || kind == K::optionalInteger || kind == K::optionalNumber || kind == K::optionalDay;
}

SyncFieldDescriptor f(const char *name, const char *modelField, SyncFieldKind kind)
{
    return {QString::fromLatin1(name), QString::fromLatin1(modelField), kind};
}

SyncFieldDescriptor f(const char *name, SyncFieldKind kind)
{
    return f(name, name, kind);
}

SyncFieldDescriptor ref(const char *name, const char *modelField, const char *target, SyncPlaceholder placeholder)
{
    return {QString::fromLatin1(name), QString::fromLatin1(modelField), SyncFieldKind::reference,
            QString::fromLatin1(target), placeholder};
}

qint64 today()
{
    return QDate(1970, 1, 1).daysTo(QDate::currentDate());
}

void stamp(PersistentRecord &r, std::initializer_list<const char *> times)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const char *name : times)
        r.setField(QString::fromLatin1(name), now);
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

namespace RecordSyncSourceInternals {

[[noreturn]] void unreadable()
{
    throw SyncFailure(syncSourceText("本机数据暂时无法读取，这次没有同步"));
}

// "sha256:" and 64 lower-case hex digits: anything else never names a file or a blob.
std::optional<QString> imageHash(const QString &reference)
{
    static const QRegularExpression pattern(QStringLiteral("^sha256:([0-9a-f]{64})$"));
    const auto match = pattern.match(reference);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

} // namespace RecordSyncSourceInternals

RecordSyncSource::RecordSyncSource(DataStore &store, SyncState *state, QString imageDir,
                                   std::optional<ApiKeySync> apiKey)
    : m_store(store), m_state(state), m_imageDir(std::move(imageDir)), m_apiKey(std::move(apiKey))
{
    m_pictureSavesWatch = m_store.onSavesOf(DataStore::modelNames<Document, Meal, MessageRecord>(), &m_store,
                                            [this] { ++m_pictureSaves; });
}

RecordSyncSource::~RecordSyncSource()
{
    QObject::disconnect(m_pictureSavesWatch);
}

const QList<SyncEntityDescriptor> &RecordSyncSource::descriptors()
{
    static const QList<SyncEntityDescriptor> tables = {
        {SyncEntities::people, &Person::staticSchema(),
         {f("name", K::text), f("relation", K::text), f("birthMonth", K::optionalInteger),
          f("birthDay", K::optionalInteger), f("birthYear", K::optionalInteger), f("phone", K::text),
          f("note", K::text), f("createdAt", K::time), f("gender", K::text), f("bloodType", K::text),
          f("allergies", K::text), f("address", K::text), f("lunarBirthday", K::flag), f("realName", K::text),
          f("city", K::text), f("occupation", K::text), f("heightCm", K::optionalNumber), f("medications", K::text),
          f("conditions", K::text), f("eyesight", K::text)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("scope"), Person::personalScope);
             stamp(r, {"createdAt"});
         }},
        {SyncEntities::documents, &Document::staticSchema(),
         {f("type", K::text), f("name", K::text), f("number", K::text), f("holder", K::text),
          f("issuedAt", K::optionalDay), f("expiry", K::optionalDay), f("note", K::text), f("imagePath", K::image),
          f("createdAt", K::time), f("updatedAt", K::time), f("extraImages", K::imageList),
          ref("personUid", "personId", "people", SyncPlaceholder::minusOne)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("type"), QStringLiteral("other"));
             stamp(r, {"createdAt", "updatedAt"});
         }},
        {QStringLiteral("memories"), &Memory::staticSchema(),
         {f("content", K::text), f("category", K::text), f("importance", K::integer), f("source", K::text),
          f("createdAt", K::time), f("updatedAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("category"), QStringLiteral("fact"));
             r.setField(QStringLiteral("importance"), qint64(3));
             r.setField(QStringLiteral("source"), QStringLiteral("chat"));
             stamp(r, {"createdAt", "updatedAt"});
         }},
        {QStringLiteral("reminders"), &Reminder::staticSchema(),
         {f("title", K::text), f("note", K::text), f("date", K::day), f("repeat", "repeatRule", K::text),
          f("done", K::flag), f("createdAt", K::time), f("time", K::optionalInteger)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("date"), today());
             r.setField(QStringLiteral("repeatRule"), QStringLiteral("NONE"));
             stamp(r, {"createdAt"});
         }},
        {QStringLiteral("expenses"), &ExpenseRecord::staticSchema(),
         {f("amount", K::number), f("category", K::text), f("note", K::text), f("date", K::day),
          f("createdAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("category"), QStringLiteral("其他"));
             r.setField(QStringLiteral("date"), today());
             stamp(r, {"createdAt"});
         }},
        {QStringLiteral("moods"), &MoodRecord::staticSchema(),
         {f("score", K::integer), f("note", K::text), f("date", K::day), f("createdAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("score"), qint64(3));
             r.setField(QStringLiteral("date"), today());
             stamp(r, {"createdAt"});
         }},
        {QStringLiteral("health"), &HealthRecord::staticSchema(),
         {f("kind", K::text), f("value", K::number), f("value2", K::optionalNumber), f("unit", K::text),
          f("note", K::text), f("at", K::time)},
         [](PersistentRecord &r) { stamp(r, {"at"}); }},
        {QStringLiteral("meals"), &Meal::staticSchema(),
         {f("description", "desc", K::text), f("calories", K::integer), f("mealType", K::text),
          f("imagePath", K::image), f("date", K::day), f("at", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("mealType"), QStringLiteral("snack"));
             r.setField(QStringLiteral("date"), today());
             stamp(r, {"at"});
         }},
        {QStringLiteral("notes"), &Note::staticSchema(),
         {f("title", K::text), f("content", K::text), f("tags", K::text), f("pinned", K::flag),
          f("createdAt", K::time), f("updatedAt", K::time)},
         [](PersistentRecord &r) { stamp(r, {"createdAt", "updatedAt"}); }},
        {QStringLiteral("goals"), &Goal::staticSchema(),
         {f("title", K::text), f("why", K::text), f("status", K::text), f("targetDate", K::optionalDay),
          f("createdAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("status"), QStringLiteral("active"));
             stamp(r, {"createdAt"});
         }},
        {QStringLiteral("goalSteps"), &GoalStep::staticSchema(),
         {ref("goalUid", "goalId", "goals", SyncPlaceholder::zero), f("position", K::integer), f("title", K::text),
          f("detail", K::text), f("dueDate", K::optionalDay), f("done", K::flag)}},
        {QStringLiteral("plans"), &PlanRecord::staticSchema(),
         {f("kind", K::text), f("title", K::text), f("params", K::text), f("status", K::text),
          f("remindTime", K::optionalInteger), f("logExpense", K::flag),
          ref("personUid", "personId", "people", SyncPlaceholder::none), f("note", K::text), f("createdAt", K::time),
          f("updatedAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("params"), QStringLiteral("{}"));
             r.setField(QStringLiteral("status"), QStringLiteral("active"));
             stamp(r, {"createdAt", "updatedAt"});
         }},
        {QStringLiteral("planEntries"), &PlanEntryRecord::staticSchema(),
         {ref("planUid", "planId", "plans", SyncPlaceholder::zero), f("type", K::text),
          f("period", K::optionalInteger), f("date", K::day), f("amount", K::optionalInteger), f("data", K::text),
          f("createdAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("date"), today());
             r.setField(QStringLiteral("data"), QStringLiteral("{}"));
             stamp(r, {"createdAt"});
         }},
        {QStringLiteral("assetVault"), &AssetVaultRecord::staticSchema(),
         {f("key", K::text), f("sealed", K::text), f("updatedAt", K::time)},
         [](PersistentRecord &r) { stamp(r, {"updatedAt"}); }, true},
        {QStringLiteral("assets"), &AssetRecord::staticSchema(),
         {f("kind", K::text), f("title", K::text), f("serviceId", K::optionalText), f("tags", K::text),
          f("notes", K::text), f("favorite", K::flag), f("quota", K::optionalText), f("ext", K::text),
          f("createdAt", K::time), f("updatedAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("kind"), QStringLiteral("other"));
             r.setField(QStringLiteral("tags"), QStringLiteral("[]"));
             r.setField(QStringLiteral("ext"), QStringLiteral("{}"));
             stamp(r, {"createdAt", "updatedAt"});
         }},
        {QStringLiteral("assetFields"), &AssetFieldRecord::staticSchema(),
         {ref("assetUid", "assetId", "assets", SyncPlaceholder::zero), f("label", K::text), f("value", K::text),
          f("type", K::text), f("sort", K::integer), f("meta", K::text)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("type"), QStringLiteral("text"));
             r.setField(QStringLiteral("meta"), QStringLiteral("{}"));
         }},
        {QStringLiteral("assetRelations"), &AssetRelationRecord::staticSchema(),
         {ref("fromUid", "fromId", "assets", SyncPlaceholder::zero), ref("toUid", "toId", "assets", SyncPlaceholder::zero),
          f("type", K::text), f("note", K::text)},
         [](PersistentRecord &r) { r.setField(QStringLiteral("type"), QStringLiteral("other")); }},
        {QStringLiteral("cards"), &UserCard::staticSchema(), {f("key", K::text), f("position", K::integer)}, {}, true},
        {QStringLiteral("profile"), &ProfileEntry::staticSchema(),
         {f("key", K::text), f("value", K::text), f("updatedAt", K::time)},
         [](PersistentRecord &r) { stamp(r, {"updatedAt"}); }, true},
        {QStringLiteral("conversations"), &Conversation::staticSchema(),
         {f("title", K::text), f("createdAt", K::time), f("updatedAt", K::time)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("title"), QCoreApplication::translate("RecordSyncSource", "新对话"));
             stamp(r, {"createdAt", "updatedAt"});
         }},
        {QStringLiteral("messages"), &MessageRecord::staticSchema(),
         {ref("conversationUid", "conversationId", "conversations", SyncPlaceholder::zero), f("role", K::text),
          f("content", K::text), f("imagePath", K::image), f("toolCallsJson", "toolCallsJSON", K::optionalText),
          f("toolCallId", K::optionalText), f("toolName", K::optionalText), f("toolArgs", K::optionalText),
          f("toolTitle", K::optionalText), f("toolStatus", K::optionalText), f("error", K::optionalText),
          f("createdAt", K::time), f("cardJson", "cardJSON", K::card), f("extraImages", K::imageList),
          f("ending", K::optionalText)},
         [](PersistentRecord &r) {
             r.setField(QStringLiteral("role"), QStringLiteral("user"));
             stamp(r, {"createdAt"});
         }},
        {SyncEntities::family, &FamilyMeta::staticSchema(), {f("name", K::text)}, {}, false,
         [](const PersistentRecord &) { return QStringLiteral("meta"); }},
        {SyncEntities::members, &FamilyMember::staticSchema(),
         {f("personUid", K::optionalText), f("name", K::text), f("joinedAt", K::time)},
         [](PersistentRecord &r) { stamp(r, {"joinedAt"}); }},
        {SyncEntities::familyDevices, &FamilyDevice::staticSchema(),
         {f("memberUid", K::text), f("device", K::text), f("name", K::text), f("platform", K::text), f("pk", K::text)},
         {}, false, [](const PersistentRecord &r) { return r.field(QStringLiteral("device")).toString(); }},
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
    return SyncValue::string(Day::fromDayNumber(*day).description());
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

bool RecordSyncSource::hasReferences(const SyncEntityDescriptor &table)
{
    for (const auto &field : table.fields)
        if (field.kind == K::reference || field.kind == K::card)
            return true;
    return false;
}

bool RecordSyncSource::readUidCaches(UidCaches &caches, const QSet<QString> *models)
{
    return readUidCachesOf(m_store.context(), caches, models);
}

bool RecordSyncSource::readUidCachesOf(ModelContext &context, UidCaches &caches, const QSet<QString> *models)
{
    if (models) {
        for (auto it = caches.begin(); it != caches.end();)
            it = models->contains(descriptor(it.key())->schema->typeName) ? caches.erase(it) : std::next(it);
    } else {
        caches.clear();
    }
    bool allRead = true;
    QStringList targets = cardEntityByType().values();
    for (const auto &table : descriptors())
        for (const auto &field : table.fields)
            if (field.kind == K::reference)
                targets << field.target;
    for (const auto &name : std::as_const(targets)) {
        const auto *target = descriptor(name);
        if (caches.contains(name) || (models && !models->contains(target->schema->typeName)))
            continue;
        auto &map = caches[name];
        // Two columns, no records made: the caches cover every record of large entities.
        const QList<int> columns{target->schema->fieldIndex(QStringLiteral("id")),
                                 target->schema->fieldIndex(QStringLiteral("uid"))};
        const bool ok = context.visitValues(*target->schema, columns, {}, [&](const QVariantList &row) {
            const qint64 id = row.at(0).toLongLong();
            if (!map.contains(id))
                map.insert(id, row.at(1).toString());
        });
        if (!ok) {
            caches.remove(name);
            allRead = false;
        }
    }
    return allRead;
}

SyncFields RecordSyncSource::encodeFields(const SyncEntityDescriptor &table, const PersistentRecord &record)
{
    SyncFields out;
    for (const auto &field : table.fields) {
        const QVariant v = record.field(field.modelField);
        const bool empty = !v.isValid() || v.isNull();
        if (empty && isOptional(field.kind)) {
            out.insert(field.name, SyncValue::null());
            continue;
        }
        SyncValue value;
        switch (field.kind) {
        case K::text:
        case K::optionalText:
            value = SyncValue::string(v.toString());
            break;
        case K::integer:
        case K::optionalInteger:
            value = SyncValue::integer(v.toLongLong());
            break;
        case K::number:
        case K::optionalNumber:
            value = SyncValue::floating(v.toDouble());
            break;
        case K::flag:
            value = SyncValue::boolean(v.toBool());
            break;
        case K::time:
            value = SyncValue::integer(milliseconds(v.toDateTime()));
            break;
        case K::day:
        case K::optionalDay:
            value = dayText(v.toLongLong());
            break;
        case K::image:
            value = imageField(table.entity, record.field(QStringLiteral("uid")).toString(), empty ? QString() : v.toString());
            break;
        case K::imageList: {
            QList<SyncValue> items;
            for (const auto &entry : v.toStringList()) {
                if (entry.startsWith(QLatin1String("sha256:")))
                    items << SyncValue::string(entry); // still waiting for its file
                else if (const auto reference = imageReference(entry))
                    items << SyncValue::string(*reference);
            }
            value = SyncValue::array(items);
            break;
        }
        case K::card: {
            const auto text = exportCard(empty ? std::nullopt : std::optional<QString>(v.toString()));
            value = text ? SyncValue::string(*text) : SyncValue::null();
            break;
        }
        case K::reference: {
            const qint64 id = empty ? 0 : v.toLongLong();
            const auto target = id != 0 ? uidOf(field.target, id) : std::nullopt;
            if (target && !target->isEmpty()) {
                value = SyncValue::string(*target);
            } else if (m_state) {
                // A reference still waiting keeps sending the uid it waits for.
                const QString holder = record.field(QStringLiteral("uid")).toString();
                const auto waiting = m_state->pendingTarget(table.entity, holder, field.name);
                if (!waiting.ok)
                    unreadable();
                value = waiting.value ? SyncValue::string(*waiting.value) : SyncValue::null();
            }
            break;
        }
        }
        out.insert(field.name, value);
    }
    return out;
}

void RecordSyncSource::decodeFields(const SyncEntityDescriptor &table, PersistentRecord &record, const QString &uid,
                                    const SyncFields &fields)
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
        case K::optionalText:
            if (value.kind() == SyncValue::Kind::string)
                write = value.text();
            break;
        case K::integer:
        case K::optionalInteger:
            if (const auto n = value.intValue())
                write = QVariant::fromValue(*n);
            break;
        case K::number:
        case K::optionalNumber:
            if (const auto n = readDouble(value))
                write = *n;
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
        case K::optionalDay:
            if (const auto day = parseDayText(value))
                write = QVariant::fromValue(*day);
            break;
        case K::image: {
            const auto hash = value.kind() == SyncValue::Kind::string ? imageHash(value.text()) : std::nullopt;
            const auto local = hash ? localImage(*hash) : std::nullopt;
            if (m_state) {
                const bool ok = hash && !local ? m_state->setPendingRef(table.entity, uid, field.name, value.text())
                                               : m_state->clearPendingRef(table.entity, uid, field.name);
                if (!ok)
                    throw SyncFailure(syncSourceText("同步记录写入失败"));
            }
            write = local ? QVariant(*local) : cleared;
            break;
        }
        case K::imageList: {
            if (value.kind() != SyncValue::Kind::array)
                break;
            QStringList entries;
            for (const auto &item : value.items()) {
                const auto hash = item.kind() == SyncValue::Kind::string ? imageHash(item.text()) : std::nullopt;
                if (!hash)
                    continue;
                const auto local = localImage(*hash);
                entries << (local ? *local : item.text());
            }
            write = entries;
            break;
        }
        case K::card: {
            const auto text = importCard(value.kind() == SyncValue::Kind::string ? std::optional<QString>(value.text())
                                                                                  : std::nullopt);
            write = text ? QVariant(*text) : cleared;
            break;
        }
        case K::reference: {
            std::optional<qint64> target;
            const bool named = value.kind() == SyncValue::Kind::string && !value.text().isEmpty();
            if (named) {
                if (const auto found = findByUid(*descriptor(field.target), value.text()))
                    target = found->field(QStringLiteral("id")).toLongLong();
            }
            if (m_state) {
                const bool ok = named && !target ? m_state->setPendingRef(table.entity, uid, field.name, value.text())
                                                 : m_state->clearPendingRef(table.entity, uid, field.name);
                if (!ok)
                    throw SyncFailure(syncSourceText("同步记录写入失败"));
            }
            if (target)
                write = QVariant::fromValue(*target);
            else if (field.placeholder == SyncPlaceholder::none)
                write = cleared;
            else if (field.placeholder == SyncPlaceholder::minusOne && named)
                write = QVariant::fromValue(qint64(-1));
            else
                write = field.placeholder == SyncPlaceholder::minusOne ? cleared : QVariant::fromValue(qint64(0));
            break;
        }
        }
        if (!write && isOptional(field.kind))
            write = cleared;
        if (write)
            record.setField(field.modelField, *write);
    }
}

QStringList RecordSyncSource::entities() const
{
    static const QSet<QString> family = {SyncEntities::family, SyncEntities::members,
                                         SyncEntities::familyDevices};
    QStringList out;
    for (const auto &table : descriptors())
        if (!family.contains(table.entity))
            out << table.entity;
    out << mirroredEntities << SyncEntities::devices;
    return out;
}

void RecordSyncSource::save()
{
    // A failed save keeps the changes pending; the store retries them.
    const bool saved = m_store.save();
    if (!m_store.context().inBatch())
        settleApplied(saved);
}

bool RecordSyncSource::beginApplying()
{
    return m_store.context().beginBatch();
}

bool RecordSyncSource::finishApplying(bool keep)
{
    const bool kept = m_store.context().endBatch(keep);
    settleApplied(keep && kept);
    return kept;
}

namespace {

// The uid of a keyed record follows from its key, the same on every device; so does that of a
// family header or family device. Those share a uid on purpose and are never told apart.
std::function<QString(const PersistentRecord &)> stableKeyOf(const SyncEntityDescriptor &table)
{
    if (table.keyed)
        return [](const PersistentRecord &r) { return r.field(QStringLiteral("key")).toString(); };
    return table.uidKey;
}

} // namespace

void RecordSyncSource::assignUids()
{
    assignUids(sharedUidsOf(m_store));
}

QFuture<SyncDataSource::SharedUids> RecordSyncSource::sharedUids()
{
    return m_store.readOffThread([](DataStore &reader) { return sharedUidsOf(reader); });
}

SyncDataSource::SharedUids RecordSyncSource::sharedUidsOf(DataStore &store)
{
    // Found over the uid index, every uid of years of records read: a while per pass.
    SharedUids out;
    for (const auto &table : descriptors()) {
        if (stableKeyOf(table))
            continue;
        const auto uids = store.context().repeatedTexts(*table.schema, table.schema->fieldIndex(QStringLiteral("uid")));
        if (uids && !uids->isEmpty())
            out.insert(table.entity, *uids);
    }
    return out;
}

void RecordSyncSource::assignUidsFor(const QHash<QString, QSet<QString>> &named)
{
    SharedUids shared;
    for (auto entity = named.cbegin(); entity != named.cend(); ++entity) {
        const SyncEntityDescriptor *table = descriptor(entity.key());
        if (!table || stableKeyOf(*table))
            continue;
        const QueryField uidField(table->schema->fields.at(table->schema->fieldIndex(QStringLiteral("uid"))));
        for (const QString &uid : *entity) {
            bool ok = false;
            if (!uid.isEmpty() && m_store.context().countRecords(*table->schema, uidField == uid, &ok) > 1 && ok)
                shared[entity.key()] << uid;
        }
    }
    assignUids(shared);
}

void RecordSyncSource::assignUids(const SharedUids &repeated)
{
    bool changed = false;
    for (const auto &table : descriptors()) {
        bool ok = false;
        // Only the records still without one: reading every record per pass and batch grew
        // with the store.
        const QueryField uidField(table.schema->fields.at(table.schema->fieldIndex(QStringLiteral("uid"))));
        FetchDescriptor query;
        query.predicate = uidField.isNull() || uidField == QStringLiteral("");
        const auto records = m_store.context().fetchRecords(*table.schema, query, &ok);
        if (!ok)
            continue; // the snapshot sees the failure and leaves the entity unread
        const auto key = stableKeyOf(table);
        for (const auto &record : records)
            if (record->field(QStringLiteral("uid")).toString().isEmpty()) {
                record->setField(QStringLiteral("uid"), key ? stableUid(table.entity, key(*record)) : newUid());
                changed = true;
            }
        if (const auto shared = repeated.constFind(table.entity); shared != repeated.cend() && !key)
            changed |= repairUids(table, uidField, *shared);
    }
    if (changed)
        save();
}

bool RecordSyncSource::repairUids(const SyncEntityDescriptor &table, const QueryField &uidField,
                                  const QStringList &repeated)
{
    // Two records of one kind under one uid export as one: the first keeps it, the later
    // ones take fresh uids.
    const QueryField rowid(FieldInfo{QStringLiteral("rowid"), FieldType::Integer, {}});
    bool changed = false;
    for (const auto &uid : repeated) {
        FetchDescriptor sharing;
        sharing.predicate = uidField == uid;
        sharing.sortBy = {rowid.ascending()};
        bool ok = false;
        const auto records = m_store.context().fetchRecords(*table.schema, sharing, &ok);
        for (qsizetype i = 1; ok && i < records.size(); ++i) {
            records.at(i)->setField(QStringLiteral("uid"), newUid());
            changed = true;
        }
    }
    return changed;
}

SyncLocalSnapshot RecordSyncSource::snapshot()
{
    return limitedSnapshot(std::nullopt, {});
}

std::unique_ptr<SyncSnapshotReader> RecordSyncSource::snapshotReader()
{
    return limitedSnapshotReader(std::nullopt, {});
}

SyncLocalSnapshot RecordSyncSource::limitedSnapshot(const std::optional<QSet<QString>> &entities,
                                                    const RecordFilter &filter)
{
    return PagedReader(*this, entities, filter).readAll();
}

std::unique_ptr<SyncSnapshotReader> RecordSyncSource::limitedSnapshotReader(const std::optional<QSet<QString>> &entities,
                                                                            const RecordFilter &filter)
{
    return std::make_unique<PagedReader>(*this, entities, filter);
}

RecordSyncSource::PagedReader::PagedReader(RecordSyncSource &source, std::optional<QSet<QString>> entities,
                                           RecordFilter filter)
    : m_source(source)
    , m_entities(std::move(entities))
    , m_filter(std::move(filter))
{
}

void RecordSyncSource::PagedReader::watchWrites()
{
    // Any write to the records from here on, saved or not, and the pages read so far may no
    // longer fit with the ones still to come.
    ModelContext &context = m_source.m_store.context();
    const auto written = [this](const QString &model) {
        m_changed = true;
        m_cachesStale = true;
        m_staleModels.insert(model);
    };
    const auto record = [written](PersistentRecord *record) { written(record->schema().typeName); };
    m_watch << QObject::connect(&context, &ModelContext::recordInserted, record)
            << QObject::connect(&context, &ModelContext::recordChanged, [record](PersistentRecord *r, int) { record(r); })
            << QObject::connect(&context, &ModelContext::recordDeleted, record)
            << QObject::connect(&context, &ModelContext::didSave, [written](const QSet<QString> &models) {
                   for (const QString &model : models)
                       written(model);
               });
}

RecordSyncSource::PagedReader::~PagedReader()
{
    for (const auto &connection : std::as_const(m_watch))
        QObject::disconnect(connection);
}

bool RecordSyncSource::PagedReader::changed() const
{
    // Writes to the sync state's shadow are the caller's to watch: it holds that state.
    return m_changed;
}

QCoro::Task<void> RecordSyncSource::PagedReader::prepare()
{
    if (m_started)
        co_return;
    m_started = true;
    // What was pending is saved before the watch starts; a write from then on marks its
    // model's cache to be read again, whether the worker saw it or not. Every id and uid of
    // large tables (years of expenses) is read there.
    m_source.m_store.save();
    watchWrites();
    m_reading = m_source.m_store.readOffThread([](DataStore &reader) {
        std::pair<bool, UidCaches> out;
        out.first = readUidCachesOf(reader.context(), out.second, nullptr);
        return out;
    });
    co_await m_reading;
}

bool RecordSyncSource::PagedReader::next(std::chrono::milliseconds budget)
{
    // The uid caches serve the pages of this reader only while one of them is read.
    struct Loaded
    {
        const UidCaches *&loaded;
        const UidCaches *before = loaded;
        ~Loaded() { loaded = before; }
    } loaded{m_source.m_loadedUids};
    if (!m_started) {
        m_started = true;
        // The caches' read saves what was pending, so the watch starts after it.
        m_cachesRead = m_source.readUidCaches(m_uids);
        watchWrites();
        return true;
    }
    if (m_reading.isValid()) {
        // A slice of its own, as when read here: the pages begin at the next turn.
        auto [read, caches] = m_reading.takeResult();
        m_reading = {};
        m_cachesRead = read;
        m_uids = std::move(caches);
        return true;
    }
    if (m_cachesStale) {
        // A reader whose slices are written as they come reads on across writes. A cache
        // that failed before is read again whole.
        m_cachesStale = false;
        const QSet<QString> models = std::exchange(m_staleModels, {});
        m_cachesRead = m_source.readUidCaches(m_uids, m_cachesRead ? &models : nullptr);
    }
    m_source.m_loadedUids = m_cachesRead ? &m_uids : nullptr;
    QElapsedTimer clock;
    clock.start();
    const auto &tables = descriptors();
    const QueryField rowid(FieldInfo{QStringLiteral("rowid"), FieldType::Integer, {}});
    while (m_table < tables.size()) {
        const auto &table = tables.at(m_table);
        // Without the uids of their targets, references would go out as null.
        if ((m_entities && !m_entities->contains(table.entity)) || (!m_cachesRead && hasReferences(table))) {
            ++m_table;
            continue;
        }
        // Pages in row order: each record that stays is read exactly once.
        ModelContext &context = m_source.m_store.context();
        FetchDescriptor page;
        page.predicate = rowid > m_after;
        page.sortBy = {rowid.ascending()};
        page.limit = kPageSize;
        bool ok = false;
        auto records = context.fetchRecords(*table.schema, page, &ok);
        bool last = records.size() < kPageSize;
        if (ok && context.hasChanges()) {
            // Deletions the fetch could not save are left out of a page, so its size no
            // longer tells where the table ends: the rest at once.
            page.limit.reset();
            records = context.fetchRecords(*table.schema, page, &ok);
            last = true;
        }
        if (!ok) {
            m_out.records.remove(table.entity); // not read: neither in the records nor complete
            ++m_table;
            m_after = 0;
            continue;
        }
        auto &map = m_out.records[table.entity];
        for (qsizetype i = 0; i < records.size(); ++i) {
            const auto &record = records.at(i);
            m_after = record->storageKey();
            const QString uid = record->field(QStringLiteral("uid")).toString();
            if (uid.isEmpty() || (m_filter && !m_filter(table.entity, uid)))
                continue;
            map.insert(uid, m_source.encodeFields(table, *record));
            // A slow page (pictures hashed for the first time) ends its slice early; the
            // next one reads on from here.
            if ((i + 1) % kCheckEvery == 0 && i + 1 < records.size() && clock.elapsed() >= budget.count())
                return true;
        }
        if (last) {
            m_out.complete.insert(table.entity);
            ++m_table;
            m_after = 0;
        }
        if (clock.elapsed() >= budget.count())
            return true;
    }
    // What the bookkeeping holds is small and read at once.
    for (const auto &entity : mirroredEntities)
        if (!m_entities || m_entities->contains(entity))
            m_source.mirrorShadow(entity, m_out);
    if ((!m_entities || m_entities->contains(SyncEntities::devices)) && m_source.m_state) {
        if (const auto roster = m_source.m_state->roster()) {
            auto &map = m_out.records[SyncEntities::devices];
            for (const auto &row : *roster) {
                const QString uid = SyncEntities::deviceUid(row.device);
                if (!m_filter || m_filter(SyncEntities::devices, uid))
                    map.insert(uid, row.fields());
            }
            m_out.complete.insert(SyncEntities::devices);
        }
    }
    return false;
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
    if (entity == SyncEntities::devices) {
        if (!m_state)
            return std::nullopt;
        for (const auto &row : m_state->roster().value_or(QList<SyncDevice>{}))
            if (SyncEntities::deviceUid(row.device) == uid)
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
    const auto record = findByUid(*table, uid);
    if (record && entity == SyncEntities::documents) {
        // Its pictures go once the deletion is stored, as a delete made here does.
        if (const auto document = m_store.first<Document>(Document::q(Document::f_uid) == uid))
            m_deletedImages << document->imageNames();
    }
    if (entity == SyncEntities::people)
        parkLinksTo(record, uid);
    if (record && entity == QLatin1String("messages"))
        m_removedRows << qMakePair(record->field(QStringLiteral("conversationId")).toLongLong(),
                                   record->field(QStringLiteral("id")).toLongLong());
    if (record)
        m_store.context().remove(record);
    if (entity == SyncEntities::people && m_state) {
        // Documents that wait for this person and have none mark the missing owner.
        for (const auto &row : m_state->pendingRefs().value_or(QList<SyncPendingRef>{})) {
            if (row.entity != SyncEntities::documents || row.field != QLatin1String("personUid") || row.target != uid)
                continue;
            const auto document = m_store.first<Document>(Document::q(Document::f_uid) == row.uid);
            if (document && !document->personId())
                document->setPersonId(qint64(-1));
        }
    }
    // A deleted holder waits for nothing any more.
    if (m_state)
        for (const auto &field : table->fields)
            if ((field.kind == K::reference || field.kind == K::image) && !m_state->clearPendingRef(entity, uid, field.name))
                throw SyncFailure(syncSourceText("同步记录写入失败"));
}

void RecordSyncSource::parkLinksTo(const std::shared_ptr<PersistentRecord> &person, const QString &uid)
{
    if (!person || !m_state)
        return;
    // The documents and plans keep their link and wait for a person of this uid: one that
    // comes back (moved between circles, restored) takes them again.
    const qint64 id = person->field(QStringLiteral("id")).toLongLong();
    for (const auto &document : m_store.all<Document>(Document::q(Document::f_personId) == id))
        if (!m_state->setPendingRef(SyncEntities::documents, document->uid(), QStringLiteral("personUid"), uid))
            throw SyncFailure(syncSourceText("同步记录写入失败"));
    for (const auto &plan : m_store.all<PlanRecord>(PlanRecord::q(PlanRecord::f_personId) == id))
        if (!m_state->setPendingRef(QStringLiteral("plans"), plan->uid(), QStringLiteral("personUid"), uid))
            throw SyncFailure(syncSourceText("同步记录写入失败"));
}

void RecordSyncSource::settleApplied(bool kept)
{
    announceRows(kept);
    if (const auto upTo = std::exchange(m_resolvingUpTo, std::nullopt); upTo && kept)
        m_picturesResolved = *upTo;
    QStringList names;
    names.swap(m_deletedImages);
    if (!kept || names.isEmpty())
        return;
    m_picturesToSweep << names;
    sweepPictures();
}

void RecordSyncSource::sweepPictures()
{
    if (m_sweeping || m_picturesToSweep.isEmpty())
        return;
    // Which files the remaining records still name is read off the window's thread: every
    // document, meal and message made into a record here held it for seconds in a large store.
    m_sweeping = true;
    m_store.save();
    const quint64 savesBefore = m_pictureSaves;
    m_store.readOffThread([](DataStore &reader) { return localPictureNamesOf(reader); })
        .then(&m_store, [this, alive = std::weak_ptr(m_alive), savesBefore](const std::optional<QSet<QString>> &named) {
            if (alive.expired())
                return;
            m_sweeping = false;
            // A failed read removes nothing; the names wait for the next stored deletion.
            if (!named)
                return;
            // A record saved meanwhile may name one of them (a picture shared by its hash).
            if (m_pictureSaves != savesBefore) {
                sweepPictures();
                return;
            }
            QStringList names;
            names.swap(m_picturesToSweep);
            QDir dir(m_imageDir);
            for (const auto &name : std::as_const(names)) {
                if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".")
                    || name == QLatin1String("..") || named->contains(name))
                    continue;
                dir.remove(name);
            }
        });
}

std::optional<QSet<QString>> RecordSyncSource::localPictureNamesOf(DataStore &store)
{
    QSet<QString> named;
    ModelContext &context = store.context();
    const auto add = [&](const QVariantList &row) {
        for (const QVariant &value : row) {
            if (value.typeId() == QMetaType::QStringList) {
                for (const auto &name : value.toStringList())
                    named.insert(name);
            } else if (!value.isNull()) {
                named.insert(value.toString());
            }
        }
    };
    // Only the columns that name pictures, as values, of the rows that name one.
    bool ok = context.visit<Document>({Document::staticSchema().fieldIndex(QStringLiteral("imagePath")),
                                       Document::staticSchema().fieldIndex(QStringLiteral("extraImages"))},
                                      FetchDescriptor{}, add);
    ok = ok && context.visit<Meal>({Meal::staticSchema().fieldIndex(QStringLiteral("imagePath"))},
                                   FetchDescriptor{Meal::q(Meal::f_imagePath).isNotNull(), {}, std::nullopt, 0}, add);
    const ModelSchema &messages = MessageRecord::staticSchema();
    ok = ok && context.visit<MessageRecord>(
                   {messages.fieldIndex(QStringLiteral("imagePath")), messages.fieldIndex(QStringLiteral("extraImages"))},
                   FetchDescriptor{MessageRecord::q(MessageRecord::f_imagePath).isNotNull()
                                       || MessageRecord::q(MessageRecord::f_extraImages) != QStringList(),
                                   {}, std::nullopt, 0},
                   add);
    if (!ok)
        return std::nullopt;
    return named;
}

void RecordSyncSource::announceRows(bool kept)
{
    QSet<qint64> appended, changed;
    QList<QPair<qint64, qint64>> removed;
    appended.swap(m_appendedRows);
    changed.swap(m_changedRows);
    removed.swap(m_removedRows);
    if (!kept)
        return;
    // An open chat follows the conversation core's signals, not the store: rows that came
    // from another device are announced on them as the core announces its own writes.
    ConversationCore &core = m_store.conversations();
    QList<qint64> added(appended.begin(), appended.end());
    std::sort(added.begin(), added.end());
    for (const qint64 id : std::as_const(added))
        if (const auto row = core.message(id))
            emit core.rowAppended(*row);
    for (const qint64 id : std::as_const(changed))
        if (!appended.contains(id))
            if (const auto row = core.message(id))
                emit core.rowChanged(*row);
    for (const auto &[conversation, id] : std::as_const(removed))
        if (!core.message(id))
            emit core.rowRemoved(conversation, id);
}

void RecordSyncSource::applyUpsert(const QString &entity, const QString &uid, const SyncFields &fields)
{
    if (entity == SyncEntities::devices) {
        if (!m_state)
            return;
        // A roster record lives under the uid of its own device id, nowhere else. A change
        // of some fields only (a rename, a removal mark) names no device: it belongs to the
        // roster row, or the merged record, already held under that uid.
        QString deviceId;
        if (fields.contains(QStringLiteral("device"))) {
            deviceId = SyncDevice::fromFields(fields, QString()).device;
        } else {
            const auto roster = m_state->roster();
            if (!roster)
                unreadable();
            for (const auto &row : *roster)
                if (SyncEntities::deviceUid(row.device) == uid)
                    deviceId = row.device;
            if (deviceId.isEmpty()) {
                const auto shadow = m_state->shadow(SyncEntities::devices, uid);
                if (!shadow.ok)
                    unreadable();
                if (shadow.value)
                    deviceId = shadow.value->value(QStringLiteral("device")).text();
            }
        }
        if (deviceId.isEmpty() || SyncEntities::deviceUid(deviceId) != uid)
            return;
        const auto existing = m_state->rosterEntry(deviceId);
        if (!existing.ok)
            unreadable();
        SyncDevice merged = existing.value ? *existing.value : SyncDevice{};
        merged = SyncDevice::fromFields([&] {
            SyncFields all = merged.fields();
            for (auto it = fields.begin(); it != fields.end(); ++it)
                all.insert(it.key(), *it);
            return all;
        }(), deviceId);
        if (!m_state->setRoster(merged))
            throw SyncFailure(syncSourceText("同步记录写入失败"));
        return;
    }
    const auto *table = descriptor(entity);
    if (!table)
        return;
    if (mirroredEntities.contains(entity))
        return; // imported by their own step, never written as records
    auto record = findByUid(*table, uid);
    const auto keyValue = fields.value(QStringLiteral("key"));
    const std::optional<QString> key =
        table->keyed && keyValue.kind() == SyncValue::Kind::string ? std::optional<QString>(keyValue.text()) : std::nullopt;
    if (!record && key) {
        bool ok = false;
        FetchDescriptor query;
        query.predicate = QueryField(table->schema->fields.at(table->schema->fieldIndex(QStringLiteral("key")))) == *key;
        query.limit = 1;
        const auto found = m_store.context().fetchRecords(*table->schema, query, &ok);
        if (!ok)
            unreadable();
        if (!found.isEmpty())
            record = found.first();
    }
    const bool created = !record;
    if (!record) {
        record = table->schema->make();
        if (table->initialise)
            table->initialise(*record);
        if (table->keyed)
            record->setField(QStringLiteral("key"), key.value_or(uid));
        if (table->schema->fieldIndex(QStringLiteral("id")) >= 0)
            record->setField(QStringLiteral("id"), takeRecordNumber(m_store, table->schema->typeName));
        record->setField(QStringLiteral("uid"), uid);
        m_store.context().insert(record);
    }
    // A keyed record found by its key takes the circle's uid for it.
    record->setField(QStringLiteral("uid"), uid);
    SyncFields rest = fields;
    if (table->keyed)
        rest.remove(QStringLiteral("key")); // the key of an existing record never changes
    decodeFields(*table, *record, uid, rest);
    if (entity == QLatin1String("messages")) {
        const qint64 id = record->field(QStringLiteral("id")).toLongLong();
        if (created)
            m_appendedRows.insert(id);
        else
            m_changedRows.insert(id);
    }
}

bool RecordSyncSource::eraseAll()
{
    if (!m_store.deleteAllRecords())
        return false;
    QDir images(m_imageDir);
    const bool removed = !images.exists() || images.removeRecursively();
    // Rows of files that are gone would count as pictures this device has: forget them, so
    // the pictures come back from the relay.
    if (m_state)
        m_state->run(QStringLiteral("DELETE FROM blob"));
    m_nameHashes.clear();
    return removed;
}

void RecordSyncSource::resolvePendingRefs()
{
    if (!m_state)
        return;
    bool changed = resolveExtraImages();
    const auto rows = m_state->pendingRefs();
    if (!rows) {
        if (changed)
            save();
        return;
    }
    for (const auto &row : *rows) {
        const auto *holderTable = descriptor(row.entity);
        if (!holderTable)
            continue;
        const SyncFieldDescriptor *field = nullptr;
        for (const auto &candidate : holderTable->fields)
            if ((candidate.kind == K::reference || candidate.kind == K::image) && candidate.name == row.field)
                field = &candidate;
        if (!field)
            continue;
        try {
            if (field->kind == K::image) {
                const auto hash = imageHash(row.target);
                const auto local = hash ? localImage(*hash) : std::nullopt;
                if (!local)
                    continue;
                if (const auto holder = findByUid(*holderTable, row.uid))
                    holder->setField(field->modelField, *local);
                if (m_state->clearPendingRef(row.entity, row.uid, row.field))
                    changed = true;
                continue;
            }
            const auto holder = findByUid(*holderTable, row.uid);
            const auto target = holder ? findByUid(*descriptor(field->target), row.target) : nullptr;
            if (!holder || !target)
                continue;
            holder->setField(field->modelField, target->field(QStringLiteral("id")));
            if (m_state->clearPendingRef(row.entity, row.uid, row.field))
                changed = true;
        } catch (const SyncFailure &) {
            // Left waiting; the next pass tries again.
        }
    }
    if (changed)
        save();
}

void RecordSyncSource::mirrorShadow(const QString &entity, SyncLocalSnapshot &out)
{
    if (!m_state)
        return;
    const auto shadow = m_state->shadowRecords(entity);
    if (!shadow)
        return; // not read: left incomplete
    out.records[entity] = *shadow;
    out.complete.insert(entity);
    mergeLocalKeys(entity, out.records[entity]);
    // The family secrets record: what the family circle object says now, over what the
    // circle last agreed on; nothing to say leaves the record as it is.
    if (entity == SyncEntities::secrets && m_familySecrets.fields) {
        const SyncFields fields = m_familySecrets.fields();
        if (!fields.isEmpty()) {
            SyncFields &record = out.records[entity][stableUid(SyncEntities::secrets, QStringLiteral("family"))];
            for (auto it = fields.cbegin(); it != fields.cend(); ++it)
                record.insert(it.key(), it.value());
        }
    }
}

std::optional<QString> RecordSyncSource::exportCard(const std::optional<QString> &text)
{
    auto card = readCard(text);
    if (!card)
        return text;
    nlohmann::json &json = card->json;
    const auto id = json.find("id");
    if (id != json.end() && id->is_number()) {
        const qint64 n = id->is_number_float() ? qint64(id->get<double>()) : id->get<qint64>();
        const auto target = uidOf(card->entity, n);
        if (target && !target->isEmpty())
            json["uid"] = SyncJson::utf8(*target);
    }
    json["id"] = nullptr;
    return QString::fromUtf8(SyncJson::dump(json));
}

std::optional<QString> RecordSyncSource::importCard(const std::optional<QString> &text)
{
    auto card = readCard(text);
    if (!card)
        return text;
    nlohmann::json &json = card->json;
    const auto uid = json.find("uid");
    std::optional<qint64> local;
    if (uid != json.end() && uid->is_string()) {
        if (const auto record = findByUid(*descriptor(card->entity), SyncJson::text(uid->get<std::string>())))
            local = record->field(QStringLiteral("id")).toLongLong();
    }
    if (local)
        json["id"] = *local;
    else
        json["id"] = nullptr;
    return QString::fromUtf8(SyncJson::dump(json));
}

std::optional<QString> RecordSyncSource::uidOf(const QString &entity, qint64 id)
{
    if (m_loadedUids) {
        const auto map = m_loadedUids->value(entity);
        return map.contains(id) ? std::optional<QString>(map.value(id)) : std::nullopt;
    }
    const auto *table = descriptor(entity);
    if (!table)
        return std::nullopt;
    bool ok = false;
    FetchDescriptor query;
    query.predicate = QueryField(table->schema->fields.at(table->schema->fieldIndex(QStringLiteral("id")))) == id;
    query.limit = 1;
    const auto found = m_store.context().fetchRecords(*table->schema, query, &ok);
    if (!ok)
        unreadable(); // never a null reference for a target that could not be read
    if (found.isEmpty())
        return std::nullopt;
    return found.first()->field(QStringLiteral("uid")).toString();
}
