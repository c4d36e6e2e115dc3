/*
 * Turns the store's records into one JSON document and such a document back into records, both
 * driven by a table built from the model schemas plus a few overrides. Writing runs from snapshot,
 * which fetches the records and maps them to JSON elements, to encode, which prints them. Reading
 * runs from decode, which keeps the elements that meet the table's presence and type rules, to
 * records, which builds model objects from them. Arrays are matched to kinds by position, so
 * arrays[i] belongs to kinds()[i]. Elements must pass decode's check before conversion, because
 * toRecord reads most values without testing their type again.
 */
#include "BackupData.h"

#include "DataStore.h"
#include "Day.h"
#include "RecordReplacement.h"
#include "Records.h"
#include "Uid.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// An exception to what kind() derives from the schema for one field, matched by the field's schema
// name. A null key keeps that name as the JSON key.
struct Override
{
    const char *field;
    const char *key = nullptr;
    BackupFieldRole role = BackupFieldRole::Plain;
    // Can only loosen the rule: kind() ORs it with what the field type already allows, so false
    // does not make an optional type required.
    bool optional = false;
};

// Short names for the table in kinds(). The trailing underscore keeps Day_ apart from the class
// Day used further down.
constexpr BackupFieldRole Day_ = BackupFieldRole::Day;
constexpr BackupFieldRole Image_ = BackupFieldRole::Image;
constexpr BackupFieldRole ImageList_ = BackupFieldRole::ImageList;
constexpr BackupFieldRole Plain_ = BackupFieldRole::Plain;

// These types are left out of an element when the record has no value, and may be missing or null
// when read back.
bool isOptionalType(FieldType type)
{
    switch (type) {
    case FieldType::OptionalText:
    case FieldType::OptionalInteger:
    case FieldType::OptionalReal:
    case FieldType::OptionalTime:
        return true;
    default:
        return false;
    }
}

// Builds the table row of one model by walking its schema, so a field added to a model enters the
// backup without an edit here. Such a field is required on reading unless its type is optional or
// a text list, or an override says so; otherwise elements lacking its key are dropped whole by
// decode.
template<typename Model>
BackupKind kind(const char *key, std::initializer_list<Override> overrides, const char *uidNamespace = nullptr)
{
    BackupKind k;
    k.key = key;
    k.schema = &Model::staticSchema();
    // Without a namespace a record is identified by its number in "id"; with one, by its text in
    // "key", from which the uid is then derived.
    k.numbered = uidNamespace == nullptr;
    if (uidNamespace)
        k.uidNamespace = QLatin1String(uidNamespace);
    const auto &fields = k.schema->fields;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldInfo &info = fields.at(i);
        if (info.name == QLatin1String("uid")) {
            // The uid stays out of the field list because toElement and toRecord handle it on
            // their own, by rules that differ between numbered and keyed kinds.
            k.uidIndex = i;
            continue;
        }
        if (info.name == QLatin1String("id"))
            k.idIndex = i;
        if (info.name == QLatin1String("key"))
            k.keyIndex = i;
        BackupField f;
        f.index = i;
        f.key = info.name.toStdString();
        f.type = info.type;
        // A text list may be missing on reading, though toElement always writes one, empty or not.
        f.optional = isOptionalType(info.type) || info.type == FieldType::TextList;
        for (const Override &o : overrides) {
            if (info.name != QLatin1String(o.field))
                continue;
            if (o.key)
                f.key = o.key;
            f.role = o.role;
            f.optional = f.optional || o.optional;
        }
        // A skipped field is neither written nor read, so a restored record keeps the model's
        // default for it.
        if (f.role != BackupFieldRole::Skipped)
            k.fields << f;
    }
    return k;
}

constexpr qint64 noNumber = std::numeric_limits<qint64>::min();

// The parser stores non-negative numbers as unsigned, so those need a range check:
// 9223372036854775807 passes, while 9223372036854775808 would turn negative when read as qint64
// and is refused. A number written as 5.0 is a float and fails too.
bool isInteger(const json &v)
{
    if (v.is_number_integer() && !v.is_number_unsigned())
        return true;
    return v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
}

