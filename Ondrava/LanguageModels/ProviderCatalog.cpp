/*
 * Holds the table of built-in model services and turns a configured or typed value into a service,
 * a request address or the sections of a picker. The table is built once; catalog() copies it on
 * each call and fills in or drops the cloud row by the configured cloud address. find, matching
 * and pickable go through that copy, while builtIn reads the raw rows. The address functions are
 * layered: normalizedBase cleans, strippedBase also removes the endpoint path, and the URL and
 * match-key functions start from one of them. pickerSections only filters and groups the rows it
 * is handed.
 */
#include "ProviderCatalog.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QRegularExpression>

namespace {

// These strings are set during static initialisation and copied into the rows, so the catalog must
// not be asked for from another file's static initialiser.
const QString kArkHost = QStringLiteral("https://ark.cn-beijing.volces.com");
const QString kArkKeys = QStringLiteral("https://console.volcengine.com/ark/region:ark+cn-beijing/apiKey");
const QStringList kArkAliases = {QStringLiteral("豆包"), QStringLiteral("doubao"), QStringLiteral("火山引擎"),
                                 QStringLiteral("volcengine")};

// vision has three states: true, false, and unset where image support is not stated. labelEn stays
// unset for labels that read the same in both languages, such as "GLM-5.3".
ProviderModel model(const char *id, const char *label, std::optional<bool> vision = std::nullopt,
                    const char *labelEn = nullptr)
{
    ProviderModel m;
    m.id = QString::fromUtf8(id);
    m.label = QString::fromUtf8(label);
    m.vision = vision;
    if (labelEn)
        m.labelEn = QString::fromUtf8(labelEn);
    return m;
}

// Most arguments are plain strings told apart by position alone, so a swapped pair still compiles.
// The literals are decoded as UTF-8, which the Chinese names depend on.
Provider row(const char *id, const char *name, const char *nameEn, QString baseURL, const char *defaultModel,
             QList<ProviderModel> models, bool listModels, SearchKind search, QString keyURL, const char *region,
             QStringList aliases = {})
{
    Provider p;
    p.id = QString::fromUtf8(id);
    p.name = QString::fromUtf8(name);
    p.nameEn = QString::fromUtf8(nameEn);
    p.baseURL = std::move(baseURL);
    p.defaultModel = QString::fromUtf8(defaultModel);
    p.models = std::move(models);
    p.listModels = listModels;
    p.search = search;
    p.keyURL = std::move(keyURL);
    p.region = QString::fromUtf8(region);
    p.aliases = std::move(aliases);
    return p;
}

// Order and ids carry meaning: lookups return the first row that fits, and the picker keeps this
// order within its regional groups, so ids have to stay unique. A row without a default model has
// an empty model list and sets listModels; a row with listModels false brings its own models. A
// new row that does neither would offer nothing to choose.
QList<Provider> buildCatalog()
{
    // Shared by the two plan rows, whose default model is this id.
    const auto arkLatest = model("ark-code-latest", "ark-code-latest（在方舟控制台切换模型）", true,
                                 "ark-code-latest (switch models in the Ark console)");
    const auto yes = std::optional<bool>(true);
    const auto no = std::optional<bool>(false);
    // An empty optional, which is not the same as no: it claims nothing about images.
    const auto unstated = std::optional<bool>();
    using SK = SearchKind;
    return {
        row("ark_plan", "火山方舟 Agent Plan", "Volcano Ark Agent Plan", kArkHost + QStringLiteral("/api/plan"), "ark-code-latest",
            {arkLatest}, false, SK::arkResponses, kArkKeys, "cn", kArkAliases),
        row("ondrava_cloud", "岚朵云端", "Velmor Cloud", QString(), "auto",
            {model("auto", "岚朵云端模型", yes, "Velmor Cloud model")}, false, SK::probe, QString(), "cn",
            {QStringLiteral("云端"), QStringLiteral("账号"), QStringLiteral("登录"), QStringLiteral("cloud"),
             QStringLiteral("account")}),
        row("ark_coding", "火山方舟 Coding Plan", "Volcano Ark Coding Plan", kArkHost + QStringLiteral("/api/coding/v3"),
            "ark-code-latest",
            {arkLatest, model("doubao-seed-2.1-pro", "豆包 Seed 2.1 Pro", yes, "Doubao Seed 2.1 Pro"),
             model("doubao-seed-2.1-lite", "豆包 Seed 2.1 Lite", yes, "Doubao Seed 2.1 Lite"),
             model("glm-5.3", "GLM-5.3", no), model("kimi-k3", "Kimi K3", unstated),
             model("deepseek-v4-pro", "DeepSeek V4 Pro", no),
             model("deepseek-v4.1-flash", "DeepSeek V4.1 Flash", yes), model("minimax-m3", "MiniMax M3", yes)},
            false, SK::probe, kArkKeys, "cn", kArkAliases),
        row("ark_api", "火山方舟（按量付费）", "Volcano Ark (pay as you go)", kArkHost + QStringLiteral("/api/v3"), "", {}, true,
            SK::arkResponses, kArkKeys, "cn", kArkAliases),
        row("deepseek", "DeepSeek", "DeepSeek", QStringLiteral("https://api.deepseek.com"), "deepseek-flash",
            {model("deepseek-flash", "DeepSeek V4.1 Flash", yes), model("deepseek-v4-pro", "DeepSeek V4 Pro", no)},
            true, SK::none, QStringLiteral("https://platform.deepseek.com/api_keys"), "cn",
            {QStringLiteral("深度求索")}),
        row("moonshot", "Kimi（月之暗面）", "Kimi (Moonshot AI)", QStringLiteral("https://api.moonshot.cn/v1"),
            "kimi-k3", {model("kimi-k3", "Kimi K3", unstated)}, true, SK::kimiTools,
            QStringLiteral("https://platform.moonshot.cn/console/api-keys"), "cn"),
        row("zhipu", "智谱 GLM", "Zhipu GLM", QStringLiteral("https://open.bigmodel.cn/api/paas/v4"), "glm-5.3",
            {model("glm-5.3", "GLM-5.3", no), model("glm-5v-turbo", "GLM-5V Turbo", yes)}, true, SK::zhipuSearch,
            QStringLiteral("https://open.bigmodel.cn/usercenter/apikeys"), "cn",
            {QStringLiteral("chatglm"), QStringLiteral("z.ai")}),
        row("dashscope", "阿里云百炼（通义千问，北京地域）", "Alibaba Cloud Model Studio (Qwen, Beijing region)",
            QStringLiteral("https://dashscope.aliyuncs.com/compatible-mode/v1"), "qwen-plus",
            {model("qwen-plus", "Qwen-Plus", unstated), model("qwen3.8-max", "Qwen3.8-Max", unstated),
             model("qwen-vl-max", "Qwen-VL-Max", yes)},
            false, SK::none, QStringLiteral("https://bailian.console.aliyun.com/?apiKey=1"), "cn",
            {QStringLiteral("qwen"), QStringLiteral("通义"), QStringLiteral("千问"), QStringLiteral("tongyi"),
             QStringLiteral("百炼"), QStringLiteral("bailian"), QStringLiteral("阿里"), QStringLiteral("aliyun"),
             QStringLiteral("alibaba")}),
        row("hunyuan", "腾讯混元", "Tencent Hunyuan", QStringLiteral("https://api.hunyuan.cloud.tencent.com/v1"),
            "hunyuan-turbos-latest",
            {model("hunyuan-turbos-latest", "Hunyuan TurboS", unstated), model("hunyuan-vision", "Hunyuan Vision", yes)},
            false, SK::none, QStringLiteral("https://console.cloud.tencent.com/hunyuan/api-key"), "cn",
            {QStringLiteral("腾讯云"), QStringLiteral("元宝")}),
        row("qianfan", "百度千帆（文心）", "Baidu Qianfan (ERNIE)", QStringLiteral("https://qianfan.baidubce.com/v2"), "",
            {}, true, SK::none, QStringLiteral("https://console.bce.baidu.com/iam/#/iam/apikey/list"), "cn",
            {QStringLiteral("文心一言"), QStringLiteral("wenxin"), QStringLiteral("百度智能云")}),
        row("minimax", "MiniMax", "MiniMax", QStringLiteral("https://api.minimaxi.com/v1"), "MiniMax-M3",
            {model("MiniMax-M3", "MiniMax M3", unstated)}, true, SK::none,
            QStringLiteral("https://platform.minimaxi.com/user-center/basic-information/interface-key"), "cn",
            {QStringLiteral("海螺"), QStringLiteral("hailuo")}),
        row("siliconflow", "硅基流动 SiliconFlow", "SiliconFlow", QStringLiteral("https://api.siliconflow.cn/v1"), "",
            {}, true, SK::none, QStringLiteral("https://cloud.siliconflow.cn/account/ak"), "cn",
            {QStringLiteral("siliconcloud")}),
        row("stepfun", "阶跃星辰", "StepFun", QStringLiteral("https://api.stepfun.com/v1"), "step-3.5-flash",
            {model("step-3.5-flash", "Step 3.5 Flash", unstated)}, true, SK::none,
            QStringLiteral("https://platform.stepfun.com/interface-key"), "cn", {QStringLiteral("阶跃")}),
        row("openrouter", "OpenRouter", "OpenRouter", QStringLiteral("https://openrouter.ai/api/v1"), "", {}, true,
            SK::none, QStringLiteral("https://openrouter.ai/keys"), "intl",
            {QStringLiteral("claude"), QStringLiteral("anthropic")}),
        row("openai", "OpenAI", "OpenAI", QStringLiteral("https://api.openai.com/v1"), "", {}, true, SK::none,
            QStringLiteral("https://platform.openai.com/api-keys"), "intl",
            {QStringLiteral("gpt"), QStringLiteral("chatgpt")}),
        row("gemini", "Google Gemini", "Google Gemini",
            QStringLiteral("https://generativelanguage.googleapis.com/v1beta/openai"), "", {}, true, SK::none,
            QStringLiteral("https://aistudio.google.com/apikey"), "intl",
            {QStringLiteral("谷歌"), QStringLiteral("ai studio")}),
        row("xai", "xAI（Grok）", "xAI (Grok)", QStringLiteral("https://api.x.ai/v1"), "", {}, true, SK::none,
            QStringLiteral("https://console.x.ai"), "intl"),
        row("mistral", "Mistral AI", "Mistral AI", QStringLiteral("https://api.mistral.ai/v1"), "", {}, true,
            SK::none, QStringLiteral("https://console.mistral.ai/api-keys"), "intl", {QStringLiteral("le chat")}),
    };
}

// Makes the picker search blind to case and spacing: "Open AI" and "openai" both fold to "openai".
QString fold(const QString &text)
{
    return removingWhitespace(text).toLower();
}

void dropTrailingSlashes(QString &text)
{
    while (text.endsWith(u'/'))
        text.chop(1);
}

} // namespace

