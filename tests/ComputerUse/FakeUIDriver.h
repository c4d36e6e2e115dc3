#pragma once

#include "QStringPrinter.h"
#include "UIDriver.h"

#include <QCoro/QCoroTimer>

// A desktop in memory: one target application with one window tree, and a log of everything
// the session asked of it.
class FakeUIDriver : public UIDriver
{
public:
    CUApp app{42, QStringLiteral("文本编辑"), QStringLiteral("org.example.Editor"), {}, true};
    std::optional<UINode> window;
    std::optional<CUApp> front = app;
    bool dialog = false;
    // How long the front-window answer takes, as a busy window manager's does.
    std::chrono::milliseconds frontDelay{0};
    bool capture = true;
    bool typeSucceeds = true;
    QImage image = QImage(200, 100, QImage::Format_RGB32);
    QList<CUApp> running;
    std::optional<UIElementHit> hit;
    std::function<void()> onEscapeWatch;
    std::function<void()> escape;

    QStringList calls;
    QList<QList<int>> pressed;
    QList<std::tuple<QList<int>, QString, bool>> typed;
    QList<std::pair<quint16, quint64>> keys;
    QList<QPointF> clicks;
    QList<QList<QRectF>> masks;

    bool isTrusted() const override { return true; }
    bool canCaptureScreen() const override { return capture; }
    QCoro::Task<QList<CUApp>> listAppsAndWindows() override { co_return QList<CUApp>(running); }
    QCoro::Task<std::optional<UINode>> readWindow(qint64 pid) override
    {
        calls << QStringLiteral("read");
        co_return pid == app.pid ? window : std::nullopt;
    }
    QCoro::Task<std::optional<UIElementHit>> element(QPointF) override { co_return std::optional<UIElementHit>(hit); }
    QCoro::Task<CUApp> openApp(QString name) override
    {
        calls << QStringLiteral("openApp:") + name;
        if (name.trimmed().compare(app.name, Qt::CaseInsensitive) != 0)
            throw UIDriverError(QStringLiteral("没有找到叫「") + name.trimmed() + QStringLiteral("」的 App"));
        co_return CUApp(app);
    }
    QCoro::Task<CUApp> openURL(QUrl url) override
    {
        calls << QStringLiteral("openURL:") + url.toString();
        co_return CUApp(app);
    }
    QCoro::Task<bool> activate(qint64, double) override { co_return true; }
    std::optional<CUApp> frontmostApp() override { return front; }
    QCoro::Task<UIFrontState> frontState(qint64) override
    {
        if (frontDelay.count() > 0)
            co_await QCoro::sleepFor(frontDelay);
        co_return UIFrontState{dialog, front};
    }
    QCoro::Task<bool> press(QList<int> path) override
    {
        pressed << path;
        co_return true;
    }
    QCoro::Task<bool> click(QPointF point) override
    {
        clicks << point;
        co_return true;
    }
    QCoro::Task<bool> type(QList<int> path, QString text, bool replace) override
    {
        typed << std::make_tuple(path, text, replace);
        co_return typeSucceeds;
    }
    QCoro::Task<void> key(quint16 code, quint64 flags) override
    {
        keys << std::make_pair(code, flags);
        co_return;
    }
    QCoro::Task<void> scroll(std::optional<QPointF>, int lines) override
    {
        calls << QStringLiteral("scroll:%1").arg(lines);
        co_return;
    }
    QCoro::Task<std::optional<QImage>> screenshot(qint64, double, QList<QRectF> mask) override
    {
        masks << mask;
        co_return std::optional<QImage>(image);
    }
    struct Watch : UIWatch
    {
        FakeUIDriver *driver;
        explicit Watch(FakeUIDriver *d) : driver(d) {}
        ~Watch() override { driver->escape = nullptr; }
    };
    std::unique_ptr<UIWatch> watchEscape(std::function<void()> onEscape) override
    {
        escape = std::move(onEscape);
        return std::make_unique<Watch>(this);
    }
};

// Tree building for tests.
inline UINode uiNode(const QString &role, QList<int> path, const QString &title = {}, QRectF frame = QRectF(10, 10, 80, 20))
{
    UINode n;
    n.role = role;
    n.path = std::move(path);
    if (!title.isEmpty())
        n.title = title;
    n.frame = frame;
    return n;
}

