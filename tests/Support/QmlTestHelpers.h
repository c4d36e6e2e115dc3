#pragma once

#include <QList>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtMessageHandler>

#include <memory>

// Collects every Qt warning while alive; QML view tests assert that none appeared.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();

    QStringList warnings() const;
    void clear();

private:
    QtMessageHandler m_previous = nullptr;
};

// A QML snippet created with its initial properties in a shown offscreen window, with the
// application's QML modules importable; `errors` says why when it could not be created.
struct OffscreenScene
{
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *root = nullptr;
    QString errors;

    OffscreenScene(const QByteArray &qml, const QUrl &url, const QVariantMap &properties, QSize size);
    ~OffscreenScene();

    // Searches the item tree of the whole window (sheets open in its overlay), then the
    // object tree; Repeater delegates are visual children only.
    QQuickItem *find(const QString &objectName) const;
    QObject *findObject(const QString &objectName) const;
    // Whether the item is there and visible.
    bool shown(const QString &objectName) const;
    // Clicks the middle of the item with `button`; false when there is no such item.
    bool click(const QString &objectName, Qt::MouseButton button = Qt::LeftButton);
    // Runs the event loop for `ms` milliseconds, and on until the window has laid out what
    // those events changed.
    void settle(int ms = 30);
};

// Runs the event loop until the window has polished every item that asked for it (or `ms` have
// passed): lists make their rows and positioners place their children only then, at the window's
// next frame, which a loaded machine may draw well after the events that asked for it.
void waitForPolish(QQuickWindow *window, int ms = 5000);

// The kit's Theme singleton of `engine`, read through a small object that `holder` keeps.
QObject *kitTheme(QQmlEngine &engine, std::unique_ptr<QObject> *holder);

// One view offscreen, made from QML over initial properties and filling a shown window of
// `size`; the kit's theme goes through both schemes on demand and is light again when the
// view goes. `errors` says why when the view could not be made.
struct ThemedView
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;
    QObject *theme = nullptr;
    QString errors;

    ThemedView(const QByteArray &qml, const QVariantMap &properties, QSize size, const QUrl &url = {});
    ~ThemedView();

    // Searches the view's item tree: Repeater rows are found there, not in the object tree.
    QObject *find(const QString &name) const;
    // Dark, then light again, each drawn.
    void bothSchemes();

private:
    std::unique_ptr<QObject> m_themeHolder;
};
