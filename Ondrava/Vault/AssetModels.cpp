/*
 * Turns stored records into the plain values the vault works with, and writes tags, quotas and
 * field metadata back as JSON. AssetLibrary::fromRecords() is the main path: it groups fields by
 * asset, builds each Asset through Asset::fromRecord() and AssetField::fromRecord(), and keeps the
 * relations whose two ends exist. Reading is lenient throughout: an unknown key gets a fallback
 * and a malformed JSON member is dropped by itself. The key tables tie enumerators to stored text
 * by position, so tables and enums have to change together.
 */
#include "AssetModels.h"

#include "AppLanguage.h"
#include "AssetRecord.h"
#include "AssetService.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The interface's texts are keyed by their Chinese default; the dotted names of the
// labels stay beside them as comments for translators.
QString text(const char *chinese)
{
    return localizedText(QString::fromUtf8(chinese));
}

// A password's strength has its own words: "一般" is "Fair" here, where a mood's is "Okay".
const char *const kStrengthContext = "PasswordStrength";

QString strengthText(const char *chinese)
{
    return localizedText(QString::fromUtf8(chinese), kStrengthContext);
}

std::optional<nlohmann::json> parseObject(const QString &text)
{
    // What most fields hold, without the parser.
    if (text == u"{}")
        return nlohmann::json::object();
    // The false turns exceptions off: bad text comes back as a discarded value. Valid JSON that is
    // not an object, such as an array, is refused too, so callers can look up members without
    // checking.
    auto parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

// A missing member and one of another type both give none, so one odd member does not cost the
// caller the rest of the object.
std::optional<QString> stringMember(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// Accepts whole and fractional numbers alike, but only finite ones, so callers can compare and
// divide the result.
std::optional<double> numberMember(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    const double value = it->get<double>();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Whole part of a JSON number as a 64-bit integer; none outside that range.
std::optional<qint64> integerMember(const nlohmann::json &object, const char *name)
{
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number())
        return std::nullopt;
    // is_number_integer() is also true for unsigned numbers, which the parser uses for every
    // non-negative integer, so they are excluded here and range-checked below.
    if (it->is_number_integer() && !it->is_number_unsigned())
        return it->get<std::int64_t>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        // Beyond this bound the cast would turn a large positive number into a negative one.
        if (value > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(value);
    }
    // Cuts towards zero: 12.9 gives 12 and -12.9 gives -12.
    const double value = std::trunc(it->get<double>());
    // The upper bound is excluded because 2^63 is exact as a double but one too large for qint64,
    // and converting an out-of-range double is undefined. The lower bound, -2^63, still fits.
    if (!std::isfinite(value) || value < -9223372036854775808.0 || value >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(value);
}

// The position of the matching key is the enumerator's value. The comparison is exact, including
// case, and the array's size is deduced, so a longer table needs no change here.
template<typename Enum, std::size_t N>
std::optional<Enum> lookup(const char *const (&keys)[N], const QString &key)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (key == QLatin1String(keys[i]))
            return Enum(i);
    }
    return std::nullopt;
}

// Casts 0 to N-1, so the enum has to be numbered from 0 without gaps.
template<typename Enum, std::size_t N>
QList<Enum> allOf()
{
    QList<Enum> out;
    for (std::size_t i = 0; i < N; ++i)
        out << Enum(i);
    return out;
}

// Each table stands in the order of its enumerators, because key() indexes it and lookup() returns
// the position. The strings are the stored form: renaming one makes existing records fall back to
// the default type, and moving one gives them another meaning.
const char *const kindKeys[] = {"email", "social", "ai", "developer", "finance", "wallet", "server", "apiKey", "other", "note"};
const char *const fieldKeys[] = {"text", "username", "email", "password", "phone", "url", "totp", "apiKey", "secret", "note"};
const char *const relationKeys[] = {"recoveryEmail", "loginEmail", "signInWith", "phone", "twoFactor",
                                    "payment", "belongsTo", "alias", "other"};

} // namespace

