/*
 * Gives the chat model its tools over the vault, together with the Chinese texts and cards they
 * answer with. A lookup works on a library fetched in the same call, finds the asset by number or
 * keyword and builds an AssetGraph where relations matter. Changes go through the repository, and
 * a save that fails is thrown as a ToolError, whereas an asset that is not found is an ordinary
 * answer. For a secret field the texts give the label and, for a password, the strength word, but
 * not the value.
 */
#include "AssetTools.h"

#include "AppLanguage.h"
#include "AssetRecord.h"
#include "AssetService.h"
#include "DataStore.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace AssetToolTexts {

// The numeric value of the enum is the index, so the labels must follow the declaration order of
// AssetKind. A kind added there needs a label in the same place here, or the read runs past the
// end of the array.
QString kindLabel(AssetKind kind)
{
    static const char *const labels[] = {"邮箱", "社交", "AI 服务", "开发者", "金融支付", "加密钱包", "服务器", "API 密钥", "其他账号", "安全笔记"};
    return QString::fromUtf8(labels[int(kind)]);
}

// Names the relation from the side of the account that depends on the other. Indexed by the enum
// value, so order and count must keep up with AssetRelationType.
QString relationLabel(AssetRelationType type)
{
    static const char *const labels[] = {"验证 / 找回邮箱", "登录邮箱", "第三方登录 (SSO)", "绑定手机号", "2FA 验证",
                                         "付款方式", "隶属于", "同一邮箱 · 别名", "其他依赖"};
    return QString::fromUtf8(labels[int(type)]);
}

// The same relations in the same order, seen from the account that is depended on: the first one
// is "验证 / 找回邮箱" on one side and "作为验证邮箱" on the other. Both arrays have to be extended together.
QString relationRoleLabel(AssetRelationType type)
{
    static const char *const labels[] = {"作为验证邮箱", "作为登录邮箱", "作为登录方式", "作为绑定手机", "提供 2FA",
                                         "为其付款", "包含", "同一邮箱 · 别名", "被依赖"};
    return QString::fromUtf8(labels[int(type)]);
}

QString strengthLabel(const QString &strengthClass)
{
    if (strengthClass == QLatin1String("weak"))
        return QStringLiteral("弱");
    if (strengthClass == QLatin1String("fair"))
        return QStringLiteral("一般");
    if (strengthClass == QLatin1String("strong"))
        return QStringLiteral("强");
    if (strengthClass == QLatin1String("excellent"))
        return QStringLiteral("很强");
    // An unknown class is shown as it came rather than dropped.
    return strengthClass;
}

