/*
 * Offers the assistant two tools, one listing the values the device can fill in and one running a
 * confirmed plan on the desktop. Each tool fetches its dependencies when it is called, and
 * propose_plan parses its arguments and hands them to startComputerUse(). That function makes its
 * refusals first, then copies the user's records into lookups for a ComputerUseSession, shows the
 * panel, awaits the run and turns the final phase into JSON for the model. The model gets ids and
 * masked previews from the listing, while the full values go to the session through its callbacks.
 */
#include "ComputerUseTools.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

namespace {

const QString kEnabledKey = QStringLiteral("computerUse.enabled");

} // namespace

QString CUFillItem::label(const QString &language) const
{
    if (language == QLatin1String("en"))
        return title + QStringLiteral(" · ") + fieldLabel + QStringLiteral(" (") + masked + u')';
    return title + QStringLiteral(" · ") + fieldLabel + QStringLiteral("（") + masked + QStringLiteral("）");
}

const QSet<QString> &alwaysAskTools()
{
    // The name must equal the one given to makeTool() in cuTools(), as the set is matched by name.
    static const QSet<QString> names{QStringLiteral("propose_plan")};
    return names;
}

bool computerUseEnabled()
{
    return appDefaults().boolean(kEnabledKey, true);
}

void setComputerUseEnabled(bool enabled)
{
    appDefaults().setValue(kEnabledKey, enabled);
}

QMap<QString, QString> computerUseFillLabels(const QList<CUFillItem> &items, const QString &language)
{
    QMap<QString, QString> labels;
    // The first item with an id wins; startComputerUse() fills its value map by the same rule, so
    // a label and a value under one id come from the same item.
    for (const CUFillItem &item : items)
        if (!labels.contains(item.id))
            labels.insert(item.id, item.label(language));
    return labels;
}

QString computerUseResult(const ComputerUseSession::Phase &end, int steps)
{
    using Kind = ComputerUseSession::Phase::Kind;
    QString hint;
    // The hint tells the model how to go on: report after completion, no retry after handing back,
    // no restart after a stop unless the user asks. A phase still running is worded like a
    // failure.
    switch (end.kind) {
    case Kind::completed: hint = QStringLiteral("代办完成，请简短告诉用户结果。"); break;
    case Kind::handedBack:
        hint = QStringLiteral("代办停下来交给了用户，请告诉用户停在哪里、接下来需要用户自己做什么。不要重试。");
        break;
    case Kind::stopped: hint = QStringLiteral("代办被停止，请告诉用户原因；除非用户要求，不要重新开始。"); break;
    case Kind::failed:
    case Kind::running: hint = QStringLiteral("代办没有完成，请告诉用户原因。"); break;
    }
    // A running phase has no end message, so its summary is empty. Otherwise the summary is the
    // Chinese text of the message pair, not the one shown to the user.
    return JSON::object({{QStringLiteral("hint"), JSON(hint)},
                         {QStringLiteral("status"), JSON(end.rawName())},
                         {QStringLiteral("steps"), JSON::number(steps)},
                         {QStringLiteral("summary"), JSON(end.isRunning() ? QString() : end.message.text)}})
        .encodedString();
}

QCoro::Task<QString> startComputerUse(CUPlan plan, qint64 conversationId, ComputerUseToolDeps &services,
                                      std::shared_ptr<ToolReport> report)
{
    // The refusals come before a session or panel exists, so a throw leaves nothing to undo. The
    // switch is read from the stored setting on each call, so turning it off takes effect for the
    // next plan.
    if (!computerUseEnabled())
        throw ToolError(QStringLiteral("用户在「设置 → 代办」里关闭了这个功能"));
    if (ComputerUseSession::current())
        throw ToolError(QStringLiteral("已经有一个代办在进行，请等它结束"));
    if (!services.driver || !services.driver->isTrusted()) {
        // A reason means no permission could help, so it is reported without opening the window.
        // Without a driver the reason stays empty and the permissions window opens.
        const QString reason = services.driver ? services.driver->unavailableReason() : QString();
        if (!reason.isEmpty())
            throw ToolError(reason);
        services.windows->openPermissions();
        throw ToolError(QStringLiteral("还没有开启辅助功能权限，已为用户打开「桌面权限」页面；请让用户开启后再试"));
    }
    // Chinese here, because these labels and the errors go to the model.
    const QList<CUFillItem> items = services.fillItems ? services.fillItems(QStringLiteral("zh")) : QList<CUFillItem>();
    // All unknown ids are gathered before throwing, so the model can correct them in one go. With
    // fill = [a, b, c] and only b on record, the message names a and c.
    QStringList unknown;
    for (const QString &ref : plan.fill) {
        const bool known = std::any_of(items.begin(), items.end(), [&](const CUFillItem &item) { return item.id == ref; });
        if (!known)
            unknown << ref;
    }
    if (!unknown.isEmpty())
        throw ToolError(QStringLiteral("资料编号不存在：") + unknown.join(QStringLiteral("、")) + QStringLiteral("（先用 list_fill_fields 查看）"));

    const QMap<QString, QString> labels = computerUseFillLabels(items, QStringLiteral("zh"));
    const QString language = currentLanguage();
    // The interface needs labels in its own language. For "zh" the map above is reused; otherwise
    // the items are fetched a second time, labelled in that language.
    const QMap<QString, QString> displayLabels = language == QLatin1String("zh")
        ? labels
        : computerUseFillLabels(services.fillItems ? services.fillItems(language) : QList<CUFillItem>(), language);
    QMap<QString, QString> values;
    QStringList knownNumbers;
    for (const CUFillItem &item : items) {
        if (!values.contains(item.id))
            values.insert(item.id, item.text);
        // Document numbers of all items are passed on, not just those the plan wants to fill;
        // blank ones are left out.
        if (item.documentNumber && !item.text.trimmed().isEmpty())
            knownNumbers << item.text;
    }

    ComputerUseSession::Deps env;
    env.driver = services.driver;
    env.llm = services.llm;
    env.vision = services.vision;
    env.audit = services.audit;
    // The three lookups capture copies of their maps, so they stay valid after this block and keep
    // the state of the records at the start of the run. An unknown id gives nullopt, which differs
    // from a known id with an empty text.
    env.fillValue = [values](const QString &ref) -> std::optional<QString> {
        if (const auto it = values.constFind(ref); it != values.constEnd())
            return *it;
        return std::nullopt;
    };
    env.fillLabel = [labels](const QString &ref) -> std::optional<QString> {
        if (const auto it = labels.constFind(ref); it != labels.constEnd())
            return *it;
        return std::nullopt;
    };
    env.fillDisplayLabel = [displayLabels](const QString &ref) -> std::optional<QString> {
        if (const auto it = displayLabels.constFind(ref); it != displayLabels.constEnd())
            return *it;
        return std::nullopt;
    };
    env.knownNumbers = knownNumbers;
    env.authorize = services.authorize;
    env.limits = services.limits;
    env.checkFrontmost = true;
    env.settle = services.settle;
    // Set only with a panel; otherwise moveAway keeps its default.
    if (ComputerUsePanelRequests *panel = services.panel)
        env.moveAway = [panel](QPointF point) { return panel->moveAway(point); };

    // plan and env are moved from here and must not be read below. The local shared_ptr keeps the
    // session alive across the await, so steps() can still be read afterwards.
    auto session = std::make_shared<ComputerUseSession>(std::move(plan), conversationId, std::move(env));
    if (services.panel)
        services.panel->show(session);
    auto running = session->run();
    const ComputerUseSession::Phase end = co_await std::move(running);
    if (services.panel)
        services.panel->hideLater(8.0);
    // Handing back to the user counts as unfinished too, not just a stop or a failure.
    if (report && end.kind != ComputerUseSession::Phase::Kind::completed)
        report->unfinished = true;
    co_return computerUseResult(end, session->steps());
}

