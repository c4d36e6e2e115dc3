#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// The environment of a helper program on an X display: Qt on xcb with its accessibility bridge
// on, on `display` when one is given and on the test's own otherwise.
QProcessEnvironment desktopEnvironment(const QString &display = {});

// Runs a probe that prints one JSON object and ends; empty when it does not end within `ms`.
QJsonObject probeOutput(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                        int ms);

// A window of another process for the test to act on: started, then read until it says READY;
// killed when dropped.
class HelperWindow
{
public:
    HelperWindow(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    ~HelperWindow();
    HelperWindow(const HelperWindow &) = delete;
    HelperWindow &operator=(const HelperWindow &) = delete;

    bool ready() const { return m_output.contains("READY\n"); }
    // All it has printed, after waiting up to `ms` for more.
    QByteArray output(int ms = 300);
    // What it said on its error channel, and how it ended, for a failure's message.
    std::string trouble();

protected:
    QProcess m_process;
    QByteArray m_output;
};

// A desktop of the test's own: programs on its X display and session bus with a throwaway home,
// never on Wayland. Every program it started is stopped when it goes.
class DesktopSession
{
public:
    DesktopSession(const QString &display, const QString &bus);
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // Starts a program that runs until the session ends.
    QProcess *start(const QString &program, const QStringList &arguments);

    QProcessEnvironment environment;

private:
    QTemporaryDir m_home;
    QList<QProcess *> m_running;
};