bool fits(const json &v, const BackupField &f)
{
    // The role goes before the type: a day is a number in the record but text in the JSON, so
    // checking its field type would refuse valid days.
    if (f.role == BackupFieldRole::Day)
        return v.is_string();
    switch (f.type) {
    case FieldType::Text:
    case FieldType::OptionalText:
        return v.is_string();
    case FieldType::Integer:
    case FieldType::OptionalInteger:
    case FieldType::Time:
    case FieldType::OptionalTime:
        return isInteger(v);
    case FieldType::Real:
    case FieldType::OptionalReal:
        // Whole numbers count as well, so a real field accepts both 3 and 3.5.
        return v.is_number();
    case FieldType::Boolean:
        return v.is_boolean();
    case FieldType::TextList:
        if (!v.is_array())
            return false;
        for (const json &e : v)
            if (!e.is_string())
                return false;
        return true;
    }
    return false;
}

// The element reader: an object whose keys keep their presence rules.
bool readable(const json &element, const BackupKind &kind)
{
    if (!element.is_object())
        return false;
    const auto uid = element.find("uid");
    // A missing or null uid is fine, since toRecord supplies one. Only a uid of another type
    // rejects the element.
    if (uid != element.end() && !uid->is_null() && !uid->is_string())
        return false;
    for (const BackupField &f : kind.fields) {
        const auto it = element.find(f.key);
        // Null counts as missing. Being optional excuses absence only: a value of the wrong type
        // still rejects the whole element below.
        if (it == element.end() || it->is_null()) {
            if (!f.optional)
                return false;
            continue;
        }
        if (!fits(*it, f))
            return false;
    }
    return true;
}

// Throws a json exception if the value is not a string, so callers test the type first or rely on
// readable having done so.
QString text(const json &v)
{
    return QString::fromStdString(v.get<std::string>());
}

std::optional<QString> optionalText(const json &element, const std::string &key)
{
    const auto it = element.find(key);
    if (it == element.end() || !it->is_string())
        return std::nullopt;
    return text(*it);
}

// An invalid time becomes 0, the start of 1970 in UTC, so that a required time key still gets a
// number.
qint64 timeMs(const QVariant &v)
{
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t.toMSecsSinceEpoch() : 0;
}

