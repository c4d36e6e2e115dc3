// Runs the driver in a process of its own, the way the assistant reaches another application,
// and prints what it saw and did as JSON: `CUProbe <pid>`.
#include "AXDriver.h"
#include "AtspiRoles.h"
#include "CUSafety.h"

#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

std::optional<UINode> findNode(const UINode &tree, const std::function<bool(const UINode &)> &match)
{
    std::optional<UINode> found;
    tree.walk([&](const UINode &node, const QList<const UINode *> &) {
        if (!found && match(node))
            found = node;
    });
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const qint64 pid = QByteArray(argv[1]).toLongLong();
    AXDriver driver(AXDriver::Options{});
    QJsonObject out;
    std::optional<UINode> tree;
    for (int attempt = 0; attempt < 40 && !tree; ++attempt) {
        tree = QCoro::waitFor(driver.readWindow(pid));
        if (!tree)
            QThread::msleep(250);
    }
    if (!tree) {
        // What the bus lists, for the failure message.
        QStringList listed;
        if (AtspiAccessible *desktop = atspi_get_desktop(0)) {
            const gint count = atspi_accessible_get_child_count(desktop, nullptr);
            for (gint i = 0; i < count; ++i) {
                if (AtspiAccessible *child = atspi_accessible_get_child_at_index(desktop, i, nullptr)) {
                    QString entry = QString::number(atspi_accessible_get_process_id(child, nullptr));
                    const gint windows = atspi_accessible_get_child_count(child, nullptr);
                    for (gint w = 0; w < windows; ++w) {
                        if (AtspiAccessible *window = atspi_accessible_get_child_at_index(child, w, nullptr)) {
                            entry += u' ' + axRole(window, atspiRoleOf(window)).first;
                            g_object_unref(window);
                        }
                    }
                    listed << entry;
                    g_object_unref(child);
                }
            }
            g_object_unref(desktop);
        }
        out[QStringLiteral("error")] = QStringLiteral("not listed; the bus lists pids [%1]; %2")
                                           .arg(listed.join(u','), driver.unavailableReason());
    } else {
        out[QStringLiteral("windowRole")] = tree->role;
        auto button = [&](const QString &text) {
            return findNode(*tree, [&](const UINode &node) {
                return node.role == QLatin1String("AXButton") && (node.title == text || node.label == text);
            });
        };
        const auto save = button(QStringLiteral("保存"));
        out[QStringLiteral("save")] = bool(save);
        out[QStringLiteral("pay")] = bool(button(QStringLiteral("立即支付")));
        if (save)
            out[QStringLiteral("pressed")] = QCoro::waitFor(driver.press(save->path));
        const auto secure = findNode(*tree, [](const UINode &node) { return node.isSecure(); });
        out[QStringLiteral("secure")] = bool(secure);
        if (secure) {
            out[QStringLiteral("secureValue")] = secure->value.value_or(QString());
            out[QStringLiteral("secureRefused")] = CUSafety::blockForTyping(*secure).has_value();
        }
        const auto name = findNode(*tree, [](const UINode &node) {
            return (node.role == QLatin1String("AXTextField") || node.role == QLatin1String("AXTextArea")) && !node.isSecure();
        });
        out[QStringLiteral("field")] = bool(name);
        if (name) {
            out[QStringLiteral("fieldRefused")] = CUSafety::blockForTyping(*name).has_value();
            out[QStringLiteral("typed")] = QCoro::waitFor(driver.type(name->path, QStringLiteral("张三 abc"), true));
        }
        const auto shot = QCoro::waitFor(driver.screenshot(pid, 400, {}));
        out[QStringLiteral("shotWidth")] = shot ? shot->width() : 0;
        out[QStringLiteral("shotHeight")] = shot ? shot->height() : 0;
    }
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fflush(stdout);
    return 0;
}
