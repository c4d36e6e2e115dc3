#include "QmlTestHelpers.h"

#include "FindItem.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QQmlComponent>

namespace {
QMutex mutex;
QStringList collected;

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
    root->setParentItem(window->contentItem());
    root->setSize(size);
    window->show();
    settle();
}

OffscreenScene::~OffscreenScene()
{
    delete root;
}

bool OffscreenScene::shown(const QString &objectName) const
{
    const QQuickItem *item = find(objectName);
    return item && item->isVisible();
}

QQuickItem *OffscreenScene::find(const QString &objectName) const
{
    if (!root)
        return nullptr;
    if (QQuickItem *found = findItem(window->contentItem(), objectName))
        return found;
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
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
