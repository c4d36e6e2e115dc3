#include "KitTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlEngine>

QmlScene::QmlScene(const QByteArray &qml, QSize size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/kit-test/Scene.qml")));
    QObject *object = component.create();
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

QmlScene::~QmlScene()
{
    delete root;
}

QQuickItem *QmlScene::find(const QString &objectName) const
{
    if (root && root->objectName() == objectName)
        return root;
    return root ? root->findChild<QQuickItem *>(objectName) : nullptr;
}

QObject *QmlScene::theme()
{
    return root ? root->property("kitTheme").value<QObject *>() : nullptr;
}

void QmlScene::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