namespace AssetKinds {

// Built on the first call and kept for the life of the program, so the reference stays valid; C++
// makes that initialisation thread-safe.
const QList<AssetKind> &all()
{
    static const QList<AssetKind> kinds = allOf<AssetKind, std::size(kindKeys)>();
    return kinds;
}

QString key(AssetKind kind)
{
    // The index is not checked, so the kind must be a real enumerator, as fromKey() and all()
    // give.
    return QLatin1String(kindKeys[int(kind)]);
}

// None for an unknown key: the caller picks the fallback, as Asset::fromRecord() does with
// `other`.
std::optional<AssetKind> fromKey(const QString &key)
{
    return lookup<AssetKind>(kindKeys, key);
}

// The text is looked up on every call rather than kept. Having no default case lets the compiler
// warn when a new kind lacks a label; the empty return is reached only by a value outside the
// enum.
QString label(AssetKind kind)
{
    switch (kind) {
    case AssetKind::email: return text("邮箱"); // asset.kind.email
    case AssetKind::social: return text("社交"); // asset.kind.social
    case AssetKind::ai: return text("AI 服务"); // asset.kind.ai
    case AssetKind::developer: return text("开发者"); // asset.kind.developer
    case AssetKind::finance: return text("金融支付"); // asset.kind.finance
    case AssetKind::wallet: return text("加密钱包"); // asset.kind.wallet
    case AssetKind::server: return text("服务器"); // asset.kind.server
    case AssetKind::apiKey: return text("API 密钥"); // asset.kind.apikey
    case AssetKind::other: return text("其他账号"); // asset.kind.other
    case AssetKind::note: return text("安全笔记"); // asset.kind.note
    }
    return {};
}

} // namespace AssetKinds

namespace AssetFieldTypes {

const QList<AssetFieldType> &all()
{
    static const QList<AssetFieldType> types = allOf<AssetFieldType, std::size(fieldKeys)>();
    return types;
}

QString key(AssetFieldType type)
{
    return QLatin1String(fieldKeys[int(type)]);
}

// None for an unknown key; AssetField::fromRecord() then treats the field as plain text.
std::optional<AssetFieldType> fromKey(const QString &key)
{
    return lookup<AssetFieldType>(fieldKeys, key);
}

QString label(AssetFieldType type)
{
    switch (type) {
    case AssetFieldType::text: return text("文本"); // asset.field.text
    case AssetFieldType::username: return text("用户名"); // asset.field.username
    case AssetFieldType::email: return text("邮箱"); // asset.field.email
    case AssetFieldType::password: return text("密码"); // asset.field.password
    case AssetFieldType::phone: return text("手机号"); // asset.field.phone
    case AssetFieldType::url: return text("网址"); // asset.field.url
    case AssetFieldType::totp: return text("2FA 密钥"); // asset.field.totp
    case AssetFieldType::apiKey: return text("API Key"); // asset.field.apikey
    case AssetFieldType::secret: return text("机密文本"); // asset.field.secret
    case AssetFieldType::note: return text("备注"); // asset.field.note
    }
    return {};
}

// Decides which values AssetField::fromRecord() withholds, so a new type with confidential content
// has to be added here. Notes are not among them: their values are carried along.
bool isSecret(AssetFieldType type)
{
    return type == AssetFieldType::password || type == AssetFieldType::totp || type == AssetFieldType::apiKey
           || type == AssetFieldType::secret;
}

} // namespace AssetFieldTypes

