#include "ImageEncoding.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {
QImage decoded(const QByteArray &jpeg)
{
    QImage image;
    image.loadFromData(jpeg, "JPEG");
    return image;
}
} // namespace

TEST(ImageEncoding, ShrunkJPEGKeepsAspectAndNeverEnlarges)
{
    const struct {
        QSize in;
        std::optional<QSize> out;
    } cases[] = {
        {{4000, 3000}, QSize(1280, 960)},
        {{800, 600}, QSize(800, 600)},
        {{5000, 3}, std::nullopt},
    };
    for (const auto &c : cases) {
        QImage image(c.in, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const auto jpeg = shrunkJPEG(image, 1280, 0.82);
        ASSERT_EQ(jpeg.has_value(), c.out.has_value());
        if (jpeg) {
            EXPECT_EQ(decoded(*jpeg).size(), *c.out);
        }
    }
    EXPECT_FALSE(shrunkJPEG(QImage(), 1280, 0.82));
}

TEST(ImageEncoding, ShrunkJPEGFlattensTransparency)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    const auto jpeg = shrunkJPEG(readImageData(png.data()), 1280, 0.82);
    ASSERT_TRUE(jpeg);
    const QImage out = decoded(*jpeg);
    EXPECT_FALSE(out.hasAlphaChannel());
    EXPECT_GT(qGray(out.pixel(20, 20)), 240);
    EXPECT_FALSE(shrunkJPEG(readImageData(QByteArray("not an image")), 1280, 0.82));
}