json stringList(const QStringList &list)
{
    json out = json::array();
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

// Entries for which imageName gives no name are dropped, so the result can be shorter than the
// input.
QStringList imageNameList(const QStringList &paths)
{
    QStringList out;
    for (const QString &p : paths)
        if (const auto name = BackupData::imageName(p))
            out << *name;
    return out;
}

// Maps one record to its JSON element. The role is looked at first, and the roles handled in that
// switch go straight on to the next field; the rest are written by field type. Throws BackupError
// for a number JSON cannot hold. personNumbers, when given, holds the ids of the existing people.
json toElement(const PersistentRecord &record, const BackupKind &kind, bool includeFiles,
               const QSet<qint64> *personNumbers)
{
    json out = json::object();
    out["uid"] = record.field(kind.uidIndex).toString().toStdString();
    for (const BackupField &f : kind.fields) {
        const QVariant v = record.field(f.index);
        const bool absent = !v.isValid() || v.isNull();
        switch (f.role) {
        case BackupFieldRole::Image:
            // Without files a single image loses its key altogether, while an image list is still
            // written as an empty array. Either way no name points to a picture that is not in the
            // backup.
            if (includeFiles)
                if (const auto name = BackupData::imageName(absent ? std::nullopt : std::optional(v.toString())))
                    out[f.key] = name->toStdString();
            continue;
        case BackupFieldRole::ImageList:
            out[f.key] = stringList(includeFiles ? imageNameList(v.toStringList()) : QStringList());
            continue;
        case BackupFieldRole::Day:
            // The stored day number is written as text, and toRecord parses it back with
            // Day::parse. The result can be dereferenced because dayText returns none only for a
            // missing number.
            if (!absent)
                out[f.key] = BackupData::dayText(v.toLongLong())->toStdString();
            continue;
        default:
            break;
        }
        if (absent && isOptionalType(f.type))
            continue;
        switch (f.type) {
        case FieldType::Text:
        case FieldType::OptionalText:
            out[f.key] = v.toString().toStdString();
            break;
        case FieldType::Integer:
        case FieldType::OptionalInteger:
            out[f.key] = v.toLongLong();
            break;
        case FieldType::Real:
        case FieldType::OptionalReal: {
            const double d = v.toDouble();
            // JSON has no NaN or infinity, and the library would write null instead, which
            // readable refuses for a required field. Failing here keeps the record from being lost
            // unnoticed at restore.
            if (!std::isfinite(d))
                throw BackupError(QCoreApplication::translate("Backup", "有一条记录的数字无法写入备份"));
            out[f.key] = d;
            break;
        }
        case FieldType::Boolean:
            out[f.key] = v.toBool();
            break;
        case FieldType::Time:
        case FieldType::OptionalTime:
            out[f.key] = timeMs(v);
            break;
        case FieldType::TextList:
            out[f.key] = stringList(v.toStringList());
            break;
        }
    }
    // A plan names its person only while that person exists.
    if (personNumbers && kind.schema == &PlanRecord::staticSchema()) {
        // Only the written element loses the link; the record in the store is untouched.
        const auto it = out.find("personId");
        if (it != out.end() && !personNumbers->contains(it->get<qint64>()))
            out.erase(it);
    }
    return out;
}

// Text other than the three known rules, including the empty text toRecord passes for a missing
// key, falls back to no repeat. Matching is case-sensitive, so "monthly" becomes "NONE".
QString repeatRule(const QString &raw)
{
    if (raw == QLatin1String("NONE") || raw == QLatin1String("MONTHLY") || raw == QLatin1String("YEARLY"))
        return raw;
    return QStringLiteral("NONE");
}

bool isUuidText(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // 36 is the 32 hex digits plus four hyphens. The size test is needed beside the pattern
    // because "$" also matches before a final newline, which would let 37 characters through.
    return text.size() == 36 && pattern.match(text).hasMatch();
}

// The record of one element; null when a required day cannot be read.
std::shared_ptr<PersistentRecord> toRecord(const json &element, const BackupKind &kind, const Day &today,
                                           const QDateTime &now)
{
    // Starts from the model's defaults, which remain wherever the element has no value and the
    // field's role sets none.
    auto record = kind.schema->make();
    for (const BackupField &f : kind.fields) {
        const auto it = element.find(f.key);
        const bool absent = it == element.end() || it->is_null();
        switch (f.role) {
        case BackupFieldRole::Day: {
            const auto day = absent ? std::nullopt : Day::parse(text(*it), today);
            // An optional day that is missing or unreadable becomes an empty value; a required one
            // gives up the whole record, which records() then leaves out.
            if (!day && !f.optional)
                return nullptr;
            record->setField(f.index, day ? QVariant(day->dayNumber()) : QVariant());
            continue;
        }
        case BackupFieldRole::Image: {
            // Reduced to the last path component on reading as well, so an element holding
            // "a/b/c.jpg" yields "c.jpg" whatever wrote it.
            const auto name = BackupData::imageName(optionalText(element, f.key));
            record->setField(f.index, name ? QVariant(*name) : QVariant());
            continue;
        }
        case BackupFieldRole::ImageList: {
            QStringList paths;
            if (!absent)
                for (const json &e : *it)
                    paths << text(e);
            record->setField(f.index, imageNameList(paths));
            continue;
        }
        case BackupFieldRole::Repeat:
            record->setField(f.index, repeatRule(absent ? QString() : text(*it)));
            continue;
        case BackupFieldRole::RestoreTime:
            // The element's own time is ignored: the record gets the moment of restoring, which
            // records() passes in once for all records.
            record->setField(f.index, now);
            continue;
        default:
            break;
        }
        if (absent)
            continue; // the model's default
        switch (f.type) {
        case FieldType::Text:
        case FieldType::OptionalText:
            record->setField(f.index, text(*it));
            break;
        case FieldType::Integer:
        case FieldType::OptionalInteger:
            record->setField(f.index, it->get<qint64>());
            break;
        case FieldType::Real:
        case FieldType::OptionalReal:
            record->setField(f.index, it->get<double>());
            break;
        case FieldType::Boolean:
            record->setField(f.index, it->get<bool>());
            break;
        case FieldType::Time:
        case FieldType::OptionalTime:
            record->setField(f.index, QDateTime::fromMSecsSinceEpoch(it->get<qint64>(), QTimeZone::utc()));
            break;
        case FieldType::TextList: {
            QStringList list;
            for (const json &e : *it)
                list << text(e);
            record->setField(f.index, list);
            break;
        }
        }
    }
    // This must follow the loop, since a keyed record's uid is computed from the key field just
    // set. A numbered record gets a new uid here, which records() replaces if the backup holds a
    // usable one for that number.
    if (kind.numbered)
        record->setField(kind.uidIndex, newUid());
    else
        record->setField(kind.uidIndex, stableUid(kind.uidNamespace, record->field(kind.keyIndex).toString()));
    return record;
}

// Whether brackets outside strings nest deeper than `limit`; malformed text is the parser's.
bool nestsDeeperThan(const QByteArray &bytes, int limit)
{
    // Brackets inside strings are text and must not count. In "a\"[" the backslash marks the next
    // quote as escaped, so the string goes on and the bracket is skipped. Comparing single bytes
    // works for UTF-8, whose multi-byte characters contain no ASCII bytes.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Returns at the first bracket past the limit without reading the rest: with a limit
            // of 2, "[[[" stops at the third.
            if (++depth > limit)
                return true;
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return false;
}

// Hands the writer's text straight to a byte array.
class ByteArrayOutput : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    explicit ByteArrayOutput(QByteArray &out) : m_out(out) {}
    void write_character(char c) override { m_out.append(c); }
    void write_characters(const char *s, std::size_t length) override { m_out.append(s, qsizetype(length)); }

private:
    // A reference, so the byte array has to outlive the writer that uses this adapter.
    QByteArray &m_out;
};

