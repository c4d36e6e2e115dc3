#include "ChatCardFormat.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace chatcard {
namespace {

using json = nlohmann::ordered_json;

const char *const actionNames[] = {"turnOff", "turnOn", "complete", "postpone", "delete", "open", "reveal",
                                   "copyNumber", "viewPhoto", "sharePhoto", "revealSecret", "copySecret", "dial"};

struct BadCard
{
};

std::string utf8(const QString &s)
{
    return s.toStdString();
}

std::optional<QString> optionalText(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw BadCard{};
    return QString::fromStdString(it->get<std::string>());
}

QString requiredText(const json &j, const char *key)
{
    auto text = optionalText(j, key);
    if (!text)
        throw BadCard{};
    return *text;
}

std::optional<qint64> optionalInteger(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw BadCard{};
        return it->get<qint64>();
    }
    throw BadCard{};
}

bool optionalBool(const json &j, const char *key)
{
    const auto it = j.find(key);
    if (it == j.end() || it->is_null())
        return false;
    if (!it->is_boolean())
        throw BadCard{};
    return it->get<bool>();
}

void put(json &j, const char *key, const std::optional<QString> &value)
{
    if (value)
        j[key] = utf8(*value);
}

} // namespace

QString rawValue(CardAction action)
{
    return QString::fromLatin1(actionNames[int(action)]);
}

std::optional<CardAction> cardActionFromRaw(const QString &raw)
{
    for (int i = 0; i < int(std::size(actionNames)); ++i)
        if (raw == QLatin1String(actionNames[i]))
            return CardAction(i);
    return std::nullopt;
}

QString ChatCard::jsonText() const
{
    if (amount && !std::isfinite(*amount))
        return QStringLiteral("{}");
    json j = json::object();
    j["type"] = utf8(type);
    if (id)
        j["id"] = *id;
    j["title"] = utf8(title);
    put(j, "date", date);
    put(j, "time", time);
    if (amount)
        j["amount"] = *amount;
    put(j, "category", category);
    put(j, "note", note);
    if (startMillis)
        j["startMillis"] = *startMillis;
    put(j, "ref", ref);
    j["state"] = utf8(state);
    json list = json::array();
    for (const Suggestion &s : suggestions) {
        json o = json::object();
        o["label"] = utf8(s.label);
        o["kind"] = utf8(s.kind);
        put(o, "prompt", s.prompt);
        put(o, "date", s.date);
        put(o, "reminderTitle", s.reminderTitle);
        if (s.period)
            o["period"] = *s.period;
        list.push_back(std::move(o));
    }
    j["suggestions"] = std::move(list);
    j["suggestionsUsed"] = suggestionsUsed;
    put(j, "owner", owner);
    put(j, "masked", masked);
    j["hasImage"] = hasImage;
    try {
        return QString::fromStdString(j.dump());
    } catch (const json::exception &) {
        return QStringLiteral("{}");
    }
}

