#pragma once

#include "UIDriver.h"

#include <functional>
#include <memory>

// An installed application the driver may open: its desktop id and the names it answers to.
struct CUAppEntry
{
    QString desktopId; // "org.gnome.TextEditor.desktop"
    QString name;
    QStringList aliases;
};

// The computer-use driver of this desktop: AT-SPI 2 for window trees and actions, XTest for
// keys, clicks and the wheel, XInput2 for the user's Escape, EWMH for applications and windows,
// QScreen::grabWindow for captures, GIO for launching. Works only in an X11 session.
class AXDriver : public UIDriver
{
public:
    struct Options
    {
        // The installed applications by exact name, alias or desktop id (the launcher's catalogue).
        std::function<QList<CUAppEntry>()> catalogue;
    };

    explicit AXDriver(Options options);
    ~AXDriver() override;

    bool isTrusted() const override;
    bool canCaptureScreen() const override;
    QString unavailableReason() const override;

    QCoro::Task<QList<CUApp>> listAppsAndWindows() override;
    QCoro::Task<std::optional<UINode>> readWindow(qint64 pid) override;
    QCoro::Task<std::optional<UIElementHit>> element(QPointF point) override;
    QCoro::Task<CUApp> openApp(QString name) override;
    QCoro::Task<CUApp> openURL(QUrl url) override;
    QCoro::Task<bool> activate(qint64 pid, double timeoutSeconds) override;
    std::optional<CUApp> frontmostApp() override;
    QCoro::Task<UIFrontState> frontState(qint64 pid) override;
    QCoro::Task<bool> press(QList<int> path) override;
    QCoro::Task<bool> click(QPointF point) override;
    QCoro::Task<bool> type(QList<int> path, QString text, bool replace) override;
    QCoro::Task<void> key(quint16 keyCode, quint64 flags) override;
    QCoro::Task<void> scroll(std::optional<QPointF> point, int lines) override;
    QCoro::Task<std::optional<QImage>> screenshot(qint64 pid, double maxWidth, QList<QRectF> mask) override;
    std::unique_ptr<UIWatch> watchEscape(std::function<void()> onEscape) override;

    // The names of the key table the session uses, as X keysym names ("Return", "a", "F1").
    static QString keysymName(quint16 keyCode);
    // The desktop id whose name, alias or id equals `name` ignoring case; none when no
    // application or more than one answers to it.
    static std::optional<CUAppEntry> resolveApp(const QList<CUAppEntry> &catalogue, const QString &name);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// The driver of this desktop, or one that reports why it cannot work here.
std::shared_ptr<UIDriver> createDesktopUIDriver(AXDriver::Options options);

// A desktop where nothing can be driven.
class NullUIDriver : public UIDriver
{
public:
    explicit NullUIDriver(QString reason = {}) : m_reason(std::move(reason)) {}
    bool isTrusted() const override { return false; }
    bool canCaptureScreen() const override { return false; }
    QString unavailableReason() const override { return m_reason; }
    QCoro::Task<QList<CUApp>> listAppsAndWindows() override { co_return QList<CUApp>(); }
    QCoro::Task<std::optional<UINode>> readWindow(qint64) override { co_return std::nullopt; }
    QCoro::Task<std::optional<UIElementHit>> element(QPointF) override { co_return std::nullopt; }
    QCoro::Task<CUApp> openApp(QString name) override;
    QCoro::Task<CUApp> openURL(QUrl) override;
    QCoro::Task<bool> activate(qint64, double) override { co_return false; }
    std::optional<CUApp> frontmostApp() override { return std::nullopt; }
    QCoro::Task<UIFrontState> frontState(qint64) override { co_return UIFrontState{}; }
    QCoro::Task<bool> press(QList<int>) override { co_return false; }
    QCoro::Task<bool> click(QPointF) override { co_return false; }
    QCoro::Task<bool> type(QList<int>, QString, bool) override { co_return false; }
    QCoro::Task<void> key(quint16, quint64) override { co_return; }
    QCoro::Task<void> scroll(std::optional<QPointF>, int) override { co_return; }
    QCoro::Task<std::optional<QImage>> screenshot(qint64, double, QList<QRectF>) override { co_return std::nullopt; }
    std::unique_ptr<UIWatch> watchEscape(std::function<void()>) override { return nullptr; }

private:
    QString m_reason;
};
