#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

// What a window tells every screen inside one of its columns, however deep the screen is made
// (pages, gates and loaders between them): set on the column's item, read by any item inside it
// as `ColumnEnvironment.readableWidth`. Unset anywhere above, it reads -1 (no cap).
class ColumnEnvironment : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Attached to items only.")
    QML_ATTACHED(ColumnEnvironment)
    // The width to which a screen holds its header, content and bottom bar.
    Q_PROPERTY(qreal readableWidth READ readableWidth WRITE setReadableWidth RESET resetReadableWidth NOTIFY
                   readableWidthChanged)

public:
    explicit ColumnEnvironment(QObject *owner);
    ~ColumnEnvironment() override;

    static ColumnEnvironment *qmlAttachedProperties(QObject *object);

    qreal readableWidth() const;
    void setReadableWidth(qreal width);
    void resetReadableWidth();

signals:
    void readableWidthChanged();

private:
    // Finds the nearest item above that sets the value and follows every parent on the way.
    void resolve();
    void changed(qreal before);
    bool sets() const { return m_own.has_value(); }

    QQuickItem *m_item = nullptr;
    std::optional<qreal> m_own;
    QPointer<ColumnEnvironment> m_source;
    QList<QMetaObject::Connection> m_watched;
};
