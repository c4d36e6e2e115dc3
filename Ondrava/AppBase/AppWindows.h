#pragma once

#include <QObject>
#include <QString>

// What a feature asks of the application's windows: the main window brought to the front, or
// the main window's chat opened with a prompt. The features hold this; the windows answer.
class AppWindows
{
public:
    virtual ~AppWindows() = default;
    virtual void showMainWindow() = 0;
    // The main window's chat with `prompt` in its composer.
    virtual void openChat(const QString &prompt) = 0;
    // Whether the main window is on screen (shown, not minimised) to carry a dialog.
    virtual bool mainWindowShown() const { return false; }
    // The window of the desktop permissions (accessibility, notifications, folders).
    virtual void openPermissions() {}

    // Windows that open nothing: what a feature holds until it is given the application's.
    static AppWindows &none();
};

// Nothing to open (tests, previews, a feature built without windows).
class NullAppWindows final : public AppWindows
{
public:
    void showMainWindow() override {}
    void openChat(const QString &) override {}
};

inline AppWindows &AppWindows::none()
{
    static NullAppWindows windows;
    return windows;
}

// The requests as signals: the container hands this to the features it builds, and the
// application, made later, answers them with its windows and tells it when the main window
// comes and goes.
class AppWindowRequests final : public QObject, public AppWindows
{
    Q_OBJECT

public:
    using QObject::QObject;
    void showMainWindow() override { emit showMainWindowRequested(); }
    void openChat(const QString &prompt) override { emit openChatRequested(prompt); }
    bool mainWindowShown() const override { return m_mainWindowShown; }
    void openPermissions() override { emit permissionsRequested(); }
    void setMainWindowShown(bool shown) { m_mainWindowShown = shown; }

signals:
    void showMainWindowRequested();
    void openChatRequested(const QString &prompt);
    void permissionsRequested();

private:
    bool m_mainWindowShown = false;
};