QString searchKindText(SearchKind kind)
{
    // There is no default label, so a compiler can warn when a new enumerator lacks a case. The
    // return after the switch serves values outside the enumeration.
    switch (kind) {
    case SearchKind::arkResponses: return QStringLiteral("ark_responses");
    case SearchKind::kimiTools: return QStringLiteral("kimi_tools");
    case SearchKind::zhipuSearch: return QStringLiteral("zhipu_search");
    case SearchKind::probe: return QStringLiteral("probe");
    case SearchKind::none: return QStringLiteral("none");
    }
    return QStringLiteral("none");
}

std::optional<SearchKind> searchKindFromText(const QString &text)
{
    // Written out by hand: a kind missing from this list would be written by searchKindText but
    // never read back. The match is exact, and unknown text gives nullopt.
    for (auto kind : {SearchKind::arkResponses, SearchKind::kimiTools, SearchKind::zhipuSearch, SearchKind::probe,
                      SearchKind::none}) {
        if (searchKindText(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString cloudModelBase()
{
    QString base = appDefaults().string(QStringLiteral("cloud_base_url")).trimmed();
    // Trailing slashes go first, so "host/" becomes "host/v1/ai" without a double slash, and a
    // setting of nothing but slashes counts as unset.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base.isEmpty() ? QString() : base + QStringLiteral("/v1/ai");
}

static const QList<Provider> &builtInRows()
{
    // A function-local static is initialised once, thread-safely, on first use.
    static const QList<Provider> rows = buildCatalog();
    return rows;
}

// Reads the raw table, so the cloud row is found even while no cloud address is configured, and
// comes with an empty baseURL.
std::optional<Provider> Provider::builtIn(const QString &id)
{
    for (const auto &p : builtInRows())
        if (p.id == id)
            return p;
    return std::nullopt;
}

QList<Provider> Provider::catalog()
{
    const QList<Provider> &rows = builtInRows();
    // The cloud service has no built-in address: it lives under the configured cloud
    // address, and is not offered while none is set.
    const QString cloud = cloudModelBase();
    // A copy, so the edits below never reach the shared table. It is made on every call, which
    // lets a changed cloud address take effect at once.
    QList<Provider> out = rows;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].id != kCloudProviderId)
            continue;
        if (cloud.isEmpty())
            out.removeAt(i);
        else
            out[i].baseURL = cloud;
        // Leaving right after the removal also matters for the index, which would otherwise skip
        // the row that moved into the gap.
        break;
    }
    return out;
}

// Goes through catalog(), so unlike builtIn it returns the cloud row with its configured address,
// or nullopt while there is none.
std::optional<Provider> Provider::find(const QString &id)
{
    for (const auto &p : catalog()) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

// Compares match keys instead of addresses, so a trailing slash, a missing "/v1" or a different
// case in the host does not hide a known service. The first row with an equal key wins.
std::optional<Provider> Provider::matching(const QString &baseURL)
{
    const QString key = baseMatchKey(baseURL);
    for (const auto &p : catalog()) {
        if (baseMatchKey(p.baseURL) == key)
            return p;
    }
    return std::nullopt;
}

// Leaves the cloud row out even when its address is configured.
QList<Provider> Provider::pickable()
{
    QList<Provider> rows;
    for (const auto &p : catalog()) {
        if (p.id != kCloudProviderId)
            rows.append(p);
    }
    return rows;
}

QString Provider::displayName(const QString &language) const
{
    // Only the exact code "en" selects the English name; any other value gets name.
    return language == u"en" ? nameEn : name;
}

QString removingWhitespace(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // isSpace goes by Unicode, so the full-width space of Chinese input is dropped too, and
        // inside the text as well as at its ends.
        if (!c.isSpace())
            out.append(c);
    }
    return out;
}

QString trimmedText(const QString &text)
{
    return text.trimmed();
}

QString normalizedBase(const QString &base)
{
    QString text = base.trimmed();
    // Finds where a query or fragment begins, whichever comes first. indexOf gives -1 for a
    // missing mark, so a plain minimum would let -1 win: "host/v1#b" has q = -1 and h = 7 and must
    // be cut at 7.
    const qsizetype cut = [&] {
        const qsizetype q = text.indexOf(u'?');
        const qsizetype h = text.indexOf(u'#');
        if (q < 0)
            return h;
        if (h < 0)
            return q;
        return std::min(q, h);
    }();
    if (cut >= 0)
        text.truncate(cut);
    // Done after the cut, which can expose a slash: "host/v1/?x=1" becomes "host/v1/" and then
    // "host/v1".
    dropTrailingSlashes(text);
    return text;
}

// Accepts a base that was entered as the full chat endpoint and reduces it to the part that other
// endpoints can be appended to.
QString strippedBase(const QString &base)
{
    QString text = normalizedBase(base);
    if (text.endsWith(u"/chat/completions"))
        text.chop(int(qstrlen("/chat/completions")));
    // Needed a second time, because "host/v1//chat/completions" still ends in a slash once the
    // endpoint is removed.
    dropTrailingSlashes(text);
    return text;
}

bool hasVersionSegment(const QString &address)
{
    // Matches a whole path segment: "v1", "v4" and "v1beta" pass, "v1.5" and "version" do not.
    static const QRegularExpression version(QStringLiteral("^v[0-9]+[a-z]*$"));
    const qsizetype scheme = address.indexOf(u"://");
    const QString rest = scheme >= 0 ? address.mid(scheme + 3) : address;
    const QStringList pieces = rest.split(u'/', Qt::KeepEmptyParts);
    // With the scheme removed, piece 0 is the host, so counting starts at 1 and a host named "v1"
    // is not taken for a version.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        if (version.match(pieces[i]).hasMatch())
            return true;
    }
    return false;
}

