#pragma once

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

// A PDF of `pages` pages of `size` points, each holding `text` as text or as a picture of it.
inline void writePdf(const QString &path, int pages, const QString &text, bool asPicture, QSizeF size = {595, 842})
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(size, QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        if (asPicture) {
            QImage picture(400, 100, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter p(&picture);
            p.drawText(10, 50, text);
            painter.drawImage(QRectF(20, 20, 400, 100), picture);
        } else {
            painter.drawText(40, 60, text);
        }
    }
}
