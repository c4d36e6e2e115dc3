/*
 * Builds the tool controllers from one table of specs, owns them and looks them up by id. Each
 * controller keeps a reference back to this object, through which it reaches its siblings, the
 * shared environment and the Escape handlers.
 */
#include "ToolPanels.h"

#include <QCoreApplication>

#include <utility>

namespace {

std::function<QSize(const QRect &)> boundedPanel(int marginW, int maxW, int marginH, int maxH)
{
    // Margins are totals for both sides, not per side. With margins 80 and 120 and limits 680 and
    // 520, a 1366x728 area gives 680x520, and a 700x600 area gives 620x480.
    return [=](const QRect &area) {
        return QSize(std::min(area.width() - marginW, maxW), std::min(area.height() - marginH, maxH));
    };
}

QString panelTitle(const char *source)
{
    // Translated once, when the specs are built; the stored titles do not follow a later language
    // change.
    return QCoreApplication::translate("ToolPanelController", source);
}

} // namespace

ToolPanels::ToolPanels(ToolPanelDeps environment, QObject *parent)
    : QObject(parent), m_environment(environment)
{
    // Entries are filled by position, so they must follow the field order of Spec; dimsScreen is
    // left out and stays false.
    const QList<ToolPanelController::Spec> specs = {
        {u"search"_qs, panelTitle("全局搜索"), false, true, boundedPanel(80, 680, 120, 520), 0.18, false},
        {u"clipboard"_qs, panelTitle("剪贴板历史"), false, true, boundedPanel(80, 760, 120, 560), 0.12, false},
        {u"calendar"_qs, panelTitle("日历"), true, false, boundedPanel(80, 1000, 80, 700), 0, false},
        {u"formatter"_qs, panelTitle("JSON / YAML 格式化"), true, false, boundedPanel(80, 1180, 80, 760), 0, false},
        {u"markdown"_qs, panelTitle("Markdown 渲染器"), true, false, boundedPanel(80, 1180, 80, 760), 0, false},
        {u"calculator"_qs, panelTitle("计算器"), true, false, boundedPanel(80, 820, 80, 640), 0, false},
        {u"menubar"_qs, panelTitle("托盘"), true, false,
         [](const QRect &area) { return QSize(340, std::min(area.height() - 40, 640)); }, 1, true},
    };
    for (const ToolPanelController::Spec &spec : specs)
        m_tools << new ToolPanelController(spec, *this, this);
}

ToolPanels::~ToolPanels()
{
    // Deleted here rather than as QObject children, which would happen only after the members the
    // controllers refer to are gone. The list is emptied first, so no one walks half-deleted
    // tools.
    qDeleteAll(std::exchange(m_tools, {}));
}

ToolPanelController *ToolPanels::byId(const QString &id) const
{
    for (ToolPanelController *controller : m_tools) {
        if (controller->id() == id)
            return controller;
    }
    return nullptr;
}

void ToolPanels::setEscapeHandler(const QString &id, std::function<bool()> handler)
{
    if (handler)
        m_escapeHandlers.insert(id, std::move(handler));
    else
        m_escapeHandlers.remove(id);
}