// Adds "/v1" only when no segment is a version. The deepseek row is a bare host and gets
// "/v1/chat/completions"; the gemini row already contains "v1beta", though not as its last
// segment, and gets "/chat/completions" alone.
QString chatCompletionsURL(const QString &base)
{
    const QString text = normalizedBase(base);
    // A complete endpoint is kept, less any query, fragment or trailing slash that normalizedBase
    // took off.
    if (text.endsWith(u"/chat/completions"))
        return text;
    return text + (hasVersionSegment(text) ? QStringLiteral("/chat/completions") : QStringLiteral("/v1/chat/completions"));
}

QString modelsURL(const QString &base)
{
    // Starts from the stripped form, so an address entered as "host/v1/chat/completions" leads to
    // "host/v1/models".
    const QString text = strippedBase(base);
    return text + (hasVersionSegment(text) ? QStringLiteral("/models") : QStringLiteral("/v1/models"));
}

QString responsesURL(const QString &base)
{
    static const QRegularExpression trailingVersion(QStringLiteral("/v[0-9]+$"));
    QString text = strippedBase(base);
    // These bases take the endpoint directly: "/api/v3" gives "/api/v3/responses". The test has to
    // precede the removal below, which looks only at the end of the text.
    if (text.endsWith(u"/v3") || text.endsWith(u"/v1/ai"))
        return text + QStringLiteral("/responses");
    // Any other trailing numeric version gives way to v3: "host/v1" becomes "host/v3/responses",
    // and "/api/plan", which has none, becomes "/api/plan/v3/responses".
    text.remove(trailingVersion);
    return text + QStringLiteral("/v3/responses");
}