// Gives whole numbers a decimal part: 20 becomes "20.0" and 2.5 stays "2.5". Text with an
// exponent, such as "1e+30", and infinite or NaN values are left alone, since ".0" after them
// would make no number.
QString numberText(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(value) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString formatQuotaDate(qint64 ms)
{
    // Read in local time, to match quotaDate, which stores local midnight.
    return Day::fromLocal(QDateTime::fromMSecsSinceEpoch(ms)).description();
}

// An asset that is missing from the map gets an empty list from value(), and so counts 0.
static int dependentCount(const Asset &asset, const QHash<qint64, QList<AssetRelation>> &incoming)
{
    return int(incoming.value(asset.id).size());
}

// Builds the one-line summary, for example "#3 Main（邮箱 · Google） 被 2 个账号依赖". Parts without a value
// leave no trace in the line.
QString accountLine(const Asset &asset, const QHash<qint64, QList<AssetRelation>> &incoming)
{
    // The title is joined on and not passed through arg(), so a "%1" typed into a title is not
    // taken for a placeholder.
    QString line = QStringLiteral("#%1 ").arg(asset.id) + asset.title + QStringLiteral("（") + kindLabel(asset.kind);
    if (const AssetService *service = AssetService::find(asset.serviceId))
        line += QStringLiteral(" · ") + service->zh;
    line += QStringLiteral("）");
    const QString login = asset.login();
    if (!login.isEmpty())
        line += QStringLiteral(" 登录：") + login;
    if (const int n = dependentCount(asset, incoming); n > 0)
        line += QStringLiteral(" 被 %1 个账号依赖").arg(n);
    if (asset.quota) {
        line += QStringLiteral(" 订阅：") + asset.quota->plan;
        // The percentage is optional; without it the plan stands alone.
        if (const auto percent = asset.quota->percent())
            line += QStringLiteral(" 已用 %1%").arg(*percent);
        if (!asset.quota->monthlyCost.isEmpty())
            line += QLatin1Char(' ') + asset.quota->monthlyCost + QStringLiteral("/月");
    }
    if (asset.favorite)
        line += QStringLiteral(" 已收藏");
    return line;
}

static QStringList titles(const QList<Asset> &assets)
{
    QStringList out;
    for (const Asset &a : assets)
        out << a.title;
    return out;
}

// Writes everything the model may know about one asset, one topic a line, starting with the
// summary line. Fields are sorted into plain and secret first, because each group becomes a single
// line; relations follow, read from the graph in both directions.
QString accountDetail(const Asset &asset, const AssetGraph &graph)
{
    QStringList lines{accountLine(asset, graph.incoming)};
    QStringList plain, secret, strengths;
    for (const AssetField &field : asset.fields) {
        if (!AssetFieldTypes::isSecret(field.type)) {
            if (!field.value.isEmpty())
                plain << field.label + QLatin1Char('=') + field.value;
        } else if (field.hasValue) {
            // Only the label is taken. A secret field with no value stored is left out, so the
            // model does not tell the user that there is something to unlock.
            secret << field.label;
            // Uses the strength class kept with the field, so the password itself is not needed. A
            // password without one gets no strength line.
            if (field.type == AssetFieldType::password && field.strength)
                strengths << field.label + QStringLiteral("强度：") + strengthLabel(*field.strength);
        }
    }
    if (!plain.isEmpty())
        lines << QStringLiteral("字段：") + plain.join(QStringLiteral("；"));
    if (!secret.isEmpty())
        lines << QStringLiteral("机密字段（已加密，你看不到内容，用户可在卡片上解锁后查看或复制）：") + secret.join(QStringLiteral("、"));
    lines << strengths;
    if (!asset.tags.isEmpty())
        lines << QStringLiteral("标签：") + asset.tags.join(QStringLiteral("、"));
    if (!asset.notes.isEmpty())
        lines << QStringLiteral("备注：") + asset.notes;
    if (const auto &q = asset.quota) {
        QString line = QStringLiteral("订阅：计划 ") + (q->plan.isEmpty() ? QStringLiteral("未填") : q->plan);
        if (q->used)
            line += QStringLiteral(" 已用 ") + numberText(*q->used);
        // The unit is printed only behind a limit: 20 used of 100 with unit 条 gives "已用 20.0 上限
        // 100.0 条".
        if (q->limit)
            line += QStringLiteral(" 上限 ") + numberText(*q->limit) + QLatin1Char(' ') + q->unit;
        if (q->renewAt)
            line += QStringLiteral(" 下次续费 ") + formatQuotaDate(*q->renewAt);
        if (q->resetAt)
            line += QStringLiteral(" 额度重置 ") + formatQuotaDate(*q->resetAt);
        if (!q->monthlyCost.isEmpty())
            line += QStringLiteral(" 月费 ") + q->monthlyCost;
        lines << line;
    }
    for (const AssetRelation &r : graph.outgoing.value(asset.id)) {
        const auto end = graph.byId.constFind(r.toId);
        // A relation whose other end is not in the graph is skipped, since there is no title to
        // print for it.
        if (end == graph.byId.constEnd())
            continue;
        // The number in "[关系#…]" is what unlink_accounts expects as relation_id, and the
        // description of that tool quotes this form; change them together.
        lines << QStringLiteral("依赖：") + relationLabel(r.type) + QStringLiteral(" → #%1 ").arg(end->id) + end->title
                     + (r.note.isEmpty() ? QString() : QStringLiteral("（") + r.note + QStringLiteral("）"))
                     + QStringLiteral(" [关系#%1]").arg(r.id);
    }
    for (const AssetRelation &r : graph.incoming.value(asset.id)) {
        const auto start = graph.byId.constFind(r.fromId);
        if (start == graph.byId.constEnd())
            continue;
        QString role = relationRoleLabel(r.type);
        // The label is used as a noun here: "作为登录邮箱" becomes "登录邮箱", while "提供 2FA" has nothing to
        // remove.
        role.remove(QStringLiteral("作为"));
        lines << QStringLiteral("被依赖：#%1 ").arg(start->id) + start->title + QLatin1Char(' ') + role
                     + QStringLiteral(" [关系#%1]").arg(r.id);
    }
    for (const AssetRelation &r : graph.aliasLinks.value(asset.id)) {
        // An alias link has no direction, so the asset may stand at either end. For a link from 3
        // to 7 listed under asset 7, the other end is 3.
        const qint64 other = r.fromId == asset.id ? r.toId : r.fromId;
        const auto end = graph.byId.constFind(other);
        if (end == graph.byId.constEnd())
            continue;
        lines << QStringLiteral("别名（同一邮箱）：#%1 ").arg(end->id) + end->title + QStringLiteral(" [关系#%1]").arg(r.id);
    }
    // Assets that would be affected if this one were lost, as worked out by the graph.
    if (const auto impact = graph.impact(asset.id); !impact.isEmpty())
        lines << QStringLiteral("若失守影响：") + titles(impact).join(QStringLiteral("、"));
    if (const auto mutual = graph.mutualPartners(asset.id); !mutual.isEmpty())
        lines << QStringLiteral("互相依赖：") + titles(mutual).join(QStringLiteral("、"));
    return lines.join(QLatin1Char('\n'));
}

// Writes a relation as "[关系#5] #1 Shop —登录邮箱→ #2 Mail". Gives nullopt when either end is missing
// from byId, and the callers decide: account_relations drops the line, relationDescription falls
// back to the bare number.
std::optional<QString> relationLine(const AssetRelation &relation, const QHash<qint64, Asset> &byId)
{
    const auto from = byId.constFind(relation.fromId);
    const auto to = byId.constFind(relation.toId);
    if (from == byId.constEnd() || to == byId.constEnd())
        return std::nullopt;
    return QStringLiteral("[关系#%1] #%2 ").arg(relation.id).arg(from->id) + from->title + QStringLiteral(" —")
           + relationLabel(relation.type) + QStringLiteral("→ #%1 ").arg(to->id) + to->title
           + (relation.note.isEmpty() ? QString() : QStringLiteral("（") + relation.note + QStringLiteral("）"));
}

// Turns the report into text. The headline is always there, and a section appears only when it has
// entries, so the model is not given empty headings to comment on. The time is a parameter because
// the age of passwords is judged against it.
QString securityReportText(const QList<Asset> &assets, const QList<AssetRelation> &relations, qint64 nowMs)
{
    const AssetSecurity::Report report = AssetSecurity::report(assets, relations, nowMs);
    QStringList lines{QStringLiteral("共 %1 项资产，发现 %2 个问题。").arg(assets.size()).arg(report.issueCount())};
    const QString sep = QStringLiteral("、");
    if (!report.weak.isEmpty())
        lines << QStringLiteral("弱密码：") + titles(report.weak).join(sep);
    // One line for each group: accounts in different groups do not share a password with each
    // other and must not be run together.
    for (const auto &group : report.reused)
        lines << QStringLiteral("使用相同密码：") + titles(group).join(sep);
    if (!report.criticalWithout2fa.isEmpty())
        lines << QStringLiteral("被其他账号依赖、但没记录 2FA：") + titles(report.criticalWithout2fa).join(sep);
    for (const auto &[a, b] : report.mutual)
        lines << QStringLiteral("互相依赖（可能同时失守）：") + a.title + QStringLiteral(" ↔ ") + b.title;
    if (!report.stale.isEmpty())
        lines << QStringLiteral("一年以上没改过密码：") + titles(report.stale).join(sep);
    // Passwords without a known strength get a line of their own, so that the model does not take
    // them for strong ones.
    if (report.unknown >= 1)
        lines << QStringLiteral("另有 %1 个密码还没评估强度（用户解锁并保存一次后才有）。").arg(report.unknown);
    return lines.join(QLatin1Char('\n'));
}

// Fits an account into the general ChatCard, whose field names do not tell what they carry here:
// note holds the login, owner the number of dependent accounts as text, and hasImage whether a
// secret is stored that can be unlocked. Whatever draws "account" cards has to read them the same
// way.
ChatCard accountCard(const Asset &asset, const AssetGraph &graph)
{
    ChatCard card;
    card.type = QStringLiteral("account");
    card.id = asset.id;
    card.title = asset.title;
    const QString login = asset.login();
    if (!login.isEmpty())
        card.note = login;
    card.state = QStringLiteral("active");
    // With no dependents owner stays unset instead of reading "0".
    if (const int n = dependentCount(asset, graph.incoming); n > 0)
        card.owner = QString::number(n);
    card.hasImage = std::any_of(asset.fields.begin(), asset.fields.end(),
                                [](const AssetField &f) { return AssetFieldTypes::isSecret(f.type) && f.hasValue; });
    return card;
}

} // namespace AssetToolTexts