namespace AssetRelationTypes {

const QList<AssetRelationType> &all()
{
    static const QList<AssetRelationType> types = allOf<AssetRelationType, std::size(relationKeys)>();
    return types;
}

QString key(AssetRelationType type)
{
    return QLatin1String(relationKeys[int(type)]);
}

// None for an unknown key; AssetLibrary::fromRecords() then keeps the relation as `other`.
std::optional<AssetRelationType> fromKey(const QString &key)
{
    return lookup<AssetRelationType>(relationKeys, key);
}

QString label(AssetRelationType type)
{
    switch (type) {
    case AssetRelationType::recoveryEmail: return text("验证 / 找回邮箱"); // asset.rel.recovery
    case AssetRelationType::loginEmail: return text("登录邮箱"); // asset.rel.login
    case AssetRelationType::signInWith: return text("第三方登录 (SSO)"); // asset.rel.sso
    case AssetRelationType::phone: return text("绑定手机号"); // asset.rel.phone
    case AssetRelationType::twoFactor: return text("2FA 验证"); // asset.rel.2fa
    case AssetRelationType::payment: return text("付款方式"); // asset.rel.payment
    case AssetRelationType::belongsTo: return text("隶属于"); // asset.rel.belongs
    case AssetRelationType::alias: return text("同一邮箱 · 别名"); // asset.rel.alias
    case AssetRelationType::other: return text("其他依赖"); // asset.rel.other
    }
    return {};
}

// Words the same relation from its other end: what one asset calls its login email, the email
// account lists as serving as a login email.
QString reverseLabel(AssetRelationType type)
{
    switch (type) {
    case AssetRelationType::recoveryEmail: return text("作为验证邮箱"); // asset.relb.recovery
    case AssetRelationType::loginEmail: return text("作为登录邮箱"); // asset.relb.login
    case AssetRelationType::signInWith: return text("作为登录方式"); // asset.relb.sso
    case AssetRelationType::phone: return text("作为绑定手机"); // asset.relb.phone
    case AssetRelationType::twoFactor: return text("提供 2FA"); // asset.relb.2fa
    case AssetRelationType::payment: return text("为其付款"); // asset.relb.payment
    case AssetRelationType::belongsTo: return text("包含"); // asset.relb.belongs
    case AssetRelationType::alias: return label(type); // symmetric: the forward wording
    case AssetRelationType::other: return text("被依赖"); // asset.relb.other
    }
    return {};
}

QColor color(AssetRelationType type)
{
    // One colour per relation type, in the order of relationKeys; a new type needs an entry here
    // as well. fromRgb() ignores the alpha byte, so six digits give an opaque colour.
    static const QRgb colors[] = {0x2F9BEA, 0x3D6FE0, 0x7B6CF6, 0x1FB5A6, 0xE3A21A, 0xF07A45, 0xC856E0, 0x2E9E6A, 0x8A94A6};
    return QColor::fromRgb(colors[int(type)]);
}

} // namespace AssetRelationTypes

// Values that are not set leave their key out, so fromJSON() reads them back as not set rather
// than as empty or zero.
QString AssetFieldMeta::toJSON() const
{
    nlohmann::json object = nlohmann::json::object();
    if (changedAt)
        object["at"] = *changedAt;
    if (fingerprint)
        object["fp"] = fingerprint->toStdString();
    if (strength)
        object["s"] = strength->toStdString();
    // dump() throws when a string is not valid UTF-8; the metadata is then written as an empty
    // object instead of the exception reaching the caller.
    try {
        return QString::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("{}");
    }
}

// Never fails: unreadable text gives metadata with nothing set, and each member is read
// independently of the others.
AssetFieldMeta AssetFieldMeta::fromJSON(const QString &text)
{
    AssetFieldMeta meta;
    const auto object = parseObject(text);
    if (!object)
        return meta;
    meta.strength = stringMember(*object, "s");
    meta.fingerprint = stringMember(*object, "fp");
    meta.changedAt = integerMember(*object, "at");
    return meta;
}

