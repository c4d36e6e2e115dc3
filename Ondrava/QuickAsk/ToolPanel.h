#pragma once

#include "FloatingPanel.h"

// The window of one desk tool floating over other applications ("tool-panel-" + tool id).
class ToolPanel : public FloatingPanel
{
    Q_OBJECT
public:
    ToolPanel(const QString &toolId, const QString &title);
};
