// The session's tool executor, its acting tools and the checks around them.
#include "ComputerUseSession.h"

#include "AppLanguage.h"
#include "TextCut.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace {

using Result = ComputerUseSession::Result;
using Phase = ComputerUseSession::Phase;

// toolType compares this with QString::size(), so the limit counts UTF-16 units. A text of exactly
// 10000 passes and 10001 is refused whole rather than cut.
const int maxTypedText = 10000;

// toolType refuses any element for which this is false. A search field is recognised by its
// subrole, so its role may be something other than the three listed.
bool isEditable(const UINode &node)
{
    return node.role == QLatin1String("AXTextField") || node.role == QLatin1String("AXTextArea")
        || node.role == QLatin1String("AXComboBox") || node.subrole == QLatin1String("AXSearchField");
}

// Chinese is written without spaces, so a Han neighbour must not count as part of a Latin word or
// a host. Both text matchers below rely on this test for that.
bool isHan(QChar c)
{
    return c.script() == QChar::Script_Han;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber();
}

// `needle` stands whole in `haystack`: Latin words on word boundaries, Chinese names of two
// characters or more anywhere.
bool standsWhole(const QString &haystack, const QString &needle)
{
    // indexOf finds an empty string at every position, so without this check an empty name could
    // pass as mentioned.
    if (needle.isEmpty())
        return false;
    bool han = false;
    for (const QChar c : needle)
        han = han || isHan(c);
    // One Han character is enough to send the whole needle down this path, so a mixed name such as
    // "Mail邮箱" is matched as a plain substring. A lone Han character is refused because it turns
    // up inside many unrelated words.
    if (han)
        return needle.size() >= 2 && haystack.contains(needle);
    // A failed occurrence does not settle the matter, so the search goes on from the next index.
    // For "note" in "notes note", the hit at 0 fails on the following "s" and the hit at 6 passes.
    // In "打开note吧" both neighbours are Han, so the word still counts as whole.
    for (qsizetype at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + 1)) {
        const bool startOk = at == 0 || !isWordChar(haystack[at - 1]) || isHan(haystack[at - 1]);
        const qsizetype end = at + needle.size();
        const bool endOk = end >= haystack.size() || !isWordChar(haystack[end]) || isHan(haystack[end]);
        if (startOk && endOk)
            return true;
    }
    return false;
}

// The dot and hyphen belong to a host, which keeps "example.com" from being found inside
// "my-example.com". Han characters are left out so that a host written directly against Chinese
// text still ends there.
bool isHostChar(QChar c)
{
    return (c.isLetterOrNumber() && !isHan(c)) || c == u'-' || c == u'.';
}

// A host as written in a text: not part of a longer host on either side.
bool hostStandsWhole(const QString &text, const QString &host)
{
    if (host.isEmpty())
        return false;
    // Unlike a word, a host that is only the tail of a longer one fails: in "shop.example.com" the
    // dot before "example.com" is a host character. In "example.com.cn" the dot after it is
    // followed by "c", so the full stop exception below does not apply either.
    for (qsizetype at = text.indexOf(host); at >= 0; at = text.indexOf(host, at + 1)) {
        qsizetype start = at;
        if (start >= 4 && text.mid(start - 4, 4) == QLatin1String("www."))
            start -= 4;
        const bool startOk = start == 0 || !isHostChar(text[start - 1]);
        const qsizetype end = at + host.size();
        bool endOk = end >= text.size() || !isHostChar(text[end]);
        // A sentence's full stop after the host still ends it.
        if (!endOk && text[end] == u'.' && (end + 1 >= text.size() || !isHostChar(text[end + 1])))
            endOk = true;
        if (startOk && endOk)
            return true;
    }
    return false;
}

QString normalizedHost(const QString &host)
{
    QString lowered = host.toLower();
    if (lowered.startsWith(QLatin1String("www.")))
        lowered = lowered.mid(4);
    const QByteArray ace = QUrl::toAce(lowered);
    return ace.isEmpty() ? lowered : QString::fromLatin1(ace);
}