AssetField AssetField::fromRecord(const AssetFieldRecord &record)
{
    AssetField field;
    field.id = record.id();
    field.uid = record.uid();
    field.label = record.label();
    field.type = AssetFieldTypes::fromKey(record.type()).value_or(AssetFieldType::text);
    // The prefix is tested as well as the type, because a field of unknown type has just become
    // plain text and its value may still be sealed.
    const bool sealed = AssetFieldTypes::isSecret(field.type) || record.value().startsWith(QLatin1String(sealedPrefix));
    field.value = sealed ? QString() : record.value();
    // Taken from the record, not from the value above, so a withheld secret can still be told from
    // a field left empty.
    field.hasValue = !record.value().isEmpty();
    const AssetFieldMeta meta = AssetFieldMeta::fromJSON(record.meta());
    field.strength = meta.strength;
    field.fingerprint = meta.fingerprint;
    field.changedAt = meta.changedAt;
    return field;
}

// Stamped with the current time, whereas a quota read without a stored time gets 0.
AssetQuota AssetQuota::make()
{
    AssetQuota quota;
    quota.updatedAt = QDateTime::currentMSecsSinceEpoch();
    return quota;
}

QString AssetQuota::toJSON() const
{
    nlohmann::json object = nlohmann::json::object();
    // JSON has no infinity or NaN and the library would write null for them, so such a number is
    // left out, as one that is not set.
    if (limit && std::isfinite(*limit))
        object["limit"] = *limit;
    // The texts and the update time are written even when empty or zero; only the optional values
    // can be missing from the object.
    object["monthlyCost"] = monthlyCost.toStdString();
    object["plan"] = plan.toStdString();
    if (renewAt)
        object["renewAt"] = *renewAt;
    if (resetAt)
        object["resetAt"] = *resetAt;
    object["source"] = source.toStdString();
    object["unit"] = unit.toStdString();
    object["updatedAt"] = updatedAt;
    if (used && std::isfinite(*used))
        object["used"] = *used;
    try {
        return QString::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("{}");
    }
}

// None means there is no quota: no text, or text that is not a JSON object. An empty object is
// still a quota, with no numbers and "manual" as its source.
std::optional<AssetQuota> AssetQuota::fromJSON(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto object = parseObject(*text);
    if (!object)
        return std::nullopt;
    AssetQuota quota;
    quota.plan = stringMember(*object, "plan").value_or(QString());
    quota.unit = stringMember(*object, "unit").value_or(QString());
    quota.monthlyCost = stringMember(*object, "monthlyCost").value_or(QString());
    quota.used = numberMember(*object, "used");
    quota.limit = numberMember(*object, "limit");
    quota.resetAt = integerMember(*object, "resetAt");
    quota.renewAt = integerMember(*object, "renewAt");
    quota.updatedAt = integerMember(*object, "updatedAt").value_or(0);
    quota.source = stringMember(*object, "source").value_or(QStringLiteral("manual"));
    return quota;
}

// None without both numbers or with a limit of zero or less, which could not be divided by
// sensibly. Rounded down, so 999 of 1000 gives 99 and 100 appears only once the limit is reached.
// Clamped before the cast to int: 150 of 100 gives 100, a negative use gives 0, and a huge ratio
// cannot overflow.
std::optional<int> AssetQuota::percent() const
{
    if (!used || !limit || !(*limit > 0) || !std::isfinite(*used) || !std::isfinite(*limit))
        return std::nullopt;
    // Multiplied before dividing: 29 / 100 × 100 is 28.999…, 29 × 100 / 100 is exactly 29.
    return int(std::clamp(std::floor(*used * 100.0 / *limit), 0.0, 100.0));
}