const std::vector<json> &emptyArray()
{
    // Static, so the reference handed out by the const array() stays valid after the call.
    static const std::vector<json> empty;
    return empty;
}

} // namespace

// One array per kind from the start, empty or not, which lets the other methods index by a kind's
// position without checking the size.
BackupData::BackupData() : arrays(kinds().size()) {}
BackupData::BackupData(const BackupData &) = default;
BackupData::BackupData(BackupData &&) noexcept = default;
BackupData &BackupData::operator=(const BackupData &) = default;
BackupData &BackupData::operator=(BackupData &&) noexcept = default;
BackupData::~BackupData() = default;

// The table behind reading and writing, built once on first use. Its order fixes the positions in
// arrays and the order in which snapshot fetches, but not the order in the written text, which
// encode sorts by key.
const QList<BackupKind> &BackupData::kinds()
{
    static const QList<BackupKind> all = [] {
        QList<BackupKind> k;
        k << kind<Memory>("memories", {});
        k << kind<Document>("documents", {{"issuedAt", nullptr, Day_}, {"expiry", nullptr, Day_},
                                          {"imagePath", nullptr, Image_}, {"extraImages", nullptr, ImageList_}});
        // A field marked true may be missing from an element, in which case toRecord leaves the
        // model's default. Without the mark, one missing key would drop the whole person.
        k << kind<Person>("people", {{"scope", nullptr, BackupFieldRole::Skipped},
                                     {"gender", nullptr, Plain_, true},
                                     {"bloodType", nullptr, Plain_, true},
                                     {"allergies", nullptr, Plain_, true},
                                     {"address", nullptr, Plain_, true},
                                     {"lunarBirthday", nullptr, Plain_, true},
                                     {"realName", nullptr, Plain_, true},
                                     {"city", nullptr, Plain_, true},
                                     {"occupation", nullptr, Plain_, true},
                                     {"medications", nullptr, Plain_, true},
                                     {"conditions", nullptr, Plain_, true},
                                     {"eyesight", nullptr, Plain_, true}});
        // The second entry gives the JSON key where it differs from the field name: repeatRule is
        // stored as "repeat". Renaming such a key would stop existing backups from matching.
        k << kind<Reminder>("reminders", {{"date", nullptr, Day_}, {"repeatRule", "repeat", BackupFieldRole::Repeat}});
        k << kind<ExpenseRecord>("expenses", {{"date", nullptr, Day_}});
        k << kind<MoodRecord>("moods", {{"date", nullptr, Day_}});
        k << kind<HealthRecord>("health", {});
        k << kind<Meal>("meals", {{"desc", "description"}, {"date", nullptr, Day_}, {"imagePath", nullptr, Image_}});
        k << kind<Note>("notes", {});
        k << kind<Goal>("goals", {{"targetDate", nullptr, Day_}});
        k << kind<GoalStep>("goalSteps", {{"dueDate", nullptr, Day_}});
        k << kind<PlanRecord>("plans", {{"status", nullptr, Plain_, true},
                                        {"logExpense", nullptr, Plain_, true},
                                        {"note", nullptr, Plain_, true}});
        k << kind<PlanEntryRecord>("planEntries", {{"date", nullptr, Day_}, {"data", nullptr, Plain_, true}});
        k << kind<AssetVaultRecord>("assetVault", {}, AssetVaultRecord::uidNamespace);
        k << kind<AssetRecord>("assets", {{"tags", nullptr, Plain_, true},
                                          {"notes", nullptr, Plain_, true},
                                          {"favorite", nullptr, Plain_, true},
                                          {"ext", nullptr, Plain_, true}});
        k << kind<AssetFieldRecord>("assetFields", {{"sort", nullptr, Plain_, true}, {"meta", nullptr, Plain_, true}});
        k << kind<AssetRelationRecord>("assetRelations", {{"note", nullptr, Plain_, true}});
        k << kind<UserCard>("cards", {}, UserCard::uidNamespace);
        // Keyed kinds pass their model's namespace, which also switches them to the uid derived
        // from the key.
        k << kind<ProfileEntry>("profile", {{"updatedAt", nullptr, BackupFieldRole::RestoreTime}},
                                ProfileEntry::uidNamespace);
        k << kind<Conversation>("conversations", {});
        k << kind<MessageRecord>("messages", {{"toolCallsJSON", "toolCallsJson"},
                                              {"cardJSON", "cardJson"},
                                              {"imagePath", nullptr, Image_},
                                              {"extraImages", nullptr, ImageList_},
                                              {"errorKind", nullptr, BackupFieldRole::Skipped},
                                              {"draft", nullptr, BackupFieldRole::Skipped}});
        return k;
    }();
    return all;
}

