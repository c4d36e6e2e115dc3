/*
 * Answers questions about a snapshot tree of interface elements: which words describe a node, what
 * kind it is, and where a path leads. Lookup is built on the depth-first walk, which keeps one
 * shared list of ancestors and hands it to a callback at each node.
 */
#include "UINode.h"

namespace {

// Empty text counts as blank; a line break does not, since only space separators and tabs are
// passed over.
bool blank(const QString &text)
{
    for (const QChar c : text)
        if (!(c.category() == QChar::Separator_Space || c == u'\t'))
            return false;
    return true;
}

void walkNode(const UINode &node, QList<const UINode *> &ancestors,
              const std::function<void(const UINode &, const QList<const UINode *> &)> &visit)
{
    visit(node, ancestors);
    // The node joins the list after its own visit, so a callback sees strict ancestors only. The
    // pointers refer to the walked tree and must not outlive it.
    ancestors.append(&node);
    for (const UINode &child : node.children)
        walkNode(child, ancestors, visit);
    ancestors.removeLast();
}

} // namespace

QStringList UINode::texts() const
{
    QStringList out;
    for (const auto *text : {&title, &label, &placeholder, &help, &identifier})
        if (*text && !(*text)->isEmpty())
            out << **text;
    if ((role == QLatin1String("AXButton") || role == QLatin1String("AXStaticText") || role == QLatin1String("AXLink"))
        && value && !value->isEmpty())
        out << *value;
    return out;
}

std::optional<QString> UINode::name() const
{
    // A blank title falls through to the label, then the placeholder.
    for (const auto *text : {&title, &label, &placeholder})
        if (*text && !blank(**text))
            return **text;
    if ((role == QLatin1String("AXStaticText") || role == QLatin1String("AXHeading")) && value && !value->isEmpty())
        return *value;
    return std::nullopt;
}

bool UINode::isSecure() const
{
    return subrole == QLatin1String("AXSecureTextField") || role == QLatin1String("AXSecureTextField");
}

QString UINode::shortRole() const
{
    // Tested first, so role "AXTextField" with subrole "AXSecureTextField" gives "SecureField",
    // not "TextField".
    if (isSecure())
        return QStringLiteral("SecureField");
    if (subrole == QLatin1String("AXSearchField"))
        return QStringLiteral("SearchField");
    if (role.startsWith(QLatin1String("AX")))
        return role.mid(2);
    return role;
}

void UINode::walk(const std::function<void(const UINode &, const QList<const UINode *> &)> &visit) const
{
    QList<const UINode *> ancestors;
    walkNode(*this, ancestors, visit);
}

std::optional<std::pair<UINode, QList<UINode>>> UINode::find(const QList<int> &wanted) const
{
    std::optional<std::pair<UINode, QList<UINode>>> found;
    walk([&](const UINode &node, const QList<const UINode *> &ancestors) {
        // The walk cannot be stopped early; once a match is stored, the remaining visits return at
        // once.
        if (found || node.path != wanted)
            return;
        QList<UINode> copies;
        for (const UINode *ancestor : ancestors) {
            UINode shallow = *ancestor;
            // Ancestors are copied without their subtrees, while the found node keeps its own.
            shallow.children.clear();
            copies << shallow;
        }
        found = std::make_pair(node, copies);
    });
    return found;
}