ToolList cuTools(std::function<ComputerUseToolDeps *()> services)
{
    ToolList tools;
    tools.push_back(makeTool(
        "list_fill_fields", "查看可填入的资料", Risk::Read,
        "列出代办时可以由本机填入的资料（本人和家人的证件号码、证件上的姓名、手机号、地址）。只返回编号和脱敏预览；完整内容你看不到，也不需要。把要用的编号放进 propose_plan 的 fill。",
        objectSchema(), {}, [services](JSONObject, ToolContext) -> QCoro::Task<QString> {
            // Resolved on every call rather than when the list is built, since the tools may be
            // made before the application can supply its dependencies.
            ComputerUseToolDeps *s = services ? services() : nullptr;
            if (!s)
                throw ToolError(QStringLiteral("代办还没有准备好"));
            const QList<CUFillItem> items = s->fillItems ? s->fillItems(QStringLiteral("zh")) : QList<CUFillItem>();
            if (items.isEmpty())
                co_return QStringLiteral("（档案里还没有可填入的资料）");
            QStringList lines;
            // A line is the id followed by the masked label; item.text must stay out of it, as
            // this string goes to the model.
            for (const CUFillItem &item : items)
                lines << item.id + QStringLiteral(" · ") + item.label(QStringLiteral("zh"));
            co_return lines.join(u'\n');
        }));
    // Each call takes the schema so far and returns it with one more parameter. The flag before it
    // marks goal and steps as required, the other three as optional.
    ParamSchema schema = stringParam(QStringLiteral("goal"), QStringLiteral("一句话说明要做成什么"), true);
    schema = arrayParam(QStringLiteral("steps"), QStringLiteral("编号步骤，每步一句话（最多 12 步）"), true, schema);
    schema = stringParam(QStringLiteral("app"), QStringLiteral("要操作的 App（如「文本编辑」「浏览器」）"), false, schema);
    schema = stringParam(QStringLiteral("url"), QStringLiteral("需要打开的网址（http / https）"), false, schema);
    schema = arrayParam(QStringLiteral("fill"), QStringLiteral("需要由本机填入的资料编号（来自 list_fill_fields）"), false, schema);
    tools.push_back(makeTool(
        "propose_plan", "代办", Risk::External,
        "在这台电脑上替用户操作其他 App 完成一件事（如在网页 / 文本编辑里填表、写字、整理）。先想好步骤，调用本工具把计划交给用户确认；用户确认后会按计划逐步操作并返回结果。遇到付款、提交订单、密码、验证码会自动停下交给用户。需要填证件号码、姓名、手机号等资料时，先用 list_fill_fields 找到编号放进 fill，不要把号码写进步骤。只在用户明确要你动手操作时使用。",
        objectSchema(schema),
        [](const JSONObject &args) {
            const auto goal = argString(args, QStringLiteral("goal"));
            // The goal may be missing at this point, as the arguments have not been parsed into a
            // plan yet.
            return localizedFormat(QStringLiteral("代办：%@"), {goal.value_or(localizedText(QStringLiteral("操作其他 App")))});
        },
        [services](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
            ComputerUseToolDeps *s = services ? services() : nullptr;
            if (!s)
                throw ToolError(QStringLiteral("代办还没有准备好"));
            CUPlan plan = CUPlan::parse(args);
            auto starting = startComputerUse(std::move(plan), context.conversationId, *s, context.report);
            co_return co_await std::move(starting);
        }));
    return tools;
}
