/*
 * Sets up a frameless, always-on-top tool window named after its tool id.
 */
#include "ToolPanel.h"

ToolPanel::ToolPanel(const QString &toolId, const QString &title)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(title);
    setObjectName(QStringLiteral("tool-panel-") + toolId);
    resize(800, 560);
}
