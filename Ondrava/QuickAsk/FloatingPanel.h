#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>

class QQmlEngine;

// A frameless, always-on-top window floating over other applications, with one QML view
// filling it. Escape that no item takes runs `onCancel`; without one it does nothing.
class FloatingPanel : public QQuickWindow
{
    Q_OBJECT
public:
    explicit FloatingPanel(QWindow *parent = nullptr);

    std::function<void()> onCancel;

    // The view fills the window from now on; the window keeps ownership.
    void setView(QQuickItem *view);
    QQuickItem *view() const { return m_view; }

protected:
    bool event(QEvent *event) override;

private:
    void fitView();
    QPointer<QQuickItem> m_view;
};

// The engine that builds the views of floating windows: the application's, so that they
// share its theme; tests and early callers get one of their own.
QQmlEngine *panelEngine();
void setPanelEngine(QQmlEngine *engine);

// Builds a view of the engine: properties that the view does not declare are left out.
QQuickItem *createPanelView(const QUrl &url, const QVariantMap &properties, QObject *owner);
