#pragma once

#include "UINode.h"

#include <QImage>
#include <QPointF>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>

// A failure of the driver that its caller reports in words (opening an application or address).
class UIDriverError : public std::exception
{
public:
    explicit UIDriverError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The element under a point with up to four of its ancestors, outermost first.
struct UIElementHit
{
    UINode node;
    QList<UINode> ancestors;
};

// What stands before an application: a system dialog of another one, and the frontmost one.
struct UIFrontState
{
    bool systemDialog = false;
    std::optional<CUApp> front;
};

// Keeps a watch alive; dropping it ends the watch.
class UIWatch
{
public:
    virtual ~UIWatch() = default;
};

// Everything the computer-use session does to other applications. Elements are named by
// their path in the last tree read. Called on the GUI thread; slow desktop calls run
// elsewhere while the caller awaits them. Key codes and flags are those of the session's key
// table (the A key 0, Return 36, Escape 53; shift 0x20000, control 0x40000, option 0x80000,
// command 0x100000); the driver maps them onto the desktop's keys.
class UIDriver
{
public:
    virtual ~UIDriver() = default;

    // The accessibility bus answers and input can be synthesised and watched.
    virtual bool isTrusted() const = 0;
    virtual bool canCaptureScreen() const = 0;
    // Why the driver cannot work here, in words for the user; empty when it can.
    virtual QString unavailableReason() const { return {}; }

    virtual QCoro::Task<QList<CUApp>> listAppsAndWindows() = 0;
    virtual QCoro::Task<std::optional<UINode>> readWindow(qint64 pid) = 0;
    virtual QCoro::Task<std::optional<UIElementHit>> element(QPointF point) = 0;
    // Throw UIDriverError with a text for the model.
    virtual QCoro::Task<CUApp> openApp(QString name) = 0;
    virtual QCoro::Task<CUApp> openURL(QUrl url) = 0;
    virtual QCoro::Task<bool> activate(qint64 pid, double timeoutSeconds) = 0;
    virtual std::optional<CUApp> frontmostApp() = 0;
    // Whether a system dialog is in front, and the front application, awaited: a driver whose
    // desktop may be slow to answer asks elsewhere.
    virtual QCoro::Task<UIFrontState> frontState(qint64 pid) = 0;

    virtual QCoro::Task<bool> press(QList<int> path) = 0;
    // A click at a screen point; false when nothing was sent.
    virtual QCoro::Task<bool> click(QPointF point) = 0;
    virtual QCoro::Task<bool> type(QList<int> path, QString text, bool replace) = 0;
    virtual QCoro::Task<void> key(quint16 keyCode, quint64 flags) = 0;
    virtual QCoro::Task<void> scroll(std::optional<QPointF> point, int lines) = 0;
    // The window of the application, at most `maxWidth` pixels wide, every rectangle of
    // `mask` (screen coordinates) and every part covered by a higher window painted grey.
    virtual QCoro::Task<std::optional<QImage>> screenshot(qint64 pid, double maxWidth, QList<QRectF> mask) = 0;

    // Calls `onEscape` on the GUI thread for every Escape the user presses (not one the driver
    // posted itself), while the returned watch lives. None when the desktop cannot watch keys.
    virtual std::unique_ptr<UIWatch> watchEscape(std::function<void()> onEscape) = 0;
};