int BackupData::kindIndex(std::string_view key)
{
    const auto &all = kinds();
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).key == key)
            return i;
    return -1;
}

const std::vector<json> &BackupData::array(std::string_view key) const
{
    const int i = kindIndex(key);
    // An unknown key reads as an empty array here, whereas the overload below takes it as a
    // programming error and asserts.
    return i < 0 ? emptyArray() : arrays.at(std::size_t(i));
}

std::vector<json> &BackupData::array(std::string_view key)
{
    const int i = kindIndex(key);
    Q_ASSERT(i >= 0);
    return arrays.at(std::size_t(i));
}

QByteArray BackupData::encode(const BackupData &data)
{
    // The text of nlohmann's dump(2) of one document with sorted keys, escaping neither "/" nor
    // non-ASCII; the record arrays are written where they are instead of copied into that
    // document first, and the text goes straight into the bytes.
    QByteArray out;
    // Invalid UTF-8 is replaced rather than thrown on, so one damaged text does not stop the whole
    // backup.
    nlohmann::detail::serializer<json> writer(std::make_shared<ByteArrayOutput>(out), ' ',
                                             json::error_handler_t::replace);
    const auto &all = kinds();
    std::vector<std::pair<std::string_view, int>> keys; // a kind's index; -1 and -2 for the two scalars
    keys.reserve(std::size_t(all.size()) + 2);
    for (int i = 0; i < all.size(); ++i)
        keys.emplace_back(all.at(i).key, i);
    keys.emplace_back("exportedAt", -1);
    keys.emplace_back("version", -2);
    // Sorted by byte value, so capitals come before small letters: "assetVault" stands before
    // "assets", and "expenses" before "exportedAt". The views point into the static table and stay
    // valid throughout.
    std::sort(keys.begin(), keys.end());
    const json exportedAt = data.exportedAt.toStdString();
    const json version = data.version;
    out.append("{\n");
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const auto &[key, index] = keys.at(k);
        out.append("  \"").append(key.data(), qsizetype(key.size())).append("\": ");
        if (index < 0) {
            // The arguments are pretty printing on, ASCII escaping off, an indent step of 2 and
            // the current indent.
            writer.dump(index == -1 ? exportedAt : version, true, false, 2, 2);
        } else if (const auto &elements = data.arrays.at(std::size_t(index)); elements.empty()) {
            // An empty array has to be written on one line to match what dump(2) prints.
            out.append("[]");
        } else {
            out.append("[\n");
            for (std::size_t e = 0; e < elements.size(); ++e) {
                out.append("    ");
                // The writer puts no indent before the value's first line, hence the four spaces
                // added above. Starting from an indent of 4, it places members at 6 and the
                // closing brace back at 4.
                writer.dump(elements.at(e), true, false, 2, 4);
                out.append(e + 1 < elements.size() ? ",\n" : "\n");
            }
            out.append("  ]");
        }
        out.append(k + 1 < keys.size() ? ",\n" : "\n");
    }
    out.append('}');
    return out;
}