// The list of fields is taken by value, so sorting it leaves the caller's order alone.
Asset Asset::fromRecord(const AssetRecord &record, QList<std::shared_ptr<AssetFieldRecord>> fields)
{
    Asset asset;
    asset.id = record.id();
    asset.uid = record.uid();
    asset.title = record.title();
    asset.serviceId = record.serviceId();
    asset.notes = record.notes();
    asset.favorite = record.favorite();
    asset.ext = record.ext();
    asset.kind = AssetKinds::fromKey(record.kind()).value_or(AssetKind::other);
    // Equal sort numbers are settled by id, so the order is the same on every read. login() relies
    // on it, since it takes the first field that fits.
    std::stable_sort(fields.begin(), fields.end(), [](const auto &a, const auto &b) {
        return a->sort() != b->sort() ? a->sort() < b->sort() : a->id() < b->id();
    });
    asset.fields.reserve(fields.size());
    for (const auto &field : fields)
        asset.fields << AssetField::fromRecord(*field);
    asset.tags = decodeTags(record.tags());
    asset.quota = AssetQuota::fromJSON(record.quota());
    return asset;
}

// The first username, email or phone in field order that has a value, with no preference among the
// three types. A sealed value is empty here and is passed over.
QString Asset::login() const
{
    for (const AssetField &field : fields) {
        if ((field.type == AssetFieldType::username || field.type == AssetFieldType::email
             || field.type == AssetFieldType::phone)
            && !field.value.isEmpty())
            return field.value;
    }
    return {};
}

// Goes by the stored service id alone, unlike service(), which also tries the title. An asset
// merely titled like a known service therefore keeps its own title.
QString Asset::displayName() const
{
    if (const AssetService *entry = AssetService::find(serviceId))
        return currentLanguage() == QLatin1String("en") ? entry->en : entry->zh;
    return title;
}

const AssetService *Asset::service() const
{
    if (const AssetService *entry = AssetService::find(serviceId))
        return entry;
    return AssetService::match(title);
}

QColor Asset::color() const
{
    if (const AssetService *entry = service())
        return QColor::fromRgb(QRgb(entry->color));
    // The 8 is the number of colours in assetPalette() and has to follow it. The title "AB" hashes
    // to 2081, which leaves 1, so it gets the second colour; renaming an asset can change its
    // colour.
    return assetPalette().at(stableHash(title) % 8);
}

AssetLibrary AssetLibrary::fromRecords(const QList<std::shared_ptr<AssetRecord>> &assets,
                                       const QList<std::shared_ptr<AssetFieldRecord>> &fields,
                                       const QList<std::shared_ptr<AssetRelationRecord>> &relations)
{
    // Grouped once, so the fields need not be searched again for every asset. Fields whose asset
    // is missing stay in their group and are never picked up.
    QHash<qint64, QList<std::shared_ptr<AssetFieldRecord>>> groups;
    for (const auto &field : fields)
        groups[field->assetId()] << field;
    QSet<qint64> ids;
    for (const auto &asset : assets)
        ids.insert(asset->id());

    QList<std::pair<qint64, std::shared_ptr<AssetRecord>>> ordered;
    ordered.reserve(assets.size());
    for (const auto &asset : assets) {
        // The stored instant: its local form would cost a time-zone lookup for every asset.
        const QDateTime created = asset->field(AssetRecord::f_createdAt).toDateTime();
        // An asset without a valid creation time counts as created at 0, the start of 1970, and so
        // comes before those created later.
        ordered.append({created.isValid() ? created.toMSecsSinceEpoch() : 0, asset});
    }
    // The id settles equal times, so the order does not depend on how the store returned the
    // records.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second->id() < b.second->id();
    });

    AssetLibrary library;
    library.assets.reserve(ordered.size());
    for (const auto &[created, asset] : ordered)
        library.assets << Asset::fromRecord(*asset, groups.value(asset->id()));

    QList<std::shared_ptr<AssetRelationRecord>> kept;
    for (const auto &relation : relations) {
        // With both ends known to exist, each relation that is kept can be resolved through
        // asset() on either side.
        if (ids.contains(relation->fromId()) && ids.contains(relation->toId()))
            kept << relation;
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) { return a->id() < b->id(); });
    for (const auto &record : kept) {
        library.relations << AssetRelation{record->id(), record->uid(), record->fromId(), record->toId(),
                                           AssetRelationTypes::fromKey(record->type()).value_or(AssetRelationType::other),
                                           record->note()};
    }
    return library;
}

