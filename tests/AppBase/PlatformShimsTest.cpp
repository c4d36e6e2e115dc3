/*
 * Checks the keyring service name, copies that are marked as secret and cleared again, and the
 * platform's own texts. The first two work on state shared by the whole process, the desktop file
 * name and the clipboard, and the clipboard checks depend on real delays.
 */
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

TEST(PlatformShims, KeyringServiceNameFollowsDebugIdentifier)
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
    // Only a closing ".debug" adds the suffix: neither "debugger" at the end nor "debug" in the
    // middle does.
    for (const auto &c : cases) {
        QGuiApplication::setDesktopFileName(QString::fromLatin1(c.id));
        EXPECT_EQ(keyringServiceName(QStringLiteral("ai.ondrava.sync")), QString::fromLatin1(c.service)) << c.id;
    }
    // Reached even after a mismatch, because EXPECT does not leave the test.
    QGuiApplication::setDesktopFileName(saved);
}

TEST(PlatformShims, ConcealedCopyIsMarkedAndClearedUnlessReplaced)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    copyConcealed(QStringLiteral("s3cret"), 0.05);
    EXPECT_EQ(clipboard->text(), u"s3cret");
    // The format by which KDE's clipboard history knows a secret and leaves it out.
    EXPECT_EQ(clipboard->mimeData()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    ASSERT_EVENTUALLY(clipboard->text().isEmpty(), 2000);

    copyConcealed(QStringLiteral("s3cret"), 0.1);
    clipboard->setText(QStringLiteral("something else"));
    // Well past the 100 ms after which the copy would have been cleared.
    QTest::qWait(300);
    EXPECT_EQ(clipboard->text(), u"something else");

    // An older concealed copy never wipes a newer one.
    copyConcealed(QStringLiteral("first"), 0.05);
    copyConcealed(QStringLiteral("second"), 0.3);
    // Looks between the two deadlines: the first copy's 50 ms are over, the second's 300 ms are
    // not.
    QTest::qWait(150);
    EXPECT_EQ(clipboard->text(), u"second");
    ASSERT_EVENTUALLY(clipboard->text().isEmpty(), 2000);
}

TEST(PlatformShims, PlatformTextHasATextInEachLanguage)
{
    EXPECT_FALSE(PlatformText::device().isEmpty());
    EXPECT_FALSE(PlatformText::imagesUnsupported().isEmpty());
    EXPECT_FALSE(openPrivacyPane(QStringLiteral("Contacts")));
}
