#include "ClipboardAccess.h"
#include "DesktopClipboard.h"
#include "Eventually.h"

#include <QMimeData>

#include <gtest/gtest.h>

// The clipboard history and the concealed copies count changes with one counter.
TEST(DesktopClipboard, EveryReaderSeesTheSameChangeCount)
{
    QtClipboardAccess history;
    const quint64 before = DesktopClipboard::changeCount();
    DesktopClipboard::setText(QStringLiteral("one"));
    ASSERT_EVENTUALLY(DesktopClipboard::changeCount() > before);
    EXPECT_EQ(history.changeCount(), DesktopClipboard::changeCount());
    EXPECT_EQ(DesktopClipboard::text(), u"one");

    DesktopClipboard::setConcealedText(QStringLiteral("s3cret"));
    ASSERT_EVENTUALLY(DesktopClipboard::text() == u"s3cret");
    EXPECT_EQ(DesktopClipboard::content()->data(QStringLiteral("x-kde-passwordManagerHint")), "secret");
    EXPECT_EQ(history.changeCount(), DesktopClipboard::changeCount());
}