// Null when no asset has the id. The pointer leads into `assets`, so it holds only until that list
// changes or the library goes away. The search is linear; for many lookups, build an index
// instead.
const Asset *AssetLibrary::asset(qint64 id) const
{
    for (const Asset &asset : assets) {
        if (asset.id == id)
            return &asset;
    }
    return nullptr;
}

// Keeps the order and any duplicates; decodeTags() gives the same list back.
QString encodeTags(const QStringList &tags)
{
    nlohmann::json array = nlohmann::json::array();
    for (const QString &tag : tags)
        array.push_back(tag.toStdString());
    try {
        return QString::fromStdString(array.dump());
    } catch (const nlohmann::json::exception &) {
        return QStringLiteral("[]");
    }
}

// Broken text or anything but an array gives no tags, and items that are not strings are skipped:
// ["a", 1, "b"] gives a and b.
QStringList decodeTags(const QString &text)
{
    if (text == u"[]")
        return {};
    const auto parsed = nlohmann::json::parse(text.toStdString(), nullptr, false);
    QStringList out;
    if (parsed.is_discarded() || !parsed.is_array())
        return out;
    for (const auto &item : parsed) {
        if (item.is_string())
            out << QString::fromStdString(item.get<std::string>());
    }
    return out;
}

// Gives the same number in every run, which qHash() does not promise because its seed can vary, so
// a title keeps its colour. It works on code points, so a character outside the basic plane counts
// once. "AB" gives 65 × 31 + 66 = 2081.
quint16 stableHash(const QString &text)
{
    quint32 h = 0;
    // Cut to 16 bits at each step, which keeps the next product plus the largest code point well
    // within 32 bits.
    for (const char32_t scalar : text.toUcs4())
        h = (h * 31 + quint32(scalar)) & 0xffff;
    return quint16(h);
}

// The order is part of the result: moving an entry changes the colour of assets that have no known
// service.
const QList<QColor> &assetPalette()
{
    static const QList<QColor> palette = {QColor(0x2F7FEA), QColor(0x1FB5A6), QColor(0x7B6CF6), QColor(0xF07A45),
                                          QColor(0xC856E0), QColor(0x2E9E6A), QColor(0xE3A21A), QColor(0xE5484D)};
    return palette;
}

namespace StrengthLevels {

// Each bound belongs to the higher level: 59.9 is fair, 60 is strong, and from 80 on it is
// excellent.
StrengthLevel fromScore(double bits)
{
    if (bits < 40)
        return StrengthLevel::weak;
    if (bits < 60)
        return StrengthLevel::fair;
    if (bits < 80)
        return StrengthLevel::strong;
    return StrengthLevel::excellent;
}

QString label(StrengthLevel level)
{
    switch (level) {
    // QT_TRANSLATE_NOOP only marks the text for the translation tools; strengthText() looks it up
    // at run time, so the context here must equal kStrengthContext.
    case StrengthLevel::weak: return strengthText(QT_TRANSLATE_NOOP("PasswordStrength", "弱")); // asset.strength.weak
    case StrengthLevel::fair: return strengthText(QT_TRANSLATE_NOOP("PasswordStrength", "一般")); // asset.strength.fair
    case StrengthLevel::strong: return strengthText(QT_TRANSLATE_NOOP("PasswordStrength", "强")); // asset.strength.strong
    case StrengthLevel::excellent: return strengthText(QT_TRANSLATE_NOOP("PasswordStrength", "很强")); // asset.strength.excellent
    }
    return {};
}

double fraction(StrengthLevel level)
{
    // Relies on the levels being numbered from 0 to 3 in rising order: the first gives 0.25 and
    // the last 1. A fifth level would need another step size.
    return (int(level) + 1) * 0.25;
}

} // namespace StrengthLevels