// An empty string means that encoding failed; toolScreenshot tests for exactly that and reports a
// failed screenshot.
QString jpegDataURL(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", 70) || bytes.isEmpty())
        return {};
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// The list is put together anew on every call, so a value that toolType has just filled in is
// masked from the next use on. Code that keeps a copy, such as the worker in toolReadWindow, sees
// only the values known when it was taken.
QStringList ComputerUseSession::maskNumbers() const
{
    return m_deps.knownNumbers + m_filledValues;
}

QString ComputerUseSession::mask(const QString &text) const
{
    return CUSafety::mask(text, maskNumbers());
}

QString ComputerUseSession::windowHeader(const QString &title) const
{
    return QStringLiteral("窗口「") + mask(title) + QStringLiteral("」\n");
}

// Window titles are masked because they can repeat what a document or form contains; the app's own
// name goes out as it is. An active app with two windows reads "Notes（前台）：「A」、「B」".
QString ComputerUseSession::appLine(const CUApp &app) const
{
    QString line = app.name;
    if (app.active)
        line += QStringLiteral("（前台）");
    if (!app.windows.isEmpty()) {
        QStringList titles;
        for (const QString &title : app.windows)
            titles << QStringLiteral("「") + mask(title) + QStringLiteral("」");
        line += QStringLiteral("：") + titles.join(QStringLiteral("、"));
    }
    return line;
}

bool ComputerUseSession::treeShowsText(const UINode &tree, const QString &text)
{
    bool hit = false;
    tree.walk([&](const UINode &node, const QList<const UINode *> &) {
        // This return leaves only the current node. The walk itself still visits the rest of the
        // tree, and the test merely makes those visits cheap once there is a hit.
        if (hit)
            return;
        QStringList texts = node.texts();
        if (node.value)
            texts << *node.value;
        for (const QString &candidate : texts)
            if (candidate.contains(text, Qt::CaseInsensitive))
                hit = true;
    });
    return hit;
}

// Collects the areas that toolScreenshot hands to the driver along with the capture. The number
// list is fetched once before the walk, as it cannot change during it.
QList<QRectF> ComputerUseSession::coverRects(const UINode &tree) const
{
    QList<QRectF> rects;
    const QStringList numbers = maskNumbers();
    tree.walk([&](const UINode &node, const QList<const UINode *> &) {
        // A node with no frame or an empty one gives nothing to cover, so it adds no rectangle
        // even if its text is sensitive.
        if (!node.frame || node.frame->width() <= 0 || node.frame->height() <= 0)
            return;
        // A field filled by this session is covered by its path, whatever its text now says, and a
        // secure field by its kind. Other nodes need their texts examined.
        bool cover = m_filledPaths.contains(node.path) || node.isSecure();
        if (!cover) {
            QStringList texts = node.texts();
            if (node.value)
                texts << *node.value;
            // Masking doubles as the detector: if the masked text differs from the original, it
            // held something to hide. One such text is enough to cover the whole node.
            for (const QString &text : texts)
                if (CUSafety::mask(text, numbers) != text) {
                    cover = true;
                    break;
                }
        }
        if (cover)
            rects << *node.frame;
    });
    return rects;
}

// The plan's app must equal the name, apart from case and outer spaces, while the goal and steps
// only need to contain it as a whole word. Joining with a space keeps the last word of one step
// from fusing with the first of the next.
bool ComputerUseSession::planMentionsApp(const QString &name) const
{
    const QString wanted = name.trimmed().toLower();
    if (wanted.isEmpty())
        return false;
    if (m_plan.app && m_plan.app->trimmed().toLower() == wanted)
        return true;
    QStringList texts{m_plan.goal};
    texts << m_plan.steps;
    return standsWhole(texts.join(u' ').toLower(), wanted);
}

bool ComputerUseSession::planAllowsHost(const QString &host) const
{
    const QString wanted = normalizedHost(host);
    if (wanted.isEmpty())
        return false;
    if (m_plan.url) {
        const QUrl url(*m_plan.url);
        const QString planHost = normalizedHost(url.host(QUrl::FullyEncoded));
        // The plan's host, its subdomains and its parent domains match: a plan for
        // "shop.example.com" also admits "example.com", and the reverse. The added dot keeps
        // "notexample.com" from passing as a subdomain of "example.com".
        if (url.isValid() && !planHost.isEmpty()
            && (wanted == planHost || wanted.endsWith(u'.' + planHost) || planHost.endsWith(u'.' + wanted)))
            return true;
    }
    QStringList texts{m_plan.goal};
    texts << m_plan.steps;
    const QString text = texts.join(u' ').toLower();
    // The wanted host is in its ASCII form by now, but a person writing a plan may have used the
    // Unicode spelling of an international name. The text is therefore searched for both forms,
    // each in lower case like the text.
    return hostStandsWhole(text, wanted) || hostStandsWhole(text, QUrl::fromAce(wanted.toLatin1()).toLower());
}

// Builds two versions of one message: Chinese text for the model and a localized one to show the
// user, with the element's name masked in both. The session is not changed here; the handed-back
// phase travels in the returned Result.
Result ComputerUseSession::blockedResult(const UINode &node, CUSafety::Block block, const std::optional<QString> &reason,
                                         const std::optional<QString> &shownReason) const
{
    const QString chinese = CUSafety::chineseLabel(block);
    const QString localized = CUSafety::label(block);
    const QString modelName = mask(node.name().value_or(chinese));
    const QString userName = mask(node.name().value_or(localized));
    const QString text = reason ? *reason + QStringLiteral("，涉及") + chinese + QStringLiteral("，已停下交给你")
                                : QStringLiteral("已停在「") + modelName + QStringLiteral("」前：涉及") + chinese
            + QStringLiteral("，需要你自己来操作");
    QString shown;
    // Callers pass both reasons or neither. The argument of value_or is evaluated even when
    // shownReason is set, so a shownReason must always come with a reason.
    if (shownReason || reason)
        shown = localizedFormat(QStringLiteral("%@，涉及%@，已停下交给你"), {shownReason.value_or(*reason), localized});
    else
        shown = localizedFormat(QStringLiteral("已停在「%@」前：涉及%@，需要你自己来操作"), {userName, localized});
    return Result{QStringLiteral("已拦截：") + text, {}, Phase::handedBack(MessagePair{text, shown}), {}};
}

// An empty return means the tool may go on; a Result means execute returns it instead of running
// the tool. With checkFrontmost off, the driver is not asked at all.
QCoro::Task<std::optional<Result>> ComputerUseSession::checkTarget(qint64 pid)
{
    if (!m_deps.checkFrontmost)
        co_return std::nullopt;
    auto stopped = [](const MessagePair &pair) { return Result{QStringLiteral("已停止"), {}, Phase::stopped(pair), {}}; };
    // The session can be destroyed while this coroutine is suspended, and a plain this would then
    // dangle. No member may be used after the co_await until self has been tested.
    QPointer<ComputerUseSession> self(this);
    auto asking = m_deps.driver->frontState(pid);
    const UIFrontState state = co_await std::move(asking);
    // Esc or stop may have come while the window manager answered.
    if (!self)
        co_return Result{QStringLiteral("已停止"), {}, {}, {}};
    if (!m_phase.isRunning() || m_cancel.isCancelled())
        co_return stoppedResult();
    if (state.systemDialog)
        co_return stopped(localizedPair(QStringLiteral("屏幕上出现了系统对话框，为安全起见已停下，请你处理后再让我继续")));
    // Only a known front app with another pid stops the run; a state without a front app passes.
    // The dialog test comes first, so a system dialog gets its own message rather than the one
    // about a switched app.
    if (state.front && state.front->pid != pid)
        co_return stopped(localizedPair(QStringLiteral("前台切到了「%@」，为安全起见已停下"), {state.front->name}));
    co_return std::nullopt;
}

ComputerUseSession::Result ComputerUseSession::stoppedResult() const
{
    return Result{QStringLiteral("已停止"), {}, stoppedPhase(), {}};
}

// A phase that has already left running is kept, so a late tool result does not replace the real
// ending with the general stop message.
ComputerUseSession::Phase ComputerUseSession::stoppedPhase() const
{
    return m_phase.isRunning() ? Phase::stopped(localizedPair(QStringLiteral("代办已停止"))) : m_phase;
}

// Turns an id from an earlier listing into the live element, reading the window afresh instead of
// using the cached tree. It returns the node with its ancestors, which blockForPress needs.
// Failures are thrown as ToolError, so callers need not test the result.
QCoro::Task<std::pair<UINode, QList<UINode>>> ComputerUseSession::resolveElement(const QString &id, qint64 pid)
{
    const auto path = m_ids.path(id);
    if (!path)
        throw ToolError(QStringLiteral("没有 ") + id + QStringLiteral(" 这个元素，请先用 read_window 读取界面"));
    auto reading = m_deps.driver->readWindow(pid);
    const std::optional<UINode> tree = co_await std::move(reading);
    if (!tree)
        throw ToolError(QStringLiteral("读不到目标窗口"));
    setTree(tree);
    const auto found = tree->find(*path);
    if (!found)
        throw ToolError(QStringLiteral("界面变了，") + id + QStringLiteral(" 已经不在了，请重新 read_window"));
    // m_shown holds the nodes as the model last saw them, recorded by toolReadWindow. With no
    // record for the id there is nothing to compare, and the live node is accepted as found.
    const auto shown = m_shown.constFind(id.toLower());
    if (shown == m_shown.constEnd())
        co_return *found;
    const UINode &live = found->first;
    // A path only names a position, which another element may have taken since. If e5 was listed
    // as a button "Next" and the same position now holds "Pay", the names differ and the call
    // fails instead of pressing "Pay".
    bool changed = shown->role != live.role;
    if (!changed) {
        const auto before = shown->name();
        const auto now = live.name();
        // An element that had no name when listed is judged by its role alone. For the two text
        // roles a new name is not taken as a sign of a different element.
        if (before && before != now)
            changed = live.role != QLatin1String("AXTextField") && live.role != QLatin1String("AXTextArea");
    }
    if (changed)
        throw ToolError(QStringLiteral("界面变了，") + id + QStringLiteral(" 已经不是原来的「")
                        + mask(shown->name().value_or(shown->role)) + QStringLiteral("」，请重新 read_window"));
    co_return *found;
}

QCoro::Task<Result> ComputerUseSession::execute(const QString &tool, const JSONObject &args)
{
    // The two closing tools come first and need no target: they touch nothing on screen and only
    // return a phase. A missing summary or reason is replaced by a localized default.
    if (tool == QLatin1String("finish")) {
        const auto summary = argString(args, QStringLiteral("summary"));
        co_return Result{QStringLiteral("好的"), {},
                         completedPhase(summary ? MessagePair{*summary, std::nullopt} : localizedPair(QStringLiteral("已完成"))),
                         {}};
    }
    if (tool == QLatin1String("hand_back")) {
        const auto reason = argString(args, QStringLiteral("reason"));
        co_return Result{QStringLiteral("好的"), {},
                         reason ? Phase::handedBack(MessagePair{*reason, std::nullopt})
                                : Phase::handedBack(localizedPair(QStringLiteral("需要你来处理"))),
                         {}};
    }
    if (tool == QLatin1String("list_apps_windows")) {
        auto listing = toolListApps();
        co_return co_await std::move(listing);
    }
    if (tool == QLatin1String("open_app")) {
        auto opening = toolOpenApp(args);
        co_return co_await std::move(opening);
    }
    if (tool == QLatin1String("open_url")) {
        auto opening = toolOpenURL(args);
        co_return co_await std::move(opening);
    }
    // This list decides which names get past here, and the last else of the dispatch relies on it:
    // whatever is left there can only be scroll. A new target tool must be added in both places.
    static const QStringList targetTools{"read_window", "screenshot_window", "click", "type_text", "key", "wait_for", "scroll"};
    if (!targetTools.contains(tool))
        co_return Result{QStringLiteral("失败：没有这个操作（") + tool + QStringLiteral("）"), {}, {}, {}};
    if (!m_target)
        throw ToolError(QStringLiteral("还没有目标 App：先用 open_app 或 open_url 打开计划里的 App / 网站"));
    // wait_for only reads the window, so it may run while another app is in front. It tests for a
    // stop itself in each round of its loop.
    if (tool != QLatin1String("wait_for")) {
        auto checking = checkTarget(m_target->pid);
        const std::optional<Result> stop = co_await std::move(checking);
        if (stop)
            co_return *stop;
    }
    std::optional<QCoro::Task<Result>> running;
    if (tool == QLatin1String("read_window"))
        running.emplace(toolReadWindow(args));
    else if (tool == QLatin1String("screenshot_window"))
        running.emplace(toolScreenshot());
    else if (tool == QLatin1String("click"))
        running.emplace(toolClick(args));
    else if (tool == QLatin1String("type_text"))
        running.emplace(toolType(args));
    else if (tool == QLatin1String("key"))
        running.emplace(toolKey(args));
    else if (tool == QLatin1String("wait_for"))
        running.emplace(toolWaitFor(args));
    else
        running.emplace(toolScroll(args));
    // The tools take args by reference, so it has to outlive them. Awaiting the chosen task here
    // keeps this call, and the caller's arguments with it, waiting until the tool is done.
    co_return co_await std::move(*running);
}

QCoro::Task<Result> ComputerUseSession::toolListApps()
{
    auto listing = m_deps.driver->listAppsAndWindows();
    const QList<CUApp> apps = co_await std::move(listing);
    QStringList lines;
    for (const CUApp &app : apps)
        lines << appLine(app);
    const QString text = lines.join(u'\n');
    co_return Result{text.isEmpty() ? QStringLiteral("（没有读到正在运行的 App）") : text, {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolOpenApp(const JSONObject &args)
{
    const QString name = requireArg(args, QStringLiteral("name"));
    // The plan is checked before the driver is called, so an app outside it is never launched from
    // here. The target is set only once opening has returned, and later tools then act on that
    // app's pid.
    if (!planMentionsApp(name))
        co_return Result{QStringLiteral("失败：计划里没有「") + name + QStringLiteral("」，不能打开计划以外的 App。"), {}, {}, {}};
    auto opening = m_deps.driver->openApp(name);
    const CUApp app = co_await std::move(opening);
    setTarget(app);
    co_return Result{QStringLiteral("已打开「") + app.name + QStringLiteral("」并切到前台"), {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolOpenURL(const JSONObject &args)
{
    const QString text = requireArg(args, QStringLiteral("url"));
    const QUrl url(text);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyEncoded);
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || host.isEmpty()
        || !url.userInfo().isEmpty())
        co_return Result{QStringLiteral("失败：只能打开 http / https 网址"), {}, {}, {}};
    if (!planAllowsHost(host))
        co_return Result{QStringLiteral("失败：计划里没有这个网站（") + host + QStringLiteral("），不能打开。"), {}, {}, {}};
    auto opening = m_deps.driver->openURL(url);
    const CUApp app = co_await std::move(opening);
    setTarget(app);
    co_return Result{QStringLiteral("已在「") + (app.name.isEmpty() ? QStringLiteral("浏览器") : app.name) + QStringLiteral("」打开 ")
                         + host,
                     {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolReadWindow(const JSONObject &args)
{
    auto reading = m_deps.driver->readWindow(m_target->pid);
    const std::optional<UINode> tree = co_await std::move(reading);
    if (!tree)
        co_return Result{QStringLiteral("失败：读不到「") + targetName() + QStringLiteral("」的窗口（可能还没有打开窗口）"), {}, {}, {}};
    setTree(tree);
    const auto written = argString(args, QStringLiteral("query"));
    std::optional<QString> query;
    // The query is trimmed and lowered, and a blank one counts as none, so the full listing is
    // produced.
    if (written && !written->trimmed().isEmpty())
        query = written->trimmed().toLower();
    // Masking a large window's listing takes milliseconds: it is built on a worker from copies
    // of what it reads, while the interface keeps drawing. Nothing else uses the ids meanwhile,
    // as the session runs one call at a time.
    struct Rendered
    {
        UITreeListing::Result listing;
        ElementIds ids;
    };
    // The captures are copies, and the lambda is mutable because render updates ids. The number
    // list and filled paths are those of this moment.
    QFuture<Rendered> rendering =
        QtConcurrent::run([root = *tree, query, ids = m_ids, numbers = maskNumbers(), filled = m_filledPaths]() mutable {
            auto listing = UITreeListing::render(
                root, query, ids, 220, 12000, [&numbers](const QString &text) { return CUSafety::mask(text, numbers); },
                [&filled](const UINode &node) { return filled.contains(node.path); });
            return Rendered{std::move(listing), std::move(ids)};
        });
    Rendered rendered = co_await rendering;
    // The updated ids must be stored back, or resolveElement would not know the elements just
    // listed.
    m_ids = std::move(rendered.ids);
    const UITreeListing::Result &listing = rendered.listing;
    QString body = listing.lines.join(u'\n');
    if (listing.omitted > 0)
        body += QStringLiteral("\n（还有 %1 个元素没有列出：可以用 read_window 的 query 参数只看包含某些文字的元素）").arg(listing.omitted);
    // This replaces the body, including any note about omitted elements. Reading written here is
    // fine because query is set only when written has a value.
    if (listing.lines.isEmpty())
        body = query ? QStringLiteral("（没有找到包含「") + written->trimmed() + QStringLiteral("」的元素）")
                     : QStringLiteral("（这个窗口里没有读到可用的元素，可以试试 screenshot_window）");
    // Entries are added or overwritten, not cleared, so ids from an earlier read, perhaps under
    // another query, keep their record for the comparison in resolveElement.
    for (auto it = listing.shown.constBegin(); it != listing.shown.constEnd(); ++it)
        m_shown.insert(it.key(), it.value());
    if (tree->title && !tree->title->isEmpty())
        body = windowHeader(*tree->title) + body;
    co_return Result{body, {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolScreenshot()
{
    if (!m_deps.driver->canCaptureScreen())
        co_return Result{QStringLiteral("失败：没有屏幕录制权限，只能用 read_window 读取界面"), {}, {}, {}};
    auto reading = m_deps.driver->readWindow(m_target->pid);
    const std::optional<UINode> tree = co_await std::move(reading);
    // Filled fields are covered by their position, and without a tree the positions are unknown,
    // so no picture is taken. If nothing has been filled, a missing tree only means that there are
    // no rectangles to cover.
    if (!m_filledPaths.isEmpty() && !tree)
        co_return Result{QStringLiteral("失败：已经填过证件号码，但读不到输入框位置，为避免号码被看到，不截图"), {}, {}, {}};
    const QList<QRectF> rects = tree ? coverRects(*tree) : QList<QRectF>();
    auto shooting = m_deps.driver->screenshot(m_target->pid, 1280, rects);
    const std::optional<QImage> image = co_await std::move(shooting);
    // A missing image, a null one and a failed encoding all end as an empty URL and share the one
    // failure below.
    const QString url = image && !image->isNull() ? jpegDataURL(*image) : QString();
    if (url.isEmpty())
        co_return Result{QStringLiteral("失败：截图没有成功"), {}, {}, {}};
    co_return Result{QStringLiteral("截图已附在下一条消息里"), url, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolClick(const JSONObject &args)
{
    // element_id wins over coordinates when both are given, since an element can be checked
    // against what the model was shown.
    if (const auto id = argString(args, QStringLiteral("element_id"))) {
        auto resolving = resolveElement(*id, m_target->pid);
        const auto [node, ancestors] = co_await std::move(resolving);
        // The block test comes before the enabled test, so a guarded control hands the run back to
        // the user even while it is greyed out. The display text is replaced to say that nothing
        // was clicked.
        if (const auto block = CUSafety::blockForPress(node, ancestors)) {
            Result blocked = blockedResult(node, *block);
            blocked.display = localizedFormat(QStringLiteral("没有点%@"), {quotedName(node)});
            co_return blocked;
        }
        const QString display = localizedFormat(QStringLiteral("点击%@"), {quotedName(node)});
        if (!node.enabled)
            co_return Result{QStringLiteral("失败：") + *id + QStringLiteral(" 现在不可用"), {},
                             {}, localizedFormat(QStringLiteral("点击%@：不可用"), {quotedName(node)})};
        auto pressing = m_deps.driver->press(node.path);
        const bool pressed = co_await std::move(pressing);
        if (!pressed)
            co_return Result{QStringLiteral("失败：点不动 ") + *id + QStringLiteral("，可以重新读取界面，或用坐标点击"), {}, {}, display};
        co_return Result{QStringLiteral("已点击 ") + *id + QStringLiteral("「") + mask(node.name().value_or(node.shortRole()))
                             + QStringLiteral("」"),
                         {}, {}, display};
    }
    const auto x = argDouble(args, QStringLiteral("x"));
    const auto y = argDouble(args, QStringLiteral("y"));
    // A coordinate that is NaN or infinite is treated like a missing one, before it can reach the
    // hit test.
    if (!x || !y || !std::isfinite(*x) || !std::isfinite(*y))
        co_return Result{QStringLiteral("失败：需要 element_id，或 x 和 y 坐标"), {}, {}, {}};
    const QPointF point(*x, *y);
    auto finding = m_deps.driver->element(point);
    const std::optional<UIElementHit> hit = co_await std::move(finding);
    if (!hit)
        co_return Result{QStringLiteral("失败：无法确认这个位置是什么元素，为安全起见不点击"), {}, {}, {}};
    // A point names no element by itself, so the one found under it goes through the same test as
    // an element_id. If nothing was found, the click has already been refused above.
    if (const auto block = CUSafety::blockForPress(hit->node, hit->ancestors)) {
        Result blocked = blockedResult(hit->node, *block);
        blocked.display = localizedFormat(QStringLiteral("没有点%@"), {quotedName(hit->node)});
        co_return blocked;
    }
    // The optional hook runs after the block test, so a refused click does not reach it, and it is
    // awaited so that it has finished before the click is sent.
    if (m_deps.moveAway) {
        auto moving = m_deps.moveAway(point);
        co_await std::move(moving);
    }
    auto clicking = m_deps.driver->click(point);
    const bool clicked = co_await std::move(clicking);
    const QString display = localizedFormat(QStringLiteral("点击%@"), {quotedName(hit->node)});
    if (!clicked)
        co_return Result{QStringLiteral("失败：无法确认这个位置是什么元素，为安全起见不点击"), {}, {}, display};
    // Only the message drops the fractions, showing 12.9 as 12; the click itself used the full
    // coordinates.
    QString text = QStringLiteral("已点击坐标 (%1, %2)").arg(qint64(*x)).arg(qint64(*y));
    if (const auto name = hit->node.name())
        text += QStringLiteral("「") + mask(*name) + QStringLiteral("」");
    co_return Result{text, {}, {}, display};
}

QCoro::Task<Result> ComputerUseSession::toolType(const JSONObject &args)
{
    const QString id = requireArg(args, QStringLiteral("element_id"));
    auto resolving = resolveElement(id, m_target->pid);
    const auto [node, ancestors] = co_await std::move(resolving);
    if (const auto block = CUSafety::blockForTyping(node)) {
        Result blocked = blockedResult(node, *block);
        blocked.display = localizedFormat(QStringLiteral("没有填%@"), {quotedName(node)});
        co_return blocked;
    }
    // Typing into anything but a text field would press it (a pay button takes Space and Return).
    if (!isEditable(node)) {
        // A guarded control hands the run back to the user, while any other element that is not a
        // field gives a plain failure, after which the model can try something else.
        if (const auto block = CUSafety::blockForPress(node, ancestors)) {
            Result blocked = blockedResult(node, *block);
            blocked.display = localizedFormat(QStringLiteral("没有填%@"), {quotedName(node)});
            co_return blocked;
        }
        co_return Result{QStringLiteral("失败：") + id + QStringLiteral(" 不是输入框，不能往里面键入"), {}, {}, {}};
    }
    const bool replace = argBool(args, QStringLiteral("replace")).value_or(true);
    // fill_ref takes precedence over text, which is ignored when both are given. The model names
    // only the reference; the value is fetched locally and does not appear in the result.
    if (const auto ref = argString(args, QStringLiteral("fill_ref"))) {
        if (!m_plan.fill.contains(*ref))
            co_return Result{QStringLiteral("失败：资料 ") + *ref + QStringLiteral(" 没有在计划里经用户确认，不能填入"), {}, {}, {}};
        const QString label = (m_deps.fillLabel ? m_deps.fillLabel(*ref) : std::nullopt).value_or(*ref);
        std::optional<QString> display;
        if (m_deps.fillDisplayLabel)
            display = m_deps.fillDisplayLabel(*ref);
        const QString shownLabel = display.value_or(label);
        // One granted prompt covers later fills as long as m_authorized stays set. Without an
        // authorize hook granted remains false, so the run is handed back and the value is not
        // even fetched.
        if (!m_authorized) {
            bool granted = false;
            if (m_deps.authorize) {
                auto asking = m_deps.authorize(localizedFormat(QStringLiteral("填入%@"), {shownLabel}));
                granted = co_await std::move(asking);
            }
            if (!granted)
                co_return Result{QStringLiteral("好的"), {},
                                 Phase::handedBack(MessagePair{
                                     QStringLiteral("你取消了身份验证，没有填入") + label,
                                     localizedFormat(QStringLiteral("你取消了身份验证，没有填入%@"), {shownLabel})}),
                                 {}};
            m_authorized = true;
        }
        const std::optional<QString> value = m_deps.fillValue ? m_deps.fillValue(*ref) : std::nullopt;
        if (!value || value->isEmpty())
            co_return Result{QStringLiteral("失败：找不到 ") + *ref + QStringLiteral(" 的内容"), {}, {}, {}};
        // Masked from now on wherever it shows up: the next read, a title, a screenshot.
        if (value->trimmed().size() > 5 && !m_filledValues.contains(value->trimmed()))
            m_filledValues << value->trimmed();
        auto typing = m_deps.driver->type(node.path, *value, replace);
        const bool typed = co_await std::move(typing);
        if (!typed)
            co_return Result{QStringLiteral("失败：没能填进 ") + id, {}, {}, {}};
        // The path is kept only after a successful fill. toolReadWindow and coverRects use it to
        // recognise the field whatever text it then shows.
        m_filledPaths.insert(node.path);
        co_return Result{QStringLiteral("已把「") + label + QStringLiteral("」填进 ") + id + QStringLiteral("（由本机填入，内容不显示）"),
                         {}, {}, localizedFormat(QStringLiteral("在%@填入%@"), {quotedName(node), shownLabel})};
    }

    QString text;
    // The raw argument is the fallback when argString returns nothing, so a string it passes over
    // can still be typed. Only a text that is still empty after this is refused.
    if (const auto trimmed = argString(args, QStringLiteral("text")))
        text = *trimmed;
    else if (const auto it = args.find(QStringLiteral("text")); it != args.end() && it->second.isString())
        text = it->second.stringValue();
    if (text.isEmpty())
        co_return Result{QStringLiteral("失败：需要 text 或 fill_ref"), {}, {}, {}};
    if (text.size() > maxTypedText)
        co_return Result{QStringLiteral("失败：文字太长（最多 %1 个字），请分几次输入").arg(maxTypedText), {}, {}, {}};
    // Known and already filled numbers may not be typed as plain text, which would go round the
    // plan's confirmation and the identity prompt of the fill_ref path.
    if (CUSafety::mentionsKnownNumber(text, maskNumbers()))
        co_return Result{QStringLiteral("失败：不能直接键入证件号码，请用计划里确认过的 fill_ref"), {}, {}, {}};
    // The typed text is trimmed, but a line break the model meant (even a trailing one) still
    // says it wants to submit: check as if it were typed.
    const auto raw = args.find(QStringLiteral("text"));
    // Both forms are searched because the trimmed one can lose the sign: for "abc\n" text is
    // "abc", and only the raw argument still shows the line break.
    const bool lineBreak = text.contains(u'\n')
        || (raw != args.end() && raw->second.isString() && raw->second.stringValue().contains(u'\n'));
    if (lineBreak) {
        // The window is read again because the control that could be submitted need not be the
        // field itself; it may sit anywhere in the window.
        auto reading = m_deps.driver->readWindow(m_target->pid);
        const std::optional<UINode> tree = co_await std::move(reading);
        if (const auto control = CUSafety::checkoutControl(tree)) {
            const auto name = control->first.name();
            co_return blockedResult(control->first, control->second,
                                    QStringLiteral("窗口里有「") + mask(name.value_or(CUSafety::chineseLabel(control->second)))
                                        + QStringLiteral("」，带换行的输入可能直接提交"),
                                    localizedFormat(QStringLiteral("窗口里有「%@」，带换行的输入可能直接提交"),
                                                    {mask(name.value_or(CUSafety::label(control->second)))}));
        }
    }
    auto typing = m_deps.driver->type(node.path, text, replace);
    const bool typed = co_await std::move(typing);
    if (!typed)
        co_return Result{QStringLiteral("失败：没能填进 ") + id, {}, {}, {}};
    co_return Result{QStringLiteral("已在 ") + id + QStringLiteral(" 输入「") + mask(leadingCharacters(text, 40))
                         + (characterCount(text) > 40 ? QStringLiteral("…") : QString())
                         + QStringLiteral("」"),
                     {}, {}, localizedFormat(QStringLiteral("在%@输入文字"), {quotedName(node)})};
}

QCoro::Task<Result> ComputerUseSession::toolKey(const JSONObject &args)
{
    const QString text = requireArg(args, QStringLiteral("combo"));
    const auto combo = parseKeyCombo(text);
    if (!combo)
        co_return Result{QStringLiteral("失败：不认识的按键「") + text.left(40) + QStringLiteral("」"), {}, {}, {}};
    // The refusal works on the parsed key and its canonical form, not on the text the model wrote,
    // so different spellings of one shortcut are treated alike.
    if (isRefusedCombo(combo->keyCode, combo->canonical))
        co_return Result{QStringLiteral("失败：这个快捷键（") + text + QStringLiteral("）不允许使用"), {}, {}, {}};
    // Return and Space activate the focused control whatever the modifiers: look at it first.
    if (combo->keyCode == 36 || combo->keyCode == 49) {
        auto reading = m_deps.driver->readWindow(m_target->pid);
        const std::optional<UINode> tree = co_await std::move(reading);
        if (tree) {
            std::optional<std::pair<UINode, QList<UINode>>> focused;
            tree->walk([&](const UINode &node, const QList<const UINode *> &) {
                // The root, whose path is empty, is skipped, as focus there does not say which
                // control would react. If several nodes report focus, the last one visited counts.
                // find is used because it also returns the ancestors that blockForPress takes.
                if (node.focused && node.path != QList<int>())
                    focused = tree->find(node.path);
            });
            if (focused)
                if (const auto block = CUSafety::blockForPress(focused->first, focused->second))
                    co_return blockedResult(focused->first, *block);
        }
        // Return can set off a window's default button even when focus is elsewhere, so the whole
        // window is searched for a checkout control. Space acts on the focused control, which has
        // been tested above.
        if (combo->keyCode == 36)
            if (const auto control = CUSafety::checkoutControl(tree)) {
                const auto name = control->first.name();
                co_return blockedResult(control->first, control->second,
                                        QStringLiteral("窗口里有「") + mask(name.value_or(CUSafety::chineseLabel(control->second)))
                                            + QStringLiteral("」，按回车可能直接提交"),
                                        localizedFormat(QStringLiteral("窗口里有「%@」，按回车可能直接提交"),
                                                        {mask(name.value_or(CUSafety::label(control->second)))}));
            }
    }
    auto pressing = m_deps.driver->key(combo->keyCode, combo->flags);
    co_await std::move(pressing);
    co_return Result{QStringLiteral("已按 ") + combo->canonical, {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolScroll(const JSONObject &args)
{
    const auto written = argInt(args, QStringLiteral("amount"));
    // Out-of-range amounts are pulled in rather than refused: 100 becomes 30, and 0 or a negative
    // number becomes 1. A missing amount gives 5.
    const int amount = written ? int(std::clamp<qint64>(*written, 1, 30)) : 5;
    // Anything other than "up", including a missing direction, scrolls down.
    const bool up = argString(args, QStringLiteral("direction")) == QStringLiteral("up");
    std::optional<QPointF> point;
    if (const auto id = argString(args, QStringLiteral("element_id"))) {
        auto resolving = resolveElement(*id, m_target->pid);
        const auto found = co_await std::move(resolving);
        if (found.first.frame)
            point = found.first.frame->center();
    }
    // Reached without an element_id, or when the element has no frame. The centre of the cached
    // tree is used, and the window is read only if nothing is cached. If that gives no frame
    // either, the driver receives an empty point.
    if (!point) {
        std::optional<UINode> tree = m_tree;
        if (!tree) {
            auto reading = m_deps.driver->readWindow(m_target->pid);
            tree = co_await std::move(reading);
        }
        if (tree && tree->frame)
            point = tree->frame->center();
    }
    // The sign carries the direction: 3 lines up is 3, 3 lines down is -3.
    const int lines = up ? amount : -amount;
    auto scrolling = m_deps.driver->scroll(point, lines);
    co_await std::move(scrolling);
    co_return Result{QStringLiteral("已向") + (up ? QStringLiteral("上") : QStringLiteral("下")) + QStringLiteral("滚动 %1 行").arg(amount),
                     {}, {}, {}};
}

QCoro::Task<Result> ComputerUseSession::toolWaitFor(const JSONObject &args)
{
    const QString text = requireArg(args, QStringLiteral("text"));
    double timeout = argDouble(args, QStringLiteral("timeout")).value_or(5.0);
    // NaN has to go before the clamp, which would let it through because every comparison with it
    // is false. Infinity needs no such step, as the clamp turns it into 15.
    if (std::isnan(timeout))
        timeout = 5.0;
    timeout = std::clamp(timeout, 0.5, 15.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qint64(timeout * 1000));
    QPointer<ComputerUseSession> self(this);
    while (true) {
        // The deadline is tested before each read, so no new read starts once it has passed. One
        // already under way may finish late, and a match it finds still counts.
        if (std::chrono::steady_clock::now() >= deadline)
            co_return Result{QStringLiteral("等了 %1 秒，还没有出现「").arg(qint64(timeout)) + text + QStringLiteral("」"), {}, {}, {}};
        // The wait can last many seconds, so a stop is looked for in every round rather than only
        // at the start.
        if (!m_phase.isRunning() || m_cancel.isCancelled())
            co_return stoppedResult();
        auto reading = m_deps.driver->readWindow(m_target->pid);
        const std::optional<UINode> tree = co_await std::move(reading);
        // The session may have gone while the driver was reading; treeShowsText needs no session,
        // but setTree below does.
        if (!self)
            co_return Result{QStringLiteral("已停止"), {}, {}, {}};
        if (tree && treeShowsText(*tree, text)) {
            // The matching tree is cached, so a following scroll can use its frame. No ids are
            // handed out here, so the model still needs read_window to act on what appeared.
            setTree(tree);
            co_return Result{QStringLiteral("已出现「") + text + QStringLiteral("」"), {}, {}, {}};
        }
        // The pause spaces out the reads: with the default of 5 seconds, at most 17 can start, at
        // 0, 300 and so on up to 4800 ms.
        co_await pause(std::chrono::milliseconds(300));
    }
}