// The result is for comparing only, not for sending requests.
QString baseMatchKey(const QString &base)
{
    QString text = strippedBase(base);
    // "host" and "host/v1" get the same key, just as chatCompletionsURL gives them the same
    // endpoint. Other versions stay, since they may belong to different services.
    if (text.endsWith(u"/v1"))
        text.chop(3);
    const qsizetype scheme = text.indexOf(u"://");
    if (scheme >= 0) {
        const qsizetype slash = text.indexOf(u'/', scheme + 3);
        if (slash < 0)
            return text.toLower();
        return text.left(slash).toLower() + text.mid(slash);
    }
    return text;
}

QString pickerGroupText(PickerGroup group)
{
    switch (group) {
    case PickerGroup::setUp: return QStringLiteral("set_up");
    case PickerGroup::cn: return QStringLiteral("cn");
    case PickerGroup::intl: return QStringLiteral("intl");
    case PickerGroup::other: return QStringLiteral("other");
    }
    return QString();
}

QString pickerGroupTitle(PickerGroup group)
{
    const char *key = "";
    switch (group) {
    // QT_TRANSLATE_NOOP only marks the literal for extraction and leaves it unchanged; the lookup
    // is made in the return statement.
    case PickerGroup::setUp: key = QT_TRANSLATE_NOOP("Ondrava", "已配置"); break;
    case PickerGroup::cn: key = QT_TRANSLATE_NOOP("Ondrava", "中国"); break;
    case PickerGroup::intl: key = QT_TRANSLATE_NOOP("Ondrava", "国际"); break;
    case PickerGroup::other: key = QT_TRANSLATE_NOOP("Ondrava", "自定义"); break;
    }
    return localizationBundle()->text(QString::fromUtf8(key));
}