std::optional<ChatCard> ChatCard::fromJSON(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const json j = json::parse(text->toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    try {
        ChatCard card;
        card.type = requiredText(j, "type");
        card.title = requiredText(j, "title");
        card.id = optionalInteger(j, "id");
        card.date = optionalText(j, "date");
        card.time = optionalText(j, "time");
        if (const auto it = j.find("amount"); it != j.end() && !it->is_null()) {
            if (!it->is_number())
                throw BadCard{};
            card.amount = it->get<double>();
        }
        card.category = optionalText(j, "category");
        card.note = optionalText(j, "note");
        card.startMillis = optionalInteger(j, "startMillis");
        card.ref = optionalText(j, "ref");
        card.state = optionalText(j, "state").value_or(QStringLiteral("active"));
        if (const auto it = j.find("suggestions"); it != j.end() && !it->is_null()) {
            if (!it->is_array())
                throw BadCard{};
            for (const json &e : *it) {
                if (!e.is_object())
                    throw BadCard{};
                Suggestion s;
                s.label = requiredText(e, "label");
                s.kind = requiredText(e, "kind");
                s.prompt = optionalText(e, "prompt");
                s.date = optionalText(e, "date");
                s.reminderTitle = optionalText(e, "reminderTitle");
                s.period = optionalInteger(e, "period");
                card.suggestions.push_back(std::move(s));
            }
        }
        card.suggestionsUsed = optionalBool(j, "suggestionsUsed");
        card.owner = optionalText(j, "owner");
        card.masked = optionalText(j, "masked");
        card.hasImage = optionalBool(j, "hasImage");
        return card;
    } catch (const BadCard &) {
        return std::nullopt;
    } catch (const json::exception &) {
        return std::nullopt;
    }
}

QString ChatCard::whenText() const
{
    QStringList parts;
    if (date)
        parts << *date;
    if (time)
        parts << *time;
    return parts.join(u' ');
}

QString cardAmountText(double amount)
{
    const double rounded = std::round(amount);
    if (std::isfinite(amount) && rounded == amount && rounded >= -9.2e18 && rounded <= 9.2e18)
        return QString::number(qint64(rounded));
    return QString::asprintf("%.2f", amount);
}

QString cardEventLine(const ChatCard &card, CardAction action, const std::optional<ChatCard> &updated)
{
    const QString &t = card.type;
    const QString &title = card.title;
    const QString alarm = card.time.value_or(QString()) + QStringLiteral("「") + title + QStringLiteral("」闹钟");
    const QString reminder = QStringLiteral("提醒「") + title + QStringLiteral("」（") + card.whenText() + QStringLiteral("）");
    const QString note = card.note.value_or(QString());
    const QString expense = QStringLiteral("记账「") + card.category.value_or(QString()) + QStringLiteral(" ¥")
        + (card.amount ? cardAmountText(*card.amount) : QStringLiteral("?"))
        + (note.isEmpty() ? QString() : QStringLiteral(" ") + note) + QStringLiteral("」");
    const QString masked = card.masked.value_or(QString());
    const QString mask = masked.isEmpty() ? QString() : QStringLiteral("（") + masked + QStringLiteral("）");
    const QString quotedTitle = QStringLiteral("「") + title + QStringLiteral("」");
    QString line;
    if (t == u"alarm") {
        switch (action) {
        case CardAction::turnOff: line = QStringLiteral("用户把 ") + alarm + QStringLiteral("关闭了"); break;
        case CardAction::turnOn: line = QStringLiteral("用户重新开启了 ") + alarm; break;
        case CardAction::delete_: line = QStringLiteral("用户删除了 ") + alarm; break;
        case CardAction::open: line = QStringLiteral("用户打开系统时钟查看了 ") + alarm; break;
        default: line = QStringLiteral("用户操作了 ") + alarm; break;
        }
    } else if (t == u"reminder") {
        switch (action) {
        case CardAction::complete: line = QStringLiteral("用户把") + reminder + QStringLiteral("标记为已完成"); break;
        case CardAction::postpone:
            line = QStringLiteral("用户把") + reminder + QStringLiteral("推迟到 ") + updated.value_or(card).whenText();
            break;
        case CardAction::delete_: line = QStringLiteral("用户删除了") + reminder; break;
        default: line = QStringLiteral("用户操作了") + reminder; break;
        }
    } else if (t == u"calendar") {
        line = action == CardAction::open
            ? QStringLiteral("用户打开系统日历查看了日程") + quotedTitle + QStringLiteral("（") + card.whenText() + QStringLiteral("）")
            : QStringLiteral("用户操作了日程") + quotedTitle;
    } else if (t == u"expense") {
        line = (action == CardAction::open      ? QStringLiteral("用户查看了")
                : action == CardAction::delete_ ? QStringLiteral("用户撤销了")
                                                : QStringLiteral("用户操作了"))
            + expense;
    } else if (t == u"document") {
        switch (action) {
        case CardAction::delete_: line = QStringLiteral("用户删除了档案") + quotedTitle; break;
        case CardAction::reveal: line = QStringLiteral("用户验证身份后查看了") + quotedTitle + QStringLiteral("的完整号码") + mask; break;
        case CardAction::copyNumber: line = QStringLiteral("用户验证身份后复制了") + quotedTitle + QStringLiteral("的号码") + mask; break;
        case CardAction::viewPhoto: line = QStringLiteral("用户验证身份后查看了") + quotedTitle + QStringLiteral("的照片"); break;
        case CardAction::sharePhoto: line = QStringLiteral("用户验证身份后分享了") + quotedTitle + QStringLiteral("的照片"); break;
        default: line = QStringLiteral("用户打开档案库查看了") + quotedTitle; break;
        }
    } else if (t == u"account") {
        line = action == CardAction::revealSecret ? QStringLiteral("用户解锁后查看了") + quotedTitle + QStringLiteral("的机密字段")
            : action == CardAction::copySecret    ? QStringLiteral("用户解锁后复制了") + quotedTitle + QStringLiteral("的机密字段")
                                                  : QStringLiteral("用户打开数字资产库查看了") + quotedTitle;
    } else if (t == u"person") {
        line = (action == CardAction::delete_ ? QStringLiteral("用户删除了亲友") : QStringLiteral("用户查看了亲友")) + quotedTitle;
    } else if (t == u"call") {
        line = action == CardAction::dial ? QStringLiteral("用户拨打了") + quotedTitle + QStringLiteral("的电话")
                                          : QStringLiteral("用户操作了") + quotedTitle + QStringLiteral("的通话卡片");
    } else {
        line = QStringLiteral("用户操作了") + quotedTitle;
    }
    return QStringLiteral("[卡片操作] ") + line;
}

std::optional<QString> cardActionLine(const ChatCard &card, const Suggestion &suggestion)
{
    const QString quotedTitle = QStringLiteral("「") + card.title + QStringLiteral("」");
    QString line;
    if (suggestion.kind == u"remind") {
        line = QStringLiteral("用户在") + quotedTitle + QStringLiteral("卡片上设了提醒「") + suggestion.reminderTitle.value_or(suggestion.label)
            + QStringLiteral("」（") + suggestion.date.value_or(QString()) + QStringLiteral("）");
    } else if (suggestion.kind == u"edit") {
        line = QStringLiteral("用户选择「") + suggestion.label + QStringLiteral("」，打开了") + quotedTitle + QStringLiteral("的编辑页");
    } else if (suggestion.kind == u"paid") {
        line = QStringLiteral("用户在") + quotedTitle + QStringLiteral("卡片上标记了已还");
        if (suggestion.period)
            line += QStringLiteral("（第 ") + QString::number(*suggestion.period) + QStringLiteral(" 期）");
    } else if (suggestion.kind == u"snooze") {
        line = QStringLiteral("用户选择明天再提醒") + quotedTitle;
    } else {
        return std::nullopt;
    }
    return QStringLiteral("[卡片操作] ") + line;
}

} // namespace chatcard