namespace {

using namespace AssetToolTexts;

const QString kSaveFailed = QStringLiteral("保存失败：数据暂时无法写入，请稍后再试");
// Longest text argument taken: beyond it a call is refused rather than stored or searched.
constexpr qsizetype maxArgumentLength = 4000;

// Reads a text argument with a length limit: 4000 UTF-16 units pass, 4001 throw a ToolError. An
// absent argument stays nullopt, which lets callers tell "not given" from an empty text.
std::optional<QString> toolText(const JSONObject &args, const char *key)
{
    auto value = argString(args, QString::fromLatin1(key));
    if (value && value->size() > maxArgumentLength)
        throw ToolError(QStringLiteral("参数过长：") + QString::fromLatin1(key));
    return value;
}

// Ranks how well an asset fits the keyword. For "github", the title "GitHub" scores 3, "GitHub
// work" or an asset linked to that service 2, and a login or tag containing the word 1. The
// keyword must be lowered already and not empty, because an empty one is contained in every title.
int matchScore(const Asset &asset, const QString &q)
{
    const QString title = asset.title.toLower();
    if (title == q)
        return 3;
    if (title.contains(q))
        return 2;
    if (const AssetService *service = AssetService::find(asset.serviceId)) {
        if (service->zh.toLower().contains(q) || service->en.toLower().contains(q))
            return 2;
    }
    if (asset.login().toLower().contains(q))
        return 1;
    for (const QString &tag : asset.tags) {
        if (tag.toLower().contains(q))
            return 1;
    }
    return 0;
}

// Looks up by number first and falls back to the keyword when the number is missing or unknown.
// The result points into the library passed in, so the caller has to keep that library alive for
// as long as it uses the asset.
const Asset *findAsset(const AssetLibrary &library, std::optional<qint64> id, const std::optional<QString> &query)
{
    if (id) {
        if (const Asset *asset = library.asset(*id))
            return asset;
    }
    if (!query)
        return nullptr;
    const QString q = query->trimmed().toLower();
    // A blank keyword would score on every asset, so it counts as no keyword.
    if (q.isEmpty())
        return nullptr;
    const Asset *best = nullptr;
    int bestScore = 0;
    for (const Asset &asset : library.assets) {
        const int score = matchScore(asset, q);
        // Strictly greater, so the first of several equally good assets is kept, and a score of 0
        // is never a match.
        if (score > bestScore) {
            best = &asset;
            bestScore = score;
        }
    }
    return best;
}

// Accepts "#3", "3" or a name. A name made of digits works too: with "163" and no asset of that
// number, the search goes on by keyword and can find a title containing it.
const Asset *resolveAssetRef(const AssetLibrary &library, const QString &ref)
{
    QString digits = ref;
    digits.remove(QLatin1Char('#'));
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    std::optional<qint64> id;
    if (whole.match(digits).hasMatch()) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        // Digits too long for a 64-bit number leave the id unset, and only the keyword search
        // remains.
        if (ok)
            id = n;
    }
    // The keyword is the text as given, with any "#" still in it.
    return findAsset(library, id, ref);
}

