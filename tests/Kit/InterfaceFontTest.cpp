#include "InterfaceFont.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// The families of the faces a text is drawn with, in the order of its runs.
QStringList facesOf(const QString &text)
{
    QTextLayout layout(text, QFont());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList out;
    for (const QGlyphRun &run : layout.glyphRuns())
        out << run.rawFont().familyName();
    return out;
}

// A face the desktop chose keeps the Latin; the generic family (no face chosen) lets the
// Chinese face draw all. Either way Chinese takes the Simplified face, named once however often.
TEST(InterfaceFontTest, ChineseTakesTheSimplifiedFaceAfterTheDesktops)
{
    const QString chinese = QString::fromLatin1(InterfaceFont::ChineseFamily);
    if (!QFontDatabase::families().contains(chinese))
        GTEST_SKIP() << "no " << InterfaceFont::ChineseFamily << " here";
    const QFont before = QGuiApplication::font();
    // The face the generic family stands for here, as a desktop that chose it names it.
    const QString chosen = QFontInfo(QFont(QStringLiteral("Sans Serif"))).family();
    if (chosen == chinese)
        GTEST_SKIP() << "this desktop's face is the Chinese one already";
    const struct
    {
        QString desktop;
        QString latin;
    } cases[] = {
        {chosen, chosen},
        {QStringLiteral("Sans Serif"), chinese},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.desktop.toStdString());
        QGuiApplication::setFont(QFont(c.desktop));
        InterfaceFont::preferChineseFace();
        InterfaceFont::preferChineseFace();
        EXPECT_EQ(QGuiApplication::font().families(), (QStringList{c.desktop, chinese}));
        EXPECT_EQ(facesOf(QStringLiteral("体检报告")), QStringList{chinese});
        EXPECT_EQ(facesOf(QStringLiteral("Ondrava")), QStringList{c.latin});
    }
    QGuiApplication::setFont(before);
}

} // namespace
