/*
 * Checks that a pairing link survives being drawn as a QR code and read back, and that the pairing
 * texts and QML views show and hand over the right values. Images are drawn by PairQR, framed in
 * white and turned into PNG bytes or a file before they go to the reader. ZXing also reads one
 * code directly, so the drawing is checked apart from PairQR's own reader. The view test loads one
 * offscreen QML scene and drives its items by object name, property and invoked method.
 */
#include "PairQR.h"
#include "PairViews.h"

#include "AppLanguage.h"
#include "LoadedLibraries.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QTimeZone>

#include <QBuffer>
#include <QPainter>

// ZXing's headers look at this macro while they are included, so it has to come first. It selects
// narrow UTF-8 strings, which lets ecLevel() be compared with "M" below.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <gtest/gtest.h>

namespace {

// Encodes in memory: the buffer writes straight into the byte array. A null image gives an empty
// array.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The code on a white quiet zone, as a screenshot of it would be.
QImage framed(const QImage &code, int margin = 40)
{
    // With the default margin a 370 pixel code becomes a 450 pixel picture, and the code starts at
    // (40, 40).
    QImage out(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
    out.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is returned.
    QPainter(&out).drawImage(margin, margin, code);
    return out;
}

// The name is percent-encoded, so the 81 characters are 81 bytes. The width of 370 expected below
// depends on that length: level M holds 62 bytes in version 4 and 84 in version 5, so a link
// outside 63 to 84 bytes changes it.
const QString deviceLink = QStringLiteral("ondrava://link?v=1&c=00112233445566778899aabbccddeeff&p=AAAA&n=%E4%B9%A6%E6%88%BF");

} // namespace

class PairViewsTest : public OndravaTest
{
protected:
    // A member, so the language holds for the whole test body; the Chinese texts compared below
    // depend on it.
    LanguageOverride chinese{QStringLiteral("zh")};
};

// Ten pixels a module, level M, and the picture reads back to the same text.
TEST_F(PairViewsTest, QRCodesRoundTripThroughPictures)
{
    const QImage code = PairQR::makeImage(deviceLink);
    ASSERT_FALSE(code.isNull());
    EXPECT_EQ(code.width(), code.height());
    EXPECT_EQ(code.width() % 10, 0);
    // ImageFormat::Lum means one byte a pixel, so the 32-bit picture is converted first.
    const QImage gray = framed(code).convertToFormat(QImage::Format_Grayscale8);
    // The view only points at the pixels, so the gray image has to outlive the read. The row
    // length is passed because QImage pads rows to four bytes: 450 pixels take 452 bytes.
    const ZXing::Result read = ZXing::ReadBarcode(
        ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum, int(gray.bytesPerLine())));
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.ecLevel(), "M");
    // 81 bytes at level M: version 5, 37 modules.
    EXPECT_EQ(code.width(), 370);
    EXPECT_EQ(PairQR::readText(png(framed(code))), deviceLink);

    const QImage second = PairQR::makeImage(QStringLiteral("second"));
    // Room for two frames and a gap of 40: 2 × 450 + 40 = 940 pixels. The second frame starts at
    // 490 and is smaller, as its text is shorter.
    QImage both(framed(code).width() * 2 + 40, framed(code).height(), QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, framed(code));
    painter.drawImage(framed(code).width() + 40, 0, framed(second));
    // Painting has to end before the image is encoded.
    painter.end();
    const std::optional<QString> first = PairQR::readText(png(both));
    ASSERT_TRUE(first);
    // Which of the two is found first is left open.
    EXPECT_TRUE(*first == deviceLink || *first == u"second"_qs) << "one of the codes, never a mix";

    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // No code in a good picture, bytes that are no picture, and no bytes at all give the same
    // empty result.
    EXPECT_FALSE(PairQR::readText(png(blank)));
    EXPECT_FALSE(PairQR::readText("not a picture"));
    EXPECT_FALSE(PairQR::readText({}));
    // Version 40, the largest, ends at 2331 bytes for level M and 2953 for level L.
    EXPECT_TRUE(PairQR::makeImage(QString(5000, u'x')).isNull()) << "more than a QR code holds";

    const QString file = env.path(QStringLiteral("code.png"));
    framed(code).save(file);
    EXPECT_EQ(PairViews::readQRFile(QUrl::fromLocalFile(file)).toString(), deviceLink);
    // A file that can't be read gives an invalid value, which a caller can tell from a text.
    EXPECT_FALSE(PairViews::readQRFile(QUrl::fromLocalFile(env.path(QStringLiteral("missing.png")))).isValid());
}