// The kind and the keyword must both fit, and the keyword fits if any one of the places below
// contains it. It must come in lowered, since only the asset's side is lowered here.
bool passesListFilter(const Asset &asset, std::optional<AssetKind> kind, const std::optional<QString> &q)
{
    if (kind && asset.kind != *kind)
        return false;
    if (!q)
        return true;
    if (asset.title.toLower().contains(*q) || asset.login().toLower().contains(*q))
        return true;
    for (const QString &tag : asset.tags) {
        if (tag.toLower().contains(*q))
            return true;
    }
    if (const AssetService *service = AssetService::find(asset.serviceId)) {
        if (service->zh.toLower().contains(*q) || service->en.toLower().contains(*q))
            return true;
    }
    for (const AssetField &field : asset.fields) {
        // Secret fields are left out of the search; otherwise a match would tell the model
        // something about their content.
        if (!AssetFieldTypes::isSecret(field.type) && field.value.toLower().contains(*q))
            return true;
    }
    return false;
}

// A figure from the model: a JSON number, or a text with thousands separators. Only a finite
// value counts; anything else leaves the stored figure as it was.
std::optional<double> figure(const JSONObject &args, const char *key)
{
    const auto it = args.find(QString::fromLatin1(key));
    if (it == args.end())
        return std::nullopt;
    std::optional<double> value;
    if (it->second.isNumber()) {
        // A JSON value that is neither number nor text, null for instance, leaves the figure
        // unset.
        value = it->second.numberValue();
    } else if (it->second.isString()) {
        QString t = it->second.stringValue();
        // Overlong text is turned away before any parsing.
        if (t.size() > 64)
            return std::nullopt;
        // "1,200" goes to the parser as "1200".
        t.remove(QLatin1Char(','));
        value = parseFloatText(t);
    }
    if (value && !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// Takes a value the call gave into `field`; a field the call left out keeps its value.
template<typename T, typename V>
void takeGiven(T &field, const std::optional<V> &given)
{
    if (given)
        field = *given;
}

// Reads a date as the start of that day in local time. An absent argument gives nullopt, but a
// malformed one throws, so a mistyped date stops the call instead of being passed over in silence.
std::optional<qint64> quotaDate(const JSONObject &args, const char *key)
{
    const auto t = toolText(args, key);
    if (!t)
        return std::nullopt;
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QDate date = QDate::fromString(*t, QStringLiteral("yyyy-MM-dd"));
    // Both tests count: "2025-02-30" has the right shape but is no calendar day, and the pattern
    // insists on plain ASCII digits in full width.
    if (!pattern.match(*t).hasMatch() || !date.isValid())
        throw ToolError(QStringLiteral("日期格式应为 yyyy-MM-dd：") + *t);
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

// Describes a relation for the approval text. If it no longer exists, or one of its ends is
// missing, the bare number is given, such as "#5".
QString relationDescription(const AssetLibrary &library, qint64 relationId)
{
    const AssetGraph graph(library.assets, library.relations);
    for (const AssetRelation &r : library.relations) {
        if (r.id == relationId) {
            if (auto line = relationLine(r, graph.byId))
                return *line;
        }
    }
    return QStringLiteral("#%1").arg(relationId);
}

// Wraps a plain function as the coroutine that a tool has to be. The body runs through without
// suspending, and a ToolError thrown in it reaches whoever awaits the task.
ToolRun sync(std::function<QString(const JSONObject &, ToolContext &)> body)
{
    return [body = std::move(body)](JSONObject args, ToolContext context) -> QCoro::Task<QString> {
        co_return body(args, context);
    };
}

Tool tool(const char *name, const char *title, Risk risk, const QString &description, JSON parameters,
            std::function<QString(const JSONObject &, ToolContext &)> body)
{
    Tool t = makeTool(name, title, risk, "", std::move(parameters), {}, sync(std::move(body)));
    t.description = description;
    const QString key = QString::fromUtf8(title);
    // The title is looked up at each call instead of being fixed when the tools are built, so it
    // can follow the current language.
    t.titleFn = [key] { return localizedText(key); };
    return t;
}

// Taken from the list of kinds, so a kind added there turns up in the tool schemas without a
// change here.
QStringList toolKindKeys()
{
    QStringList out;
    for (AssetKind kind : AssetKinds::all())
        out << AssetKinds::key(kind);
    return out;
}

QStringList toolRelationKeys()
{
    QStringList out;
    for (AssetRelationType type : AssetRelationTypes::all())
        out << AssetRelationTypes::key(type);
    return out;
}

} // namespace

// Builds the tools in a fixed order. Their callbacks keep a bare pointer to the repository, so it
// must outlive the returned list and every copy of its tools.
ToolList vaultTools(AssetRepository &repository)
{
    AssetRepository *repo = &repository;
    ToolList tools;

    {
        ParamSchema s = stringParam("query", "关键词：名称、服务、登录名、标签", false);
        // Each helper takes the schema so far and returns it with one more parameter; leaving out
        // the last argument would lose the earlier ones.
        s = enumParam("kind", "分类", toolKindKeys(), false, s);
        tools.push_back(tool("list_accounts", "查看数字资产", Risk::Read,
                             QStringLiteral("列出用户的数字资产（账号、钱包、服务器、API Key、安全笔记）：名称、分类、完整登录名、被依赖数、订阅额度。机密字段的内容永远不会给你。"),
                             objectSchema(s), [repo](const JSONObject &args, ToolContext &) {
                                 const AssetLibrary library = repo->library();
                                 const AssetGraph graph(library.assets, library.relations);
                                 std::optional<QString> q;
                                 // passesListFilter expects a lowered keyword.
                                 if (auto t = toolText(args, "query"))
                                     q = t->toLower();
                                 std::optional<AssetKind> kind;
                                 // An unknown kind is read as other, so it narrows the list
                                 // instead of showing everything.
                                 if (auto k = toolText(args, "kind"))
                                     kind = AssetKinds::fromKey(*k).value_or(AssetKind::other);
                                 QStringList lines;
                                 for (const Asset &asset : library.assets) {
                                     if (passesListFilter(asset, kind, q))
                                         lines << accountLine(asset, graph.incoming);
                                 }
                                 // An empty library and a filter without matches get different
                                 // answers, so the model does not tell a user with accounts that
                                 // there are none.
                                 if (lines.isEmpty())
                                     return library.assets.isEmpty() ? QStringLiteral("数字资产库是空的")
                                                                     : QStringLiteral("没有匹配的资产");
                                 // Three matches among twelve assets end with "共 3 项（数字资产库总数 12）",
                                 // which shows the model that the list is only a part.
                                 return lines.join(QLatin1Char('\n'))
                                        + QStringLiteral("\n共 %1 项（数字资产库总数 %2）").arg(lines.size()).arg(library.assets.size());
                             }));
    }
    // Number or keyword, both optional: with neither, findAsset returns null and the tool has to
    // deal with that.
    const auto idQuery = [] {
        ParamSchema s = integerParam("id", "资产编号", false);
        return stringParam("query", "名称、服务名、登录名或标签关键词（不知道编号时用）", false, s);
    };
    tools.push_back(tool("get_account", "查看账号", Risk::Read,
                         QStringLiteral("查一个账号的详情：除机密字段外的全部内容（完整登录名、手机号、网址、备注、关系、额度、失守影响）。结果会在对话里展示账号卡片。密码、2FA 密钥、API Key、助记词、私钥等机密字段的内容不会交给你：用户问“密码是多少”“验证码是多少”时调用本工具，然后告诉用户点卡片解锁后查看或复制，绝不编造。"),
                         objectSchema(idQuery()), [repo](const JSONObject &args, ToolContext &context) {
                             const AssetLibrary library = repo->library();
                             const Asset *asset = findAsset(library, argInt(args, QStringLiteral("id")), toolText(args, "query"));
                             if (!asset)
                                 return QStringLiteral("没有找到这个账号");
                             const AssetGraph graph(library.assets, library.relations);
                             // The card goes to the conversation by way of the sink, while the
                             // returned text is what the model reads.
                             context.sink->card = accountCard(*asset, graph);
                             return accountDetail(*asset, graph);
                         }));
    tools.push_back(tool("account_relations", "查看账号关系", Risk::Read,
                         QStringLiteral("查账号之间的关系图：谁依赖谁（验证邮箱、登录邮箱、SSO、绑定手机、2FA、付款）、别名、某账号失守会影响哪些账号、互相依赖的风险。不传账号时返回整张关系图。"),
                         objectSchema(idQuery()), [repo](const JSONObject &args, ToolContext &) {
                             const AssetLibrary library = repo->library();
                             const AssetGraph graph(library.assets, library.relations);
                             // Without a matching asset the code goes on to the whole graph; this
                             // holds for a keyword that finds nothing as well as for a call
                             // without arguments.
                             if (const Asset *asset = findAsset(library, argInt(args, QStringLiteral("id")), toolText(args, "query")))
                                 return accountDetail(*asset, graph);
                             if (library.relations.isEmpty())
                                 return QStringLiteral("还没有记录任何账号关系");
                             QStringList lines;
                             for (const AssetRelation &r : library.relations) {
                                 // Relations with a missing end give no line.
                                 if (auto line = relationLine(r, graph.byId))
                                     lines << *line;
                             }
                             return lines.join(QLatin1Char('\n'));
                         }));
    tools.push_back(tool("account_security_report", "账号安全体检", Risk::Read,
                         QStringLiteral("账号安全体检：弱密码、重复使用的密码、没开 2FA 的关键账号、互相依赖、一年以上没改的密码。只有结论，不含任何密码内容。"),
                         objectSchema(), [repo](const JSONObject &, ToolContext &) {
                             const AssetLibrary library = repo->library();
                             return securityReportText(library.assets, library.relations, QDateTime::currentMSecsSinceEpoch());
                         }));
    {
        // The ids are written into the description below, since the service parameter is free text
        // and its schema does not list them.
        QStringList ids;
        for (const AssetService &service : AssetService::all())
            ids << service.id;
        ParamSchema s = integerParam("id", "要修改的资产编号；新建不传", false);
        s = stringParam("title", "名称，如「Outlook 主邮箱」", false, s);
        s = enumParam("kind", "分类", toolKindKeys(), false, s);
        s = stringParam("service", "服务预设 id（可选）", false, s);
        s = stringParam("email", "登录邮箱", false, s);
        s = stringParam("username", "用户名", false, s);
        s = stringParam("phone", "绑定手机号", false, s);
        s = stringParam("url", "网址", false, s);
        s = arrayParam("tags", "标签", false, s);
        s = stringParam("notes", "备注（不要写密码）", false, s);
        s = booleanParam("favorite", "是否收藏", false, s);
        tools.push_back(tool("upsert_account", "保存账号", Risk::Write,
                             QStringLiteral("新建或修改数字资产的非机密内容：名称、分类、服务、登录邮箱、用户名、手机号、网址、标签、备注、收藏。传 id 表示修改，不传表示新建。绝不能写机密字段：如果用户把密码告诉了你，不要写进任何字段（包括备注），提醒用户在卡片上「填写密码」。服务的可选值：")
                                 + ids.join(QLatin1Char(' ')),
                             objectSchema(s), [repo](const JSONObject &args, ToolContext &context) {
                                 // Stays null for a new asset, and the branches below use it to
                                 // tell creating from changing. A number that does not exist ends
                                 // the call, so a wrong id never creates an asset.
                                 std::shared_ptr<AssetRecord> existing;
                                 if (const auto id = argInt(args, QStringLiteral("id"))) {
                                     existing = repo->record(*id);
                                     if (!existing)
                                         return QStringLiteral("没有这个资产");
                                 }
                                 const auto serviceArg = toolText(args, "service");
                                 // An unknown id leaves this null and is then treated as if no
                                 // service had been given.
                                 const AssetService *service = serviceArg ? AssetService::find(*serviceArg) : nullptr;
                                 // The title given in the call comes first, then the stored one,
                                 // then the name of the service. A new asset with none of these is
                                 // refused.
                                 QString title;
                                 if (const auto t = toolText(args, "title"))
                                     title = *t;
                                 else if (existing)
                                     title = existing->title();
                                 else if (service)
                                     title = service->zh;
                                 else
                                     throw ToolError(QStringLiteral("新建时需要 title"));
                                 // The same order of sources as for the title, with other as the
                                 // last resort in place of an error.
                                 AssetKind kind = AssetKind::other;
                                 if (const auto k = toolText(args, "kind"))
                                     kind = AssetKinds::fromKey(*k).value_or(AssetKind::other);
                                 else if (existing)
                                     kind = AssetKinds::fromKey(existing->kind()).value_or(AssetKind::other);
                                 else if (service)
                                     kind = service->kind;
                                 QList<AssetRepository::PlainField> fields;
                                 // These four are the only field types the tool can pass on, so a
                                 // call has no way to address a password or key field.
                                 const std::pair<const char *, AssetFieldType> plainArgs[] = {
                                     {"email", AssetFieldType::email}, {"username", AssetFieldType::username},
                                     {"phone", AssetFieldType::phone}, {"url", AssetFieldType::url}};
                                 for (const auto &[key, type] : plainArgs) {
                                     // Arguments left out of the call add no entry.
                                     if (const auto value = toolText(args, key))
                                         fields.append({QString(), type, *value});
                                 }
                                 // The login page of the service is filled in for new assets only,
                                 // and only when no url was given, so a change never puts it over
                                 // an address the user has.
                                 if (!existing && !toolText(args, "url") && service && !service->url.isEmpty())
                                     fields.append({QString(), AssetFieldType::url, service->url});
                                 std::optional<QString> serviceId;
                                 if (service)
                                     serviceId = service->id;
                                 else if (existing)
                                     serviceId = existing->serviceId();
                                 QString notes;
                                 if (const auto n = toolText(args, "notes"))
                                     notes = *n;
                                 else if (existing)
                                     notes = existing->notes();
                                 std::optional<QStringList> tags;
                                 // Tests for presence, so that an empty list stays distinct from
                                 // tags that were not mentioned.
                                 if (args.count(QStringLiteral("tags")))
                                     tags = argStrings(args, QStringLiteral("tags"));
                                 const auto saved = repo->upsert(existing, title, kind, serviceId, notes,
                                                                 argBool(args, QStringLiteral("favorite")), tags, fields);
                                 if (!saved)
                                     throw ToolError(kSaveFailed);
                                 // Fetched after the save, so the card and the summary show the
                                 // stored state.
                                 const AssetLibrary library = repo->library();
                                 const Asset *asset = library.asset(*saved);
                                 // The save itself went through, so a failed lookup is still
                                 // reported as saved.
                                 if (!asset)
                                     return QStringLiteral("已保存");
                                 const AssetGraph graph(library.assets, library.relations);
                                 context.sink->card = accountCard(*asset, graph);
                                 return QStringLiteral("已保存 ") + accountLine(*asset, graph.incoming)
                                        + QStringLiteral("\n如需密码，提醒用户点卡片上的「填写密码」在本机输入（不要让用户把密码发给你）。");
                             }));
    }
    {
        ParamSchema s = stringParam("from", "依赖方：编号（#3）或名称", true);
        s = stringParam("to", "被依赖方：编号（#3）或名称", true, s);
        s = enumParam("type", "关系类型", toolRelationKeys(), true, s);
        s = stringParam("note", "说明", false, s);
        tools.push_back(tool("link_accounts", "关联账号", Risk::Write,
                             QStringLiteral("记录账号关系：from 依赖 to（如 X 的验证邮箱是 Outlook：from=X，to=Outlook，type=recoveryEmail）。alias 表示两个资产是同一个邮箱的不同地址。"),
                             objectSchema(s), [repo](const JSONObject &args, ToolContext &) {
                                 const AssetLibrary library = repo->library();
                                 const auto fromText = toolText(args, "from");
                                 if (!fromText)
                                     throw ToolError(QStringLiteral("缺少参数 from"));
                                 const auto toText = toolText(args, "to");
                                 if (!toText)
                                     throw ToolError(QStringLiteral("缺少参数 to"));
                                 // Both pointers lead into the library above, which stays alive to
                                 // the end of the call.
                                 const Asset *from = resolveAssetRef(library, *fromText);
                                 if (!from)
                                     return QStringLiteral("没有找到账号：") + *fromText;
                                 const Asset *to = resolveAssetRef(library, *toText);
                                 if (!to)
                                     return QStringLiteral("没有找到账号：") + *toText;
                                 // Compared by id after the lookup, because different texts can
                                 // mean the same asset, such as "#3" and its title.
                                 if (from->id == to->id)
                                     return QStringLiteral("不能关联到自己");
                                 const auto typeText = toolText(args, "type");
                                 if (!typeText)
                                     throw ToolError(QStringLiteral("缺少参数 type"));
                                 // An unknown type is recorded as other and shows up as "其他依赖".
                                 const AssetRelationType type = AssetRelationTypes::fromKey(*typeText).value_or(AssetRelationType::other);
                                 // An existing relation is an ordinary answer, a failed save is
                                 // thrown, and only a relation newly added reaches the
                                 // confirmation below.
                                 switch (repo->addRelation(from->id, to->id, type, toolText(args, "note").value_or(QString()))) {
                                 case AssetRepository::Added::exists:
                                     return QStringLiteral("这个关系已经存在");
                                 case AssetRepository::Added::failed:
                                     throw ToolError(kSaveFailed);
                                 case AssetRepository::Added::added:
                                     break;
                                 }
                                 return QStringLiteral("已记录：") + from->title + QStringLiteral(" —") + relationLabel(type)
                                        + QStringLiteral("→ ") + to->title;
                             }));
    }
    {
        // Held in a variable because describeFn has to be set before the tool is moved into the
        // list.
        Tool t = tool("unlink_accounts", "移除账号关系", Risk::Delete,
                        QStringLiteral("移除一条账号关系（关系编号见 get_account / account_relations 里的 [关系#n]）。"),
                        objectSchema(integerParam("relation_id", "关系编号", true)),
                        [repo](const JSONObject &args, ToolContext &) {
                            const auto id = argInt(args, QStringLiteral("relation_id"));
                            if (!id)
                                throw ToolError(QStringLiteral("缺少参数 relation_id"));
                            if (!repo->removeRelation(*id))
                                throw ToolError(kSaveFailed);
                            return QStringLiteral("已移除关系 #%1").arg(*id);
                        });
        // The approval names the relation the run will remove, not just its number.
        t.describeFn = [repo](const JSONObject &args) {
            const auto id = argInt(args, QStringLiteral("relation_id"));
            // Without a number the quotation marks stay empty here, and the run then refuses the
            // call.
            return QStringLiteral("移除账号关系「") + (id ? relationDescription(repo->library(), *id) : QString())
                   + QStringLiteral("」");
        };
        tools.push_back(std::move(t));
    }
    {
        ParamSchema s = integerParam("id", "资产编号", false);
        s = stringParam("query", "名称关键词（不知道编号时用）", false, s);
        s = stringParam("plan", "订阅计划，如 Plus、Max", false, s);
        s = numberParam("used", "已用量", false, s);
        s = numberParam("limit", "上限", false, s);
        s = stringParam("unit", "单位，如 条 / 3 小时", false, s);
        s = stringParam("reset_date", "额度重置日 yyyy-MM-dd", false, s);
        s = stringParam("renew_date", "下次续费日 yyyy-MM-dd", false, s);
        s = stringParam("monthly_cost", "月费，如 $20", false, s);
        tools.push_back(tool("update_account_quota", "更新订阅额度", Risk::Write,
                             QStringLiteral("更新账号的订阅与额度（ChatGPT、Claude 等）：计划、已用、上限、单位、重置日、续费日、月费。没传的项保持不变。"),
                             objectSchema(s), [repo](const JSONObject &args, ToolContext &) {
                                 const AssetLibrary library = repo->library();
                                 const Asset *asset = findAsset(library, argInt(args, QStringLiteral("id")), toolText(args, "query"));
                                 if (!asset)
                                     return QStringLiteral("没有找到这个账号");
                                 // Starts from the stored quota, or a new one if there is none, so
                                 // items left out of the call keep their values.
                                 AssetQuota quota = asset->quota.value_or(AssetQuota::make());
                                 takeGiven(quota.plan, toolText(args, "plan"));
                                 takeGiven(quota.unit, toolText(args, "unit"));
                                 takeGiven(quota.monthlyCost, toolText(args, "monthly_cost"));
                                 // A figure that cannot be read counts as not given, unlike a
                                 // date, which throws.
                                 takeGiven(quota.used, figure(args, "used"));
                                 takeGiven(quota.limit, figure(args, "limit"));
                                 // Dates are read before anything is written, so a malformed one
                                 // leaves the stored quota untouched.
                                 takeGiven(quota.resetAt, quotaDate(args, "reset_date"));
                                 takeGiven(quota.renewAt, quotaDate(args, "renew_date"));
                                 quota.updatedAt = QDateTime::currentMSecsSinceEpoch();
                                 if (!repo->setQuota(asset->id, quota))
                                     throw ToolError(kSaveFailed);
                                 return QStringLiteral("已更新 ") + asset->title + QStringLiteral(" 的订阅额度");
                             }));
    }
    {
        Tool t = tool("delete_account", "删除账号", Risk::Delete,
                        QStringLiteral("删除一个数字资产及其全部字段和关系（包括加密的密码）。此操作不可撤销。"),
                        objectSchema(idQuery()), [repo](const JSONObject &args, ToolContext &) {
                            const AssetLibrary library = repo->library();
                            const Asset *asset = findAsset(library, argInt(args, QStringLiteral("id")), toolText(args, "query"));
                            if (!asset)
                                return QStringLiteral("没有找到这个账号");
                            const QString title = asset->title;
                            if (!repo->deleteAsset(asset->id))
                                throw ToolError(kSaveFailed);
                            return QStringLiteral("已删除 ") + title;
                        });
        // The approval names the asset the run will delete, found the way the run finds it.
        t.describeFn = [repo](const JSONObject &args) {
            const AssetLibrary library = repo->library();
            const auto id = argInt(args, QStringLiteral("id"));
            // Read without the length check of toolText, which is left to the run, so an overlong
            // keyword does not throw while the approval text is built.
            const auto query = argString(args, QStringLiteral("query"));
            if (const Asset *asset = findAsset(library, id, query))
                return QStringLiteral("删除账号「#%1 ").arg(asset->id) + asset->title + QStringLiteral("」");
            // Nothing was found, so the approval repeats what was asked for: the keyword first,
            // else the number, as in "删除账号「#12」".
            return QStringLiteral("删除账号「") + (query ? *query : id ? QStringLiteral("#%1").arg(*id) : QString())
                   + QStringLiteral("」");
        };
        tools.push_back(std::move(t));
    }
    return tools;
}
