/*
 * Runs helper programs for desktop tests in an environment the test controls. The free functions
 * build the environment for one X display and run a short probe to its end, while the two classes
 * hold processes that go on running. Both classes stop their processes in their destructors, so
 * the scope of the object decides how long a program lives.
 */
#include "DesktopPrograms.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

QProcessEnvironment desktopEnvironment(const QString &display)
{
    auto environment = QProcessEnvironment::systemEnvironment();
    if (!display.isEmpty())
        environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    return environment;
}

QJsonObject probeOutput(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                        int ms)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(ms))
        return {};
    // Output that is not a JSON object comes out empty too, just like a timeout.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

HelperWindow::HelperWindow(const QString &program, const QStringList &arguments,
                           const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.start(program, arguments);
    // The 10 s limit is for each wait, not for the whole start: every new piece of output renews
    // it. The loop also ends when the process exits or falls silent, so the caller has to check
    // ready().
    while (m_process.waitForReadyRead(10000)) {
        m_output += m_process.readAll();
        if (ready())
            break;
    }
}

HelperWindow::~HelperWindow()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

QByteArray HelperWindow::output(int ms)
{
    m_process.waitForReadyRead(ms);
    m_output += m_process.readAll();
    return m_output;
}

std::string HelperWindow::trouble()
{
    return (m_process.readAllStandardError() + " state " + QByteArray::number(m_process.state()) + " exit "
            + QByteArray::number(m_process.exitCode()) + " error " + m_process.errorString().toUtf8())
        .toStdString();
}

DesktopSession::DesktopSession(const QString &display, const QString &bus)
{
    environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"DISPLAY"_s, display);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus);
    environment.insert(u"HOME"_s, m_home.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    environment.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    environment.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    environment.insert(u"XDG_RUNTIME_DIR"_s, m_home.path());
    // The copied system environment may name a Wayland session, which toolkits could pick over the
    // X display.
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"XDG_SESSION_TYPE"_s);
}

DesktopSession::~DesktopSession()
{
    // The newest first, so the window manager outlives the windows it manages.
    for (QProcess *process : std::as_const(m_running)) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(2000);
        }
        delete process;
    }
}

QProcess *DesktopSession::start(const QString &program, const QStringList &arguments)
{
    auto *process = new QProcess;
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    process->waitForStarted(5000);
    // Prepending keeps the list newest first, the order the destructor relies on.
    m_running.prepend(process);
    return process;
}