// Throws only for bytes that nest too deeply, do not parse or are not an object. Any other object
// is accepted, even an empty one, which gives version 1, no elements and recognised false, so
// callers need to look at recognised.
BackupData BackupData::decode(const QByteArray &bytes)
{
    // Deep nesting never belongs to a document; stop before it costs memory. A scan, not the
    // parser's callback: that one walks the whole enclosing array after every object it ends.
    if (nestsDeeperThan(bytes, 64))
        throw BackupError(BackupText::formatError());
    json doc;
    try {
        doc = json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const json::exception &) {
        throw BackupError(BackupText::formatError());
    }
    if (!doc.is_object())
        throw BackupError(BackupText::formatError());

    BackupData data;
    const auto version = doc.find("version");
    const bool integerVersion = version != doc.end() && isInteger(*version);
    data.version = integerVersion ? version->get<qint64>() : 1;
    const auto exported = doc.find("exportedAt");
    data.exportedAt = exported != doc.end() && exported->is_string() ? text(*exported) : QString();
    bool anyArray = false;
    const auto &all = kinds();
    for (int i = 0; i < all.size(); ++i) {
        const auto it = doc.find(all.at(i).key);
        // A missing key or a value that is not an array leaves that kind empty instead of failing
        // the document. Top-level keys outside the table are ignored.
        if (it == doc.end() || !it->is_array())
            continue;
        anyArray = true;
        auto &out = data.arrays.at(std::size_t(i));
        for (json &element : *it)
            if (readable(element, all.at(i)))
                out.push_back(std::move(element));
    }
    // Takes an integer version and at least one known key holding an array. An empty array is
    // enough, so the backup of an empty store is still recognised.
    data.recognised = integerVersion && anyArray;
    return data;
}

std::optional<QString> BackupData::dayText(std::optional<qint64> dayNumber)
{
    if (!dayNumber)
        return std::nullopt;
    return Day::fromDayNumber(*dayNumber).description();
}

