/*
 * Puts single questions to a language model and turns the replies into typed results. Each method
 * builds its prompt and user message, sends them through ask as one request without tools, and
 * takes a JSON object out of the reply text. For scans, meals and plans a reply without an object
 * becomes an LLMError with a localized text, while askJSON hands the empty result back. Members
 * missing from a found object become empty values or defaults, so callers must expect partly
 * filled answers. Client failures pass through to whoever awaits the task.
 */
#include "OneShotQuestions.h"

#include "AppLanguage.h"
#include "DocTypes.h"
#include "LLMError.h"
#include "SSEAccumulator.h"

#include <QHashFunctions>

namespace {

// Upper bound on accepted steps, looser than the 3-8 the prompt asks for, so a slightly long plan
// survives whole.
constexpr int kMaxSteps = 10;
const char *const kScanFailure = "未能识别证件";
const char *const kMealFailure = "未能识别食物";
const char *const kPlanFailure = "未能生成计划";

// Builds the error without throwing it, so that the throw stays visible at each call.
LLMError unreadable(const char *key)
{
    return LLMError(LLMError::Kind::badRequest, localizedText(QString::fromUtf8(key)), QString());
}

// One request without tools; its reply text.
QCoro::Task<QString> ask(std::shared_ptr<LLMClient> client, QString system, ChatMessage user)
{
    const QList<ChatMessage> request{ChatMessage::system(system), user};
    const QList<ToolSpec> noTools;
    const ChatMessage reply = co_await client->complete(request, noTools);
    co_return reply.text();
}

// The result points into the object and is valid only while that object lives unchanged. A member
// holding JSON null still gives a pointer, which is why callers test the type as well.
const JSON *questionMember(const JSONObject &object, const char *key)
{
    const auto found = object.find(QString::fromLatin1(key));
    return found == object.end() ? nullptr : &found->second;
}

} // namespace

QString scanPrompt(Region region)
{
    return QStringLiteral("你是证件识别助手。识别图片中的证件，只输出 JSON：{\"type\":\"") + DocTypes::keyList(region)
        + QStringLiteral("\",\"name\":\"证件名称\",\"number\":\"证件号码\",\"holder\":\"持有人姓名\",\"issued_at\":\"yyyy-MM-dd\","
                         "\"expiry\":\"yyyy-MM-dd，长期有效填空字符串\",\"note\":\"其他关键信息\"}。类型说明：")
        + DocTypes::promptList(region) + QStringLiteral("。看不清的字段填空字符串，不要猜测。");
}

// Today goes into the prompt so that the model can propose real calendar dates; planSteps reads
// them back against the same day.
QString goalPrompt(const Day &today)
{
    return QStringLiteral("你是目标规划教练。把用户的目标拆成 3-8 个具体、可执行、可检验的步骤，按时间顺序，给出建议截止日期（今天是 ")
        + today.description()
        + QStringLiteral("）。结合用户背景，避免空话。只输出 JSON：{\"steps\":[{\"title\":\"动词开头的一句话\","
                         "\"detail\":\"怎么做，一两句\",\"due\":\"yyyy-MM-dd\"}]}");
}

// Mixes in the same three fields that operator== compares, so equal steps get equal hashes. A
// field added to Step belongs here too.
size_t qHash(const OneShotQuestions::Step &step, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, step.title);
    seed = combine(seed, step.detail);
    // The 0 or 1 marks whether a date follows, keeping a step without a date apart from one with a
    // date.
    if (!step.due)
        return combine(seed, 0);
    seed = combine(seed, 1);
    seed = combine(seed, step.due->year);
    seed = combine(seed, step.due->month);
    return combine(seed, step.due->day);
}

// The region source and the clock are kept by address, so both must outlive this object; the
// clients are shared.
OneShotQuestions::OneShotQuestions(std::shared_ptr<LLMClient> llm, std::shared_ptr<LLMClient> vision,
                                   const RegionSource &region, const Clock &clock)
    : m_llm(std::move(llm)), m_vision(std::move(vision)), m_region(&region), m_clock(&clock)
{
}

