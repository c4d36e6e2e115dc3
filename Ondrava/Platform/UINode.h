#pragma once

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One element of another application's window as the driver read it: a value snapshot with
// no reference to the live element. Roles are the AX names the safety rules test
// ("AXButton", "AXTextField", …); the driver maps the desktop's roles onto them.
struct UINode
{
    QString role;
    std::optional<QString> subrole;
    std::optional<QString> title;
    std::optional<QString> label;
    std::optional<QString> value;
    std::optional<QString> placeholder;
    std::optional<QString> help;
    std::optional<QString> identifier;
    bool enabled = true;
    bool focused = false;
    std::optional<QRectF> frame; // screen coordinates, origin at the top left
    QList<UINode> children;
    QList<int> path; // child indices from the window; the window has the empty path

    friend bool operator==(const UINode &, const UINode &) = default;

    // title, label, placeholder, help, identifier, and value for buttons, static texts and links;
    // absent and empty ones dropped.
    QStringList texts() const;
    // The first of title, label, placeholder not blank after trimming, as stored; else the value
    // of a static text or heading.
    std::optional<QString> name() const;
    // "SecureField", "SearchField", else the role without its "AX".
    QString shortRole() const;
    bool isSecure() const;

    // Depth first, each node before its children, with its ancestors root first.
    void walk(const std::function<void(const UINode &, const QList<const UINode *> &)> &visit) const;
    // The node at `path` with its ancestors, root first.
    std::optional<std::pair<UINode, QList<UINode>>> find(const QList<int> &path) const;
};

// A running application as the driver sees it.
struct CUApp
{
    qint64 pid = 0;
    QString name;
    std::optional<QString> bundleId; // the desktop id where there is one
    QStringList windows;
    bool active = false;

    friend bool operator==(const CUApp &, const CUApp &) = default;
};
