/*
 * Turns a model's reply about long-term memories into checked adds, updates and deletes, and
 * builds the texts that ask for them. Parsing is lenient per entry: a malformed entry is dropped
 * alone, while a reply without a JSON object gives no result. Adds are compared through a
 * normalised key, the same one that the digest computes for stored memories, so the digest's ids
 * can filter a parsed reply and its keys can filter its adds. The digest and the request text
 * choose the memories to list through one helper, so for the same input both hold the same ones in
 * the same order.
 */
#include "MemoryExtraction.h"

#include "TextCut.h"

#include "SSEAccumulator.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace MemoryExtraction {

namespace {

constexpr int kShownMemories = 60;
constexpr int kMessageCharacters = 800;

const JSON *member(const JSONObject &object, const char *key)
{
    const auto found = object.find(QString::fromLatin1(key));
    return found == object.end() ? nullptr : &found->second;
}

// A number, or text with thousands separators; nothing for what no 64-bit number holds.
std::optional<double> readNumber(const JSON &value)
{
    // Stays empty for booleans, arrays, objects and null, which then fail the check below like
    // unreadable text. Text "1,234" is read as 1234.
    std::optional<double> x;
    if (value.isNumber())
        x = value.numberValue();
    else if (value.isString())
        x = parseFloatText(value.stringValue().remove(u','));
    // The bound is 2^63: a double at or above it would make the later cast to qint64 undefined.
    // NaN and infinity are stopped here for the same reason.
    if (!x || !std::isfinite(*x) || std::fabs(*x) >= 9223372036854775808.0)
        return std::nullopt;
    // Fractions are cut toward zero, so 4.8 becomes 4 and -0.5 becomes 0.
    return std::trunc(*x);
}

std::optional<qint64> readId(const JSON &value)
{
    const auto x = readNumber(value);
    return x ? std::optional<qint64>(qint64(*x)) : std::nullopt;
}

} // namespace

const QSet<QString> &categories()
{
    static const QSet<QString> set{QStringLiteral("preference"), QStringLiteral("fact"),     QStringLiteral("health"),
                                   QStringLiteral("finance"),    QStringLiteral("relation"), QStringLiteral("goal"),
                                   QStringLiteral("other")};
    return set;
}

// Only the content is required. A bad category or importance falls back to a default, so a useful
// memory is not lost over a detail.
std::optional<Add> readAdd(const JSON &value)
{
    if (!value.isObject() || value.objectValue().empty())
        return std::nullopt;
    const JSONObject &object = value.objectValue();
    const JSON *content = member(object, "content");
    if (!content || !content->isString())
        return std::nullopt;
    Add add;
    add.content = trimSpacesTabs(content->stringValue());
    if (add.content.isEmpty())
        return std::nullopt;
    const JSON *category = member(object, "category");
    // The match is exact and case-sensitive: "Health" is stored as "other".
    add.category = category && category->isString() && categories().contains(category->stringValue())
        ? category->stringValue()
        : QStringLiteral("other");
    const JSON *importance = member(object, "importance");
    const double level = importance ? readNumber(*importance).value_or(3) : 3;
    // Clamped while still a double, so a huge value cannot overflow the int: 9 gives 5, 0 gives 1,
    // and a missing or unreadable importance gives 3.
    add.importance = int(std::clamp(level, 1.0, 5.0));
    return add;
}

std::optional<Result> parse(const QString &reply, const QSet<qint64> &knownIds)
{
    const auto object = extractJSONObject(reply);
    if (!object)
        return std::nullopt;
    Result result;
    // A key that is missing or holds something other than an array counts as an empty list, so one
    // bad section does not discard the other two.
    auto array = [&](const char *key) -> const JSONArray * {
        const JSON *found = member(*object, key);
        return found && found->isArray() ? &found->arrayValue() : nullptr;
    };
    if (const JSONArray *adds = array("add")) {
        for (const JSON &element : *adds) {
            if (auto add = readAdd(element))
                result.adds << *add;
        }
    }
    if (const JSONArray *updates = array("update")) {
        for (const JSON &element : *updates) {
            if (!element.isObject() || element.objectValue().empty())
                continue;
            const JSON *idValue = member(element.objectValue(), "id");
            const auto id = idValue ? readId(*idValue) : std::nullopt;
            // An id that the caller does not know is skipped, so an invented number cannot reach a
            // stored memory.
            if (!id || !knownIds.contains(*id))
                continue;
            const JSON *content = member(element.objectValue(), "content");
            if (!content || !content->isString())
                continue;
            const QString text = trimSpacesTabs(content->stringValue());
            if (!text.isEmpty())
                result.updates << std::pair{*id, text};
        }
    }
    if (const JSONArray *deletes = array("delete")) {
        // Deletes are bare ids, whereas updates are objects with an id and content. Repeated ids
        // are kept as they come.
        for (const JSON &element : *deletes) {
            const auto id = readId(element);
            if (id && knownIds.contains(*id))
                result.deletes << *id;
        }
    }
    return result;
}

