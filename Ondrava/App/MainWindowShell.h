#pragma once

#include "EntranceMotion.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AppDelegate;
class AppScreens;
class QQmlApplicationEngine;
class QQuickWindow;
class QTimer;

// The main window, made from what the screens' part holds: its QML loaded with the screens, and
// memory let go of as the user leaves screens behind.
class MainWindowShell : public QObject
{
    Q_OBJECT

public:
    // Loads the window into `engine` and hands it to `delegate`.
    MainWindowShell(AppScreens &screens, QQmlApplicationEngine &engine, AppDelegate &delegate,
                    QObject *parent = nullptr);
    ~MainWindowShell() override;

    // The window's content; the root view replaces the placeholder page.
    static constexpr const char *MainWindowUrl = "qrc:/Ondrava/AppShell/Main.qml";
    // The component that starts reading the window's QML before the container exists.
    static constexpr const char *EarlyLoadName = "main-window-early-load";
    // A screen left: once the window has stayed on the next one this long, what the left
    // screen's rows took goes back to the system.
    static constexpr int TrimAfterLeavingMs = 2000;
    // A screen changed: once the window has stayed on it this long, the script engine collects
    // what the last one dropped, so that the collection does not land in the next screen's making.
    static constexpr int CollectAfterChangeMs = 200;
    // Once the content is wanted, it is shown after this long even if a part of it is still
    // being made.
    static constexpr int ShowContentAfterMs = 1000;

signals:
    // The first frame with the window's content in it is on screen.
    void contentDrawn();

private slots:
    void showSettledContent();

private:
    void showContent(bool evenUnsettled);
    // Calls `then` here once the frame that carries the window's state of now is on screen.
    void afterFrame(QQuickWindow *window, std::function<void()> then);

    QQmlApplicationEngine &m_engine;
    QPointer<QQuickWindow> m_window;
    QTimer *m_giveUp = nullptr;
    std::unique_ptr<EntranceMotion::Hold> m_entrances;
    bool m_shown = false;
    QTimer *m_leftScreen = nullptr;
    QTimer *m_changed = nullptr;
};