// Filters the rows by the query, then puts each one left into a single section: the current and
// configured ones on top, the rest by region.
QList<PickerSection> pickerSections(const QList<Provider> &rows, const QSet<QString> &configured,
                                    const std::optional<QString> &currentId, const QString &query, bool chinaFirst)
{
    // A query of nothing but spaces folds to empty and keeps every row.
    const QString q = fold(query);
    QList<Provider> kept;
    for (const auto &p : rows) {
        bool hit = q.isEmpty() || fold(p.name).contains(q) || fold(p.nameEn).contains(q) || fold(p.id).contains(q);
        // Aliases are searched only when the names and the id did not match; "gpt" finds the
        // openai row this way.
        for (qsizetype i = 0; !hit && i < p.aliases.size(); ++i)
            hit = fold(p.aliases[i]).contains(q);
        if (hit)
            kept.append(p);
    }

    QList<Provider> top;
    QSet<QString> topIds;
    // The current service leads the top section even when it is not configured. It is taken from
    // the filtered rows, so a query that does not fit hides it as well.
    if (currentId) {
        for (const auto &p : kept) {
            if (p.id == *currentId) {
                top.append(p);
                topIds.insert(p.id);
            }
        }
    }
    for (const auto &p : kept) {
        // The current id is passed over here because it was added above and would appear twice.
        if (configured.contains(p.id) && !(currentId && p.id == *currentId)) {
            top.append(p);
            topIds.insert(p.id);
        }
    }

    QList<Provider> china, international, others;
    for (const auto &p : kept) {
        if (topIds.contains(p.id))
            continue;
        // Any region text other than these two, an empty one included, ends up in the last group.
        if (p.region == u"cn")
            china.append(p);
        else if (p.region == u"intl")
            international.append(p);
        else
            others.append(p);
    }

    QList<PickerSection> sections;
    // Empty groups make no section, so a query without hits returns an empty list.
    auto add = [&](PickerGroup g, const QList<Provider> &list) {
        if (!list.isEmpty())
            sections.append({g, list});
    };
    add(PickerGroup::setUp, top);
    // Only the two regional groups trade places; the set-up group stays first and the other group
    // last.
    if (chinaFirst) {
        add(PickerGroup::cn, china);
        add(PickerGroup::intl, international);
    } else {
        add(PickerGroup::intl, international);
        add(PickerGroup::cn, china);
    }
    add(PickerGroup::other, others);
    return sections;
}
