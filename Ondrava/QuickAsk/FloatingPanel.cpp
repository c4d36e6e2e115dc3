#include "FloatingPanel.h"

#include "KitStyle.h"

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>

FloatingPanel::FloatingPanel(QWindow *parent) : QQuickWindow(parent)
{
    setColor(Qt::transparent);
    connect(contentItem(), &QQuickItem::widthChanged, this, &FloatingPanel::fitView);
    connect(contentItem(), &QQuickItem::heightChanged, this, &FloatingPanel::fitView);
}

void FloatingPanel::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    if (m_view)
        m_view->deleteLater();
    m_view = view;
    if (view) {
        view->setParent(this);
        view->setParentItem(contentItem());
        fitView();
    }
}

void FloatingPanel::fitView()
{
    if (!m_view)
        return;
    m_view->setPosition({0, 0});
    m_view->setSize(contentItem()->size());
}

bool FloatingPanel::event(QEvent *event)
{
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return QQuickWindow::event(event);
    // Accepted only when an item takes the key.
    event->ignore();
    QQuickWindow::event(event);
    if (!event->isAccepted()) {
        event->accept();
        if (onCancel)
            onCancel();
    }
    return true;
}

namespace {
QPointer<QQmlEngine> &sharedEngine()
{
    static QPointer<QQmlEngine> engine;
    return engine;
}
} // namespace

QQmlEngine *panelEngine()
{
    QPointer<QQmlEngine> &engine = sharedEngine();
    if (!engine) {
        engine = new QQmlEngine(qApp);
        engine->addImportPath(QStringLiteral("qrc:/"));
        useFusionDialogs(*engine);
    }
    return engine;
}

void setPanelEngine(QQmlEngine *engine)
{
    sharedEngine() = engine;
}

QQuickItem *createPanelView(const QUrl &url, const QVariantMap &properties, QObject *owner)
{
    QQmlEngine *engine = panelEngine();
    QQmlComponent component(engine, url);
    QObject *object = component.beginCreate(engine->rootContext());
    if (!object) {
        qWarning("floating panel: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QQmlProperty property(object, it.key());
        if (property.isValid())
            property.write(it.value());
    }
    component.completeCreate();
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        return nullptr;
    }
    item->setParent(owner);
    return item;
}