// ZXing is needed only while pairing: the program opens it on the first code it draws.
TEST_F(PairViewsTest, ZXingOpensOnTheFirstCodeDrawn)
{
#ifndef ONDRAVA_LAZY_LIBRARIES
    // A directly linked library is loaded before the test starts, so the first check below could
    // not hold.
    GTEST_SKIP() << "libraries are linked directly in this build";
#endif
    // A library stays loaded once another test has drawn a code, so the checks need a process
    // where none has. They run only where this returns false.
    if (ranInFreshProcess())
        return;
    EXPECT_FALSE(isLibraryLoaded("/libZXing.so"));
    const QImage code = PairQR::makeImage(deviceLink);
    EXPECT_TRUE(isLibraryLoaded("/libZXing.so"));
    EXPECT_EQ(PairQR::readText(png(framed(code))), deviceLink);
}

TEST_F(PairViewsTest, CodesCountdownsAndLabels)
{
    // Hyphens and spaces are dropped, letters become capitals, and look-alikes become digits: o is
    // 0, i and l are 1, so "oil0" gives "0110". A letter outside the alphabet, such as U, or a
    // length other than eight gives an empty string.
    const struct
    {
        const char *typed;
        const char *code;
    } codes[] = {
        {"abcd-efgh", "ABCDEFGH"}, {" abcd efgh ", "ABCDEFGH"}, {"oil0-1234", "0110" "1234"},
        {"ABCD-EFGU", ""},         {"ABCDEFG", ""},             {"ABCDEFGHJ", ""}, {"", ""},
    };
    for (const auto &c : codes) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PairViews::normalizeCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.code));
    }
    EXPECT_EQ(PairViews::groupCode(QStringLiteral("ABCDEFGH")), QStringLiteral("ABCD-EFGH"));

    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    const struct
    {
        // Seconds since the code was made. A code lasts 300: after 10.4 s there are 289.6 left,
        // cut down to 289, which is 4:49. Past the end the display stays at 0:00.
        double ago;
        const char *text;
    } countdowns[] = {{10.4, "4:49"}, {1, "4:59"}, {299.5, "0:00"}, {400, "0:00"}};
    for (const auto &c : countdowns) {
        SCOPED_TRACE(c.ago);
        EXPECT_EQ(PairViews::countdown(now.addMSecs(qint64(-c.ago * 1000)), now),
                  QString::fromUtf8(c.text) + QStringLiteral(" 后更换 · 在另一台设备上输入它"));
    }
    EXPECT_EQ(PairViews::platformLabel(QStringLiteral("linux")), QStringLiteral("Linux"));
    EXPECT_EQ(PairViews::platformLabel(QStringLiteral("ios")), QStringLiteral("iPhone"));
    // The match is exact, so the capital A makes this an unknown platform, answered with an empty
    // string.
    EXPECT_EQ(PairViews::platformLabel(QStringLiteral("Android")), QString());
}