QString memoryKey(const QString &text)
{
    // One per thread: extraction keys memories on a worker.
    thread_local const QRegularExpression pattern(QStringLiteral("[\\s，。,.！!？?]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // "Likes tea." and "likes  TEA!" both become "likestea". Text made only of blanks and this
    // punctuation gives an empty key, so all such texts count as equal.
    return QString(text).remove(pattern).toLower();
}

// The first of several equal adds wins and the order is kept; updates and deletes pass through
// untouched.
Result dedupeByKeys(Result result, QSet<QString> existingKeys)
{
    QSet<QString> seen = std::move(existingKeys);
    QList<Add> kept;
    for (const Add &add : std::as_const(result.adds)) {
        const QString key = memoryKey(add.content);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << add;
    }
    result.adds = kept;
    return result;
}

const QString &prompt()
{
    // The JSON shape and the category names spelled out here must agree with parse() and
    // categories(): a renamed key would be ignored there, and a new category would turn into
    // "other".
    static const QString text = QStringLiteral(
        "你是记忆整理助手。阅读下面的对话，找出关于用户、值得长期记住的信息：稳定的偏好、习惯、身份与家庭关系、健康状况、财务状况、长期目标、重要经历。\n"
        "不要记录：一次性的闲聊、临时的请求、助手说的话、已有记忆里已经记录的内容。\n"
        "新信息与已有记忆矛盾或更精确时，用 update 修改那条记忆；用户明确要求忘记某事时，用 delete。\n"
        "每条记忆是一句简短的第三人称陈述（例如：用户对花生过敏），category 取 preference/fact/health/finance/relation/goal/other 之一，importance 为 1-5。\n"
        "只输出 JSON：{\"add\":[{\"content\":\"\",\"category\":\"\",\"importance\":3}],\"update\":[{\"id\":0,\"content\":\"\"}],\"delete\":[]}"
        "。没有就输出 {\"add\":[],\"update\":[],\"delete\":[]}。");
    return text;
}

namespace {

// The newest first, at most as many as a request shows.
QList<Known> newestShown(QList<Known> memories)
{
    // Stable, so memories with the same time keep the order in which they were given.
    std::stable_sort(memories.begin(), memories.end(), [](const Known &a, const Known &b) { return a.updatedAt > b.updatedAt; });
    return memories.mid(0, kShownMemories);
}

} // namespace

Digest digest(const QList<Known> &memories)
{
    Digest d;
    d.ids.reserve(memories.size());
    d.keys.reserve(memories.size());
    // Ids and keys come from every memory, not just the listed ones: with 200 memories, 60 are
    // shown, yet an add that repeats one of the other 140 is still recognised.
    for (const Known &m : memories) {
        d.ids.insert(m.id);
        d.keys.insert(memoryKey(m.content));
    }
    d.shown = newestShown(memories);
    return d;
}

QString requestText(const QList<Known> &memories, const QList<std::pair<QString, QString>> &window,
                    const std::function<QString(const QString &)> &mask)
{
    QStringList lines;
    for (const auto &[role, content] : window) {
        // Masked before the cut, because a cut through the middle of a sensitive value could leave
        // a piece that the mask no longer recognises. An empty mask function leaves the text as it
        // is.
        const QString masked = mask ? mask(content) : content;
        lines << (role == u"user" ? QStringLiteral("用户：") : QStringLiteral("助手：")) + leadingCharacters(masked, kMessageCharacters);
    }
    // The newest memories only: the prompt stays bounded however many there are.
    QStringList listed;
    for (const Known &m : newestShown(memories))
        listed << QStringLiteral("[#%1] ").arg(m.id) + m.content;
    const QString memoryList = listed.isEmpty() ? QStringLiteral("（无）") : listed.join(u'\n');
    return QStringLiteral("已有记忆：\n") + memoryList + QStringLiteral("\n\n对话：\n") + lines.join(u'\n');
}

} // namespace MemoryExtraction
