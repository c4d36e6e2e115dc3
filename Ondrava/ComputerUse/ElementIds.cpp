/*
 * Turns a tree of interface elements into the indented text listing a model reads, and keeps the
 * ids by which the model names elements afterwards. render() walks the tree depth first:
 * isRelevant() prunes branches with nothing to show, listsItself() decides whether a node gets its
 * own line, and line() writes it. Two budgets, lines and characters, bound the output, and what
 * exceeds them is counted in Result::omitted. The ElementIds table is passed in by the caller and
 * outlives a single listing, so a path seen before gets its old id again.
 */
#include "ElementIds.h"

#include "HorizontalSpace.h"
#include "TextCut.h"

#include <QSet>

QString ElementIds::id(const QList<int> &path)
{
    if (const auto it = byPath.constFind(path); it != byPath.constEnd())
        return *it;
    const QString id = QStringLiteral("e%1").arg(next++);
    // Both maps are written together so that they stay inverse to each other. The counter only
    // grows, so an id is not given to a second path.
    byPath.insert(path, id);
    pathById.insert(id, path);
    return id;
}

std::optional<QList<int>> ElementIds::path(const QString &id) const
{
    const QString key = trimmedHorizontalSpace(id).toLower();
    if (const auto it = pathById.constFind(key); it != pathById.constEnd())
        return *it;
    return std::nullopt;
}