// Each view loads without a warning; the code field hands over the normal form, the approval
// view's buttons wait while an answer is sent.
TEST_F(PairViewsTest, ViewsLoadAndAnswer)
{
    // Declared outside the block so that warnings given while the scene is torn down are collected
    // too.
    WarningCollector warnings;
    {
        // The column itself records what the views hand over, in got and approvals. The QR view
        // and the code card each appear twice, once with usable content and once without, to
        // compare both faces.
        OffscreenScene s("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Sync\nColumn { width: 480\n"
                         "property string got: \"\"\nproperty int approvals: 0\n"
                         "PairQRView { objectName: \"qr\"; content: \"" + deviceLink.toUtf8() + "\"; caption: \"扫一扫\" }\n"
                         "PairQRView { objectName: \"qr-none\"; content: \"" + QByteArray(5000, 'x') + "\"; caption: \"x\" }\n"
                         "PairCodeCard { code: \"ABCDEFGH\"; sas: \"123456\" }\n"
                         "PairCodeCard { objectName: \"card-no-sas\"; code: \"ABCDEFGH\" }\n"
                         "ScanButtons { scanTitle: \"扫码\"; scanHint: \"\" }\n"
                         "EnterCodeField { objectName: \"enter\"; onCode: (c) => parent.got = c }\n"
                         "PairApprovalView { objectName: \"approval\"; name: \"书房\"; platform: \"linux\"; sas: \"042017\"; message: \"想加入\"; approve: \"同意\"; onApproved: parent.approvals += 1 }\n"
                         "}",
                         QUrl(QStringLiteral("qrc:/sync-screens-test/Pair.qml")), {}, QSize(520, 1600));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(60);
        EXPECT_TRUE(s.find(u"pair-qr"_qs)->isVisible());
        QList<QQuickItem *> qrs = s.root->findChildren<QQuickItem *>(u"pair-qr"_qs);
        ASSERT_EQ(qrs.size(), 2);
        // Exactly one of the two is visible; comparing them avoids relying on their order.
        EXPECT_NE(qrs[0]->isVisible(), qrs[1]->isVisible()) << "a text no code holds shows only the caption";
        EXPECT_EQ(s.find(u"pair-code"_qs)->property("text").toString(), QStringLiteral("ABCD-EFGH"));
        QList<QQuickItem *> hints = s.root->findChildren<QQuickItem *>(u"pair-sas-hint"_qs);
        ASSERT_EQ(hints.size(), 2);
        // The hints follow the order of the cards in the scene: the first card has a check code,
        // the second none.
        EXPECT_TRUE(hints[0]->isVisible());
        EXPECT_FALSE(hints[1]->isVisible());
        // The check code has six digits, and both texts about it say so.
        EXPECT_EQ(hints[0]->property("text").toString(), u"核对码 123456：对方确认时会看到同样的 6 位数字"_qs);
        EXPECT_EQ(s.find(u"pair-sas-check"_qs)->property("text").toString(), u"对方屏幕上显示的也是这 6 位数字才继续"_qs);

        QQuickItem *enter = s.find(u"enter"_qs);
        QQuickItem *connect = s.find(u"pair-code-connect"_qs);
        enter->setProperty("text", u"abcd efgh"_qs);
        s.settle(10);
        EXPECT_TRUE(connect->isEnabled());
        // Invoked by name on the same thread, the call runs at once, so the result can be read on
        // the next line.
        QMetaObject::invokeMethod(connect, "press");
        EXPECT_EQ(s.root->property("got").toString(), QStringLiteral("ABCDEFGH"));
        EXPECT_EQ(enter->property("text").toString(), QStringLiteral("abcd efgh")) << "the typed text stays";
        // The text is still a complete code, so only the active property can disable the button
        // here.
        enter->setProperty("active", false);
        s.settle(10);
        EXPECT_FALSE(connect->isEnabled());

        QQuickItem *approval = s.find(u"approval"_qs);
        QQuickItem *approve = s.find(u"pair-approve"_qs);
        EXPECT_EQ(s.find(u"pair-sas"_qs)->property("text").toString(), QStringLiteral("042017"));
        QMetaObject::invokeMethod(approve, "press");
        // The view does not set this by itself on approval; the test plays the owner that starts
        // sending. The second press below must then add nothing to approvals.
        approval->setProperty("working", true);
        s.settle(10);
        EXPECT_EQ(approve->property("text").toString(), QStringLiteral("正在发送…"));
        QMetaObject::invokeMethod(approve, "press");
        EXPECT_EQ(s.root->property("approvals").toInt(), 1);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