// The last component of a path, or none when there is no file name to give. "a/b/" loses its
// trailing slash and gives "b"; "/" leaves nothing after the slash and gives none; references
// starting with "sha256:" are refused before any cutting.
std::optional<QString> BackupData::imageName(const std::optional<QString> &path)
{
    if (!path || path->isEmpty() || path->startsWith(QLatin1String("sha256:")))
        return std::nullopt;
    QString p = *path;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    const QString name = slash < 0 ? p : p.mid(slash + 1);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

// Each name once, in order of first appearance. The kinds and keys are listed by hand instead of
// being taken from the image roles in the table, so a new image field has to be added here too.
QStringList BackupData::imageNames() const
{
    QStringList out;
    QSet<QString> seen;
    auto add = [&](const json &element, const char *key) {
        const auto it = element.find(key);
        if (it == element.end())
            return;
        if (it->is_string()) {
            const QString name = text(*it);
            if (!seen.contains(name)) {
                seen.insert(name);
                out << name;
            }
        } else if (it->is_array()) {
            for (const json &e : *it)
                if (e.is_string() && !seen.contains(text(e))) {
                    seen.insert(text(e));
                    out << text(e);
                }
        }
    };
    for (const json &e : array("documents")) {
        add(e, "imagePath");
        add(e, "extraImages");
    }
    for (const json &e : array("messages")) {
        add(e, "imagePath");
        add(e, "extraImages");
    }
    for (const json &e : array("meals"))
        add(e, "imagePath");
    return out;
}

BackupData BackupData::snapshot(DataStore &store, bool includeFiles,
                                const std::function<void(qint64 done, qint64 total)> &progress)
{
    BackupData data;
    data.exportedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    ModelContext &context = store.context();
    QSet<qint64> personNumbers;
    {
        // The people are read ahead of everything else because toElement needs their ids to decide
        // whether a plan keeps its person.
        bool ok = true;
        for (const auto &person : context.fetch<Person>({}, &ok))
            personNumbers.insert(person->id());
        if (!ok)
            throw BackupError(QCoreApplication::translate("Backup", "记录暂时无法读取，请稍后再试"));
    }
    const auto &all = kinds();
    qint64 total = 0;
    qint64 done = 0;
    if (progress) {
        // A negative count is taken as 0, so it cannot lower the total.
        for (const BackupKind &k : all)
            total += std::max<qint64>(0, context.countRecords(*k.schema, std::nullopt));
        progress(0, total);
    }
    for (int i = 0; i < all.size(); ++i) {
        const BackupKind &k = all.at(i);
        FetchDescriptor descriptor;
        if (k.schema == &Reminder::staticSchema()) {
            // Done reminders are not backed up; the others are written by date.
            descriptor.predicate = Reminder::q(Reminder::f_done) == false;
            descriptor.sortBy = {Reminder::q(Reminder::f_date).ascending()};
        } else if (k.numbered && (k.schema == &PlanRecord::staticSchema() || k.schema == &PlanEntryRecord::staticSchema()
                                  || k.schema == &AssetRecord::staticSchema()
                                  || k.schema == &AssetFieldRecord::staticSchema()
                                  || k.schema == &AssetRelationRecord::staticSchema())) {
            // Fixes the order by number for these kinds. The remaining ones are written in the
            // order the fetch returns them.
            descriptor.sortBy = {QueryField(k.schema->fields.at(k.idIndex)).ascending()};
        }
        bool ok = true;
        const auto records = context.fetchRecords(*k.schema, descriptor, &ok);
        // A failed read ends the whole snapshot, since going on would produce a backup that
        // silently lacks this kind.
        if (!ok)
            throw BackupError(QCoreApplication::translate("Backup", "记录暂时无法读取，请稍后再试"));
        auto &out = data.arrays.at(std::size_t(i));
        out.reserve(records.size());
        for (const auto &record : records)
            out.push_back(toElement(*record, k, includeFiles, &personNumbers));
        done += qint64(records.size());
        if (progress)
            progress(std::min(done, total), total);
    }
    return data;
}

BackupData BackupData::restore(const QByteArray &bytes, DataStore &store)
{
    // Decoding comes first, so bytes that cannot be read throw before the store is touched.
    return restore(decode(bytes), store);
}

BackupData BackupData::restore(BackupData data, DataStore &store)
{
    // The data is moved in for the run and taken out again afterwards, which returns it to the
    // caller without copying the record arrays.
    RecordReplacement replacement(std::move(data));
    replacement.run(store);
    return replacement.takeData();
}

// Builds the records of each kind, at the same positions as kinds(), plus a counter for each
// numbered kind. The elements must have come through decode or snapshot, because the id and key
// are read without a presence check and a missing one throws.
BackupData::Records BackupData::records() const
{
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Records out;
    const auto &all = kinds();
    out.kinds.resize(std::size_t(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        const BackupKind &k = all.at(i);
        const auto &elements = arrays.at(std::size_t(i));
        auto &records = out.kinds.at(std::size_t(i));
        records.reserve(elements.size());
        QHash<qint64, QString> uids;
        QSet<qint64> numbers;
        QSet<QString> keys;
        qint64 highest = 0;
        // A separate first pass, because the uid for a number may stand in a later duplicate: if
        // the first entry with id 7 has no valid uid and the second has one, the record is built
        // from the first entry with the second's uid.
        for (const json &element : elements) {
            if (k.numbered) {
                const qint64 id = element.at("id").get<qint64>();
                // Counts every element, also duplicates and those dropped later for an unreadable
                // day. Ids 3, 9 and 7 give 9 even if the record with 9 is not restored.
                highest = qMax(highest, id);
                const auto uid = optionalText(element, "uid");
                if (uid && isUuidText(*uid) && !uids.contains(id))
                    uids.insert(id, uid->toLower());
            }
        }
        for (const json &element : elements) {
            // A repeated number or key would fail the save on the store's unique index: the
            // first entry wins.
            if (k.numbered) {
                const qint64 id = element.at("id").get<qint64>();
                if (numbers.contains(id))
                    continue;
                auto record = toRecord(element, k, today, now);
                if (!record)
                    continue;
                // Marked only once the record exists, so when the first entry's required day
                // cannot be read, a later entry with the same number can still take its place.
                // Keyed kinds mark the key before converting.
                numbers.insert(id);
                if (const auto uid = uids.constFind(id); uid != uids.constEnd())
                    record->setField(k.uidIndex, *uid);
                records.push_back(std::move(record));
            } else {
                const QString key = text(element.at("key"));
                if (keys.contains(key))
                    continue;
                keys.insert(key);
                if (auto record = toRecord(element, k, today, now))
                    records.push_back(std::move(record));
            }
        }
        // Added even when the kind has no elements, in which case the number is 0.
        if (k.numbered)
            out.counters << std::pair{k.schema->typeName, highest};
    }
    return out;
}