// Image and client are taken by value because the coroutine goes on using them after it suspends.
QCoro::Task<OneShotQuestions::Scan> OneShotQuestions::scan(QString image, std::shared_ptr<LLMClient> client) const
{
    const QString prompt = scanPrompt(m_region->current());
    // Built before the wait: GCC 12 mishandles literals inside a co_await expression.
    const ChatMessage user = ChatMessage::user(QStringLiteral("识别这张证件"), {image});
    const QString text = co_await ask(client, prompt, user);
    // Read after the reply, so a request that runs past midnight has its dates parsed against the
    // new day.
    const Day today = m_clock->today();
    const auto object = extractJSONObject(text);
    if (!object)
        throw unreadable(kScanFailure);
    Scan scan;
    // The fields stay optional, letting the caller tell a field that was not read from one that
    // was.
    scan.type = argString(*object, QStringLiteral("type"));
    scan.name = argString(*object, QStringLiteral("name"));
    scan.number = argString(*object, QStringLiteral("number"));
    scan.holder = argString(*object, QStringLiteral("holder"));
    scan.note = argString(*object, QStringLiteral("note"));
    scan.issuedAt = Day::parse(argString(*object, QStringLiteral("issued_at")), today);
    scan.expiry = Day::parse(argString(*object, QStringLiteral("expiry")), today);
    co_return scan;
}

QCoro::Task<OneShotQuestions::MealEstimate> OneShotQuestions::estimateMeal(QString text, std::optional<QString> image) const
{
    const QString prompt = QStringLiteral(
        "你是营养师。估算这一餐的食物与总热量（kcal，按常见份量），只输出 JSON："
        "{\"description\":\"简短描述\",\"calories\":整数,\"advice\":\"一句话饮食建议\"}");
    const QString userText = text.isEmpty() ? QStringLiteral("估算这餐的热量") : text;
    const QStringList images = image ? QStringList{*image} : QStringList();
    const ChatMessage user = ChatMessage::user(userText, images);
    const QString reply = co_await ask(image ? m_vision : m_llm, prompt, user);
    const auto object = extractJSONObject(reply);
    if (!object)
        throw unreadable(kMealFailure);
    MealEstimate meal;
    meal.description = argString(*object, QStringLiteral("description")).value_or(text);
    const auto calories = argInt(*object, QStringLiteral("calories"));
    // Calories that are there but no whole number of kilocalories (1e20, "很多") are no estimate.
    if (!calories && object->count(QStringLiteral("calories")) && !object->at(QStringLiteral("calories")).isNull())
        throw unreadable(kMealFailure);
    // Only absent or null calories arrive here without a value, and they count as 0.
    meal.calories = calories.value_or(0);
    meal.advice = argString(*object, QStringLiteral("advice")).value_or(QString());
    co_return meal;
}

QCoro::Task<QList<OneShotQuestions::Step>> OneShotQuestions::planSteps(QString title, QString why, std::optional<Day> target,
                                                          QString background) const
{
    // Taken once before the wait: the prompt and the parsing of due dates must agree on the day
    // even if midnight passes meanwhile.
    const Day today = m_clock->today();
    const QString userText = QStringLiteral("目标：") + title + QStringLiteral("\n动机：")
        + (why.isEmpty() ? QStringLiteral("未填") : why) + QStringLiteral("\n期望完成：")
        + (target ? target->description() : QStringLiteral("未指定")) + QStringLiteral("\n\n用户背景：\n") + background;
    const ChatMessage user = ChatMessage::user(userText);
    const QString system = goalPrompt(today);
    const QString reply = co_await ask(m_llm, system, user);
    const auto object = extractJSONObject(reply);
    if (!object)
        throw unreadable(kPlanFailure);
    QList<Step> steps;
    const JSON *list = questionMember(*object, "steps");
    // An object without a steps array is an empty plan, not an error.
    if (!list || !list->isArray())
        co_return steps;
    for (const JSON &element : list->arrayValue()) {
        if (!element.isObject() || element.objectValue().empty())
            continue;
        const JSONObject &item = element.objectValue();
        const JSON *stepTitle = questionMember(item, "title");
        // A title is the one thing a step needs. Without a string there the element is dropped,
        // while a missing detail or date only leaves that field empty.
        if (!stepTitle || !stepTitle->isString())
            continue;
        Step step;
        step.title = stepTitle->stringValue();
        if (const JSON *detail = questionMember(item, "detail"); detail && detail->isString())
            step.detail = detail->stringValue();
        if (const JSON *due = questionMember(item, "due"); due && due->isString())
            step.due = Day::parse(due->stringValue(), today);
        steps << step;
        // Counts accepted steps, not elements: of 12 elements with 3 untitled, the other 9 are all
        // kept.
        if (steps.size() == kMaxSteps)
            break;
    }
    co_return steps;
}

QCoro::Task<std::optional<JSONObject>> OneShotQuestions::askJSON(QString system, QString user) const
{
    const ChatMessage message = ChatMessage::user(user);
    const QString reply = co_await ask(m_llm, system, message);
    co_return extractJSONObject(reply);
}