namespace UITreeListing {

namespace {

// Roles the user can operate. They are listed even without a name and, when they have a size, get
// a click position in line().
const QSet<QString> &actionRoles()
{
    static const QSet<QString> roles{"AXButton",   "AXTextField",   "AXTextArea", "AXSecureTextField", "AXCheckBox",
                                     "AXRadioButton", "AXPopUpButton", "AXComboBox", "AXMenuButton", "AXLink",
                                     "AXSlider",   "AXIncrementor", "AXDisclosureTriangle", "AXMenuItem", "AXDateField",
                                     "AXColorWell", "AXSearchField", "AXTab",     "AXSwitch",          "AXStepper"};
    return roles;
}

// Roles that mainly hold other elements. They do not make a branch relevant by themselves; see
// isRelevant().
const QSet<QString> &containerRoles()
{
    static const QSet<QString> roles{"AXWindow", "AXSheet",   "AXDialog",   "AXGroup",      "AXScrollArea",
                                     "AXToolbar", "AXTabGroup", "AXWebArea", "AXList",       "AXTable",
                                     "AXOutline", "AXRow",     "AXCell",     "AXSplitGroup", "AXForm",
                                     "AXLayoutArea", "AXRadioGroup", "AXMenu", "AXMenuBar"};
    return roles;
}

bool isTextRole(const QString &role)
{
    return role == QLatin1String("AXStaticText") || role == QLatin1String("AXHeading");
}

bool isSearchField(const UINode &node)
{
    return node.subrole == QLatin1String("AXSearchField");
}

QString cleaned(const QString &text, qsizetype limit, const Mask &mask)
{
    // Masked before it is cut: a long number shortened first might no longer be recognised by the
    // mask. Line breaks become blanks because each element has to stay on one line.
    QString out = mask ? mask(text) : text;
    out.replace(u'\n', u' ');
    return cutCharacters(trimmedHorizontalSpace(out), int(limit));
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

bool hasNoSize(const UINode &node)
{
    // A node without a frame is not treated as empty, since its size is simply unknown. Windows
    // are exempt, so one reported with zero size does not hide its whole content.
    return node.frame && (node.frame->width() <= 0 || node.frame->height() <= 0) && node.role != QLatin1String("AXWindow");
}

// A menu of a menu bar opens when pressed, also while its items are hidden.
bool isPressableMenu(const UINode &node)
{
    return node.role == QLatin1String("AXMenu") && node.name();
}

// The element itself is worth a line: a control, a named text or picture, and without a query a
// named container; with a query only one whose texts contain it.
bool listsItself(const UINode &node, const std::optional<QString> &query)
{
    // Search fields are known by their subrole, so they count as controls whatever their role is.
    if (actionRoles().contains(node.role) || isSearchField(node) || isPressableMenu(node))
        return matches(node, query);
    if (isTextRole(node.role))
        return node.name() && matches(node, query);
    if (node.role == QLatin1String("AXImage"))
        return node.label && !node.label->isEmpty() && matches(node, query);
    // With a query a container gets no line, even if its own name matches; its matching
    // descendants are still listed.
    return !query && containerRoles().contains(node.role) && node.name();
}

void renderNode(const UINode &node, int depth, const std::optional<QString> &query, ElementIds &ids, int maxLines,
                qsizetype &used, int maxChars, const Mask &mask, const Hidden &hidden, Result &result)
{
    if (!isRelevant(node, query))
        return;
    const bool listed = listsItself(node, query);
    int childDepth = depth;
    if (listed) {
        // The id is taken before the budgets are checked, so omitted elements are numbered as well
        // and the numbering does not depend on the limits.
        const QString id = ids.id(node.path);
        // Past the line budget an element is only counted (and numbered): its line, the
        // costly part with the masking, would never be shown.
        if (result.lines.size() >= maxLines) {
            ++result.omitted;
            // The walk goes on only to count and number the rest; no more lines can be added below
            // this point.
            for (const UINode &child : node.children)
                renderNode(child, depth + 1, query, ids, maxLines, used, maxChars, mask, hidden, result);
            return;
        }
        // Two copies without children: shown goes into the result with its value as read, while
        // written is what the line is made from and may have its value replaced by bullets.
        UINode shown = node;
        shown.children.clear();
        UINode written = shown;
        // A field filled from the user's records reads like a password field: bullets only.
        if (hidden && hidden(node) && written.value && !written.value->isEmpty())
            written.value = QStringLiteral("••••");
        // Indentation stops growing at depth 8, so depths 8 and 10 both start with 16 blanks.
        const QString text = QString(qsizetype(std::min(depth, 8)) * 2, u' ') + line(written, id, mask);
        const qsizetype length = characterCount(text);
        // The extra 1 stands for the line break. With maxChars 100 and used 90, a line of 10 still
        // fits and one of 15 is omitted. A line that is too long does not end the listing, as a
        // shorter one later may still fit.
        if (used + length <= maxChars) {
            result.lines << text;
            used += length + 1;
            result.shown.insert(id, shown);
        } else {
            ++result.omitted;
        }
        // Only listed nodes indent their children: a button inside two unnamed groups of a named
        // window at depth 0 appears at depth 1.
        childDepth = depth + 1;
    }
    for (const UINode &child : node.children)
        renderNode(child, childDepth, query, ids, maxLines, used, maxChars, mask, hidden, result);
}

} // namespace

bool matches(const UINode &node, const std::optional<QString> &query)
{
    if (!query)
        return true;
    // Only the element's side is lower-cased here, so the query must arrive in lower case or it
    // would not match.
    for (const QString &text : node.texts())
        if (text.toLower().contains(*query))
            return true;
    return node.value && node.value->toLower().contains(*query);
}

bool isRelevant(const UINode &node, const std::optional<QString> &query)
{
    // Comes before the children are looked at, so an element without size takes its whole subtree
    // out of the listing.
    if (hasNoSize(node))
        return false;
    // A plain container is skipped here even when listsItself() would accept it: it is worth a
    // line only if something inside it is, so an empty named toolbar disappears.
    if ((!containerRoles().contains(node.role) || isPressableMenu(node)) && listsItself(node, query))
        return true;
    // A control may hold others (a notebook's page tab holds its page): what matches inside counts.
    for (const UINode &child : node.children)
        if (isRelevant(child, query))
            return true;
    return false;
}

QString line(const UINode &node, const QString &id, const Mask &mask)
{
    QStringList parts{id, node.shortRole()};
    const auto name = node.name();
    if (name)
        parts << quoted(cleaned(*name, 80, mask));
    // Texts, buttons and links are described by their name alone; the other roles also show their
    // value or state.
    if (!isTextRole(node.role) && node.role != QLatin1String("AXButton") && node.role != QLatin1String("AXLink")) {
        if (node.isSecure()) {
            // The real value never shows; the bullets say only that the field holds something.
            if (node.value && !node.value->isEmpty())
                parts << QStringLiteral("= ") + quoted(QStringLiteral("••••"));
        } else if (node.value && !node.value->isEmpty()) {
            if (node.role == QLatin1String("AXCheckBox") || node.role == QLatin1String("AXRadioButton")
                || node.role == QLatin1String("AXSwitch"))
                parts << (*node.value == QLatin1String("1") ? QStringLiteral("[已选]") : QStringLiteral("[未选]"));
            else
                parts << QStringLiteral("= ") + quoted(cleaned(*node.value, 120, mask));
        }
    }
    // Left out when it equals the name, which would print the same words twice.
    if (node.placeholder && !node.placeholder->isEmpty() && node.placeholder != name)
        parts << QStringLiteral("提示") + quoted(cleaned(*node.placeholder, 40, mask));
    if (!node.enabled)
        parts << QStringLiteral("[不可用]");
    if (node.focused)
        parts << QStringLiteral("[焦点]");
    if ((actionRoles().contains(node.role) || isSearchField(node)) && node.frame && node.frame->width() > 0
        && node.frame->height() > 0) {
        // The centre is cut to whole numbers: a frame at 10,20 of size 25 × 11 has its centre at
        // 22.5,25.5 and gives "@22,25".
        const QPointF centre = node.frame->center();
        parts << QStringLiteral("@%1,%2").arg(qint64(centre.x())).arg(qint64(centre.y()));
    }
    return parts.join(u' ');
}

Result render(const UINode &root, const std::optional<QString> &query, ElementIds &ids, int maxLines, int maxChars,
              const Mask &mask, const Hidden &hidden)
{
    Result result;
    qsizetype used = 0;
    renderNode(root, 0, query, ids, maxLines, used, maxChars, mask, hidden, result);
    return result;
}

} // namespace UITreeListing
