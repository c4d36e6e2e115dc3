#pragma once

#include "ToolPanelController.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>

// The desk tools' floating panels of one graph and what they share: the one-at-a-time rule, what
// the application hands them (its window activation, whether its main window shows) and each
// view's own use of Escape. The container owns one; two graphs in one process share none of it.
class ToolPanels : public QObject
{
    Q_OBJECT
public:
    // Makes the seven tools: search, clipboard, calendar, formatter, markdown, calculator, menubar.
    explicit ToolPanels(ToolPanelDeps environment = {}, QObject *parent = nullptr);
    ~ToolPanels() override;

    // The seven tools, in that order; the one-at-a-time rule walks them.
    const QList<ToolPanelController *> &tools() const { return m_tools; }
    ToolPanelController *byId(const QString &id) const;

    const ToolPanelDeps &environment() const { return m_environment; }
    // A view's own use of Escape while it is on screen (true: it used the key); none removes it.
    void setEscapeHandler(const QString &id, std::function<bool()> handler);
    std::function<bool()> escapeHandler(const QString &id) const { return m_escapeHandlers.value(id); }

private:
    QList<ToolPanelController *> m_tools;
    ToolPanelDeps m_environment;
    QHash<QString, std::function<bool()>> m_escapeHandlers;
};
