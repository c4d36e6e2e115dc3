/*
 * Declares a painted QML item that holds one decoded image and redraws it as its properties
 * change. The name and `cached` decide what reload() puts into m_image; `fill` and `radius` matter
 * only to paint(), and `hasImage` and `imageSize` are read from the image held.
 */
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A stored image of the local image store, drawn cropped to fill or fitted whole.
class StoredImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY fillChanged)
    Q_PROPERTY(bool cached READ cached WRITE setCached NOTIFY cachedChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(QSizeF imageSize READ imageSize NOTIFY imageChanged)

public:
    explicit StoredImage(QQuickItem *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool fill() const { return m_fill; }
    void setFill(bool fill);
    bool cached() const { return m_cached; }
    void setCached(bool cached);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool hasImage() const { return !m_image.isNull(); }
    // In the image's own pixels, not the item's size; 0×0 while there is no image.
    QSizeF imageSize() const { return m_image.size(); }

    Q_INVOKABLE void reload();
    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void fillChanged();
    void cachedChanged();
    void imageChanged();
    void radiusChanged();

protected:
    void componentComplete() override;

private:
    QString m_name;
    bool m_fill = true;
    bool m_cached = false;
    qreal m_radius = 0;
    // Replaced only by reload(), and null when the name is empty; paint() then draws nothing.
    QImage m_image;
};
