/*
 * Loads QML from memory into a real window so that tests can look up items, click them and gather
 * the warnings they cause. Both scene classes compile a component, hang its root under the
 * window's content item, show the window and run the event loop until polishing is done. A failed
 * load leaves its reason in the errors text and no root item, which the lookups answer with null.
 */
#include "QmlTestHelpers.h"

#include "FindItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

namespace {
QMutex mutex;
QStringList collected;

// Qt takes a plain function as message handler, so the list lives at file level and is shared by
// every collector. Messages can come from any thread, hence the mutex.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&mutex);
    collected << message;
}
} // namespace

WarningCollector::WarningCollector()
{
    // Emptied before the handler goes in, so messages left by an earlier collector don't count for
    // this one.
    clear();
    m_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(m_previous);
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker lock(&mutex);
    return collected;
}

void WarningCollector::clear()
{
    QMutexLocker lock(&mutex);
    collected.clear();
}

OffscreenScene::OffscreenScene(const QByteArray &qml, const QUrl &url, const QVariantMap &properties, QSize size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    QQmlComponent component(&engine);
    component.setData(qml, url);
    // Qt 6.4 crashes creating a component that failed to compile instead of reporting it.
    if (component.isError()) {
        errors = component.errorString();
        return;
    }
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        errors = component.errorString();
        return;
    }
    root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        errors = QStringLiteral("root is not an item");
        return;
    }
    // This sets the visual parent only, not the QObject owner, so the destructor has to delete the
    // root itself.
    root->setParentItem(window->contentItem());
    root->setSize(size);
    window->show();
    settle();
}

OffscreenScene::~OffscreenScene()
{
    // Runs before the members are destroyed, so the item goes while its engine and window still
    // exist.
    delete root;
}

bool OffscreenScene::shown(const QString &objectName) const
{
    const QQuickItem *item = find(objectName);
    return item && item->isVisible();
}

bool OffscreenScene::click(const QString &objectName, Qt::MouseButton button)
{
    const QQuickItem *item = find(objectName);
    if (!item)
        return false;
    // Aims at the item's centre in scene coordinates: an unscaled 100x40 item at (20, 10) is
    // clicked at (70, 30).
    QTest::mouseClick(window.get(), button, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    return true;
}

QQuickItem *OffscreenScene::find(const QString &objectName) const
{
    if (!root)
        return nullptr;
    if (QQuickItem *found = findItem(window->contentItem(), objectName))
        return found;
    // Reaches items that are QObject descendants of the root but were not found under the window's
    // content item.
    return root->findChild<QQuickItem *>(objectName);
}

QObject *OffscreenScene::findObject(const QString &objectName) const
{
    if (QQuickItem *item = find(objectName))
        return item;
    return root ? window->contentItem()->findChild<QObject *>(objectName) : nullptr;
}

void OffscreenScene::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Runs for the whole time even when no events are pending, so timers and animations can
    // advance.
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (window)
        waitForPolish(window.get());
}

void waitForPolish(QQuickWindow *window, int ms)
{
    // A window that is not exposed draws no frame, and polishes nothing until it is.
    if (!window->isExposed())
        return;
    QElapsedTimer timer;
    timer.start();
    // Stops after the time limit even if polishing is still scheduled, as with an item that asks
    // for it again each frame.
    while (QQuickTest::qIsPolishScheduled(window) && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QObject *kitTheme(QQmlEngine &engine, std::unique_ptr<QObject> *holder)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Ondrava.Kit\nQtObject { property var t: Theme }", {});
    // C++ reaches the Theme through a property of a small helper object, which the caller's holder
    // keeps. If creation fails, the result is null.
    holder->reset(component.create());
    return *holder ? (*holder)->property("t").value<QObject *>() : nullptr;
}

ThemedView::ThemedView(const QByteArray &qml, const QVariantMap &properties, QSize size, const QUrl &url)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    theme = kitTheme(engine, &m_themeHolder);
    QQmlComponent component(&engine);
    component.setData(qml, url);
    // A component that failed to compile crashes createWithInitialProperties: report it instead.
    if (component.isError()) {
        errors = component.errorString();
        return;
    }
    item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
    errors = component.errorString();
    window.resize(size);
    if (item) {
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(size));
    }
    window.show();
    QTest::qWait(40);
    waitForPolish(&window);
}

ThemedView::~ThemedView()
{
    // The item goes first, so none of its bindings react when the theme is set back to light.
    item.reset();
    if (theme)
        theme->setProperty("dark", false);
}

QObject *ThemedView::find(const QString &name) const
{
    return item ? findNamedObject(item.get(), name) : nullptr;
}

void ThemedView::bothSchemes()
{
    // Dark comes first, so the view ends in light; each wait lets bindings and polishing catch up
    // with the change.
    for (const bool dark : {true, false}) {
        if (theme)
            theme->setProperty("dark", dark);
        QTest::qWait(30);
        waitForPolish(&window);
    }
}
