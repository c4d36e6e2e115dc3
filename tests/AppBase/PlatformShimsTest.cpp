#include "Palette.h"
#include "PlatformShims.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include "Eventually.h"

namespace {
QImage decoded(const QByteArray &jpeg)
{
    QImage image;
    image.loadFromData(jpeg, "JPEG");
    return image;
}
} // namespace

TEST(PlatformShims, DownscaledJPEGKeepsAspectAndNeverEnlarges)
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
        const auto jpeg = downscaledJPEG(image, kImageMaxSide, kImageQuality);
        ASSERT_EQ(jpeg.has_value(), c.out.has_value());
        if (jpeg) {
            EXPECT_EQ(decoded(*jpeg).size(), *c.out);
        }
    }
    EXPECT_FALSE(downscaledJPEG(QImage(), 1280, 0.82));
}

TEST(PlatformShims, DownscaledJPEGFlattensTransparency)
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    const auto jpeg = downscaledJPEG(png.data(), 1280, 0.82);
    ASSERT_TRUE(jpeg);
    const QImage out = decoded(*jpeg);
    EXPECT_FALSE(out.hasAlphaChannel());
    EXPECT_GT(qGray(out.pixel(20, 20)), 240);
    EXPECT_FALSE(downscaledJPEG(QByteArray("not an image"), 1280, 0.82));
}

TEST(PlatformShims, KeychainServiceNameFollowsDebugIdentifier)
{
    const QString saved = QGuiApplication::desktopFileName();
    const struct {
        const char *id;
        const char *service;
    } cases[] = {
        {"", "ai.ondrava.sync"},
        {"org.ondrava.Ondrava.debug", "ai.ondrava.sync.debug"},
        {"org.ondrava.debugger", "ai.ondrava.sync"},
        {"org.debug.Ondrava", "ai.ondrava.sync"},
    };
    for (const auto &c : cases) {
        QGuiApplication::setDesktopFileName(QString::fromLatin1(c.id));
        EXPECT_EQ(keychainServiceName(QStringLiteral("ai.ondrava.sync")), QString::fromLatin1(c.service)) << c.id;
    }
    QGuiApplication::setDesktopFileName(saved);
}

TEST(PlatformShims, ConcealedCopyIsMarkedAndClearedUnlessReplaced)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    copyConcealed(QStringLiteral("s3cret"), 0.05);
    EXPECT_EQ(clipboard->text(), u"s3cret");
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    ASSERT_EVENTUALLY(clipboard->text().isEmpty(), 2000);

    copyConcealed(QStringLiteral("s3cret"), 0.1);
    clipboard->setText(QStringLiteral("something else"));
    QTest::qWait(300);
    EXPECT_EQ(clipboard->text(), u"something else");

    // An older concealed copy never wipes a newer one.
    copyConcealed(QStringLiteral("first"), 0.05);
    copyConcealed(QStringLiteral("second"), 0.3);
    QTest::qWait(150);
    EXPECT_EQ(clipboard->text(), u"second");
    ASSERT_EVENTUALLY(clipboard->text().isEmpty(), 2000);
}

TEST(PlatformShims, AdaptiveColorsResolveLightWithoutAMatch)
{
    EXPECT_EQ(Palette::accent.resolved(true), QColor(0x7F, 0xB8, 0xA4));
    EXPECT_EQ(Palette::accent.resolved(false), QColor(0x2E, 0x5E, 0x4E));
    EXPECT_EQ(Palette::background.resolved(std::nullopt), QColor(0xFA, 0xFA, 0xF7));
    EXPECT_EQ(TintColors::green.resolved(true), Palette::accent.dark);
    EXPECT_EQ(Palette::ink.light.alpha(), 255);
}

TEST(PlatformShims, PlatformTextHasATextInEachLanguage)
{
    EXPECT_FALSE(PlatformText::device().isEmpty());
    EXPECT_FALSE(PlatformText::imagesUnsupported().isEmpty());
    EXPECT_FALSE(openPrivacyPane(QStringLiteral("Contacts")));
}
