#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A QR code of `content`, drawn with sharp modules over the item's size; `valid` is false
// when the text cannot be encoded, and the item then draws nothing.
class PairQRImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY contentChanged)

public:
    explicit PairQRImage(QQuickItem *parent = nullptr);

    QString content() const { return m_content; }
    void setContent(const QString &content);
    bool valid() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

    void paint(QPainter *painter) override;

signals:
    void contentChanged();

private:
    QString m_content;
    QImage m_image;
};
