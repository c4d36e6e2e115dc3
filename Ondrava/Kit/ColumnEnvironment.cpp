#include "ColumnEnvironment.h"

#include <QQuickItem>
#include <QtQml/qqml.h>

namespace {

// Every attached object alive: an item that starts or stops setting the value may be above any
// of them, also above ones made before it.
QList<ColumnEnvironment *> &instances()
{
    static QList<ColumnEnvironment *> list;
    return list;
}

} // namespace

ColumnEnvironment::ColumnEnvironment(QObject *owner) : QObject(owner), m_item(qobject_cast<QQuickItem *>(owner))
{
    instances().append(this);
    resolve();
}

ColumnEnvironment::~ColumnEnvironment()
{
    instances().removeOne(this);
    for (const QMetaObject::Connection &connection : std::as_const(m_watched))
        disconnect(connection);
}

ColumnEnvironment *ColumnEnvironment::qmlAttachedProperties(QObject *object)
{
    return new ColumnEnvironment(object);
}

qreal ColumnEnvironment::readableWidth() const
{
    if (m_own)
        return *m_own;
    return m_source ? m_source->readableWidth() : -1;
}

void ColumnEnvironment::setReadableWidth(qreal width)
{
    if (m_own && *m_own == width)
        return;
    const qreal before = readableWidth();
    const bool newlySet = !m_own;
    m_own = width;
    changed(before);
    if (newlySet) {
        for (ColumnEnvironment *other : std::as_const(instances()))
            if (other != this)
                other->resolve();
    }
}

void ColumnEnvironment::resetReadableWidth()
{
    if (!m_own)
        return;
    const qreal before = readableWidth();
    m_own.reset();
    for (ColumnEnvironment *other : std::as_const(instances()))
        if (other != this)
            other->resolve();
    resolve();
    changed(before);
}

void ColumnEnvironment::resolve()
{
    const qreal before = readableWidth();
    for (const QMetaObject::Connection &connection : std::as_const(m_watched))
        disconnect(connection);
    m_watched.clear();
    m_source = nullptr;
    for (QQuickItem *item = m_item; item; item = item->parentItem()) {
        // Any move of this item or of one above it may put another setter above.
        m_watched << connect(item, &QQuickItem::parentChanged, this, &ColumnEnvironment::resolve);
        if (item == m_item)
            continue;
        auto *above = qobject_cast<ColumnEnvironment *>(qmlAttachedPropertiesObject<ColumnEnvironment>(item, false));
        if (!above || !above->sets())
            continue;
        m_source = above;
        m_watched << connect(above, &ColumnEnvironment::readableWidthChanged, this, [this] {
            if (!m_own)
                emit readableWidthChanged();
        });
        m_watched << connect(above, &QObject::destroyed, this, &ColumnEnvironment::resolve);
        break;
    }
    changed(before);
}

void ColumnEnvironment::changed(qreal before)
{
    if (before != readableWidth())
        emit readableWidthChanged();
}
