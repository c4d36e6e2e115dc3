#include "KitTestSupport.h"

#include "FindItem.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport QtQuick.Controls\nimport Ondrava.Kit\nItem {\nreadonly property var kitTheme: Theme\n"
           + body + "\n}\n";
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(const QColor &colour)
{
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor colourOf(QObject *object, const char *property)
{
    return object ? object->property(property).value<QColor>() : QColor();
}

} // namespace

class KitLooksTest : public OndravaTest
{
};

// Text on the theme's fills reads at WCAG AA (4.5:1) in both schemes: the theme's own pairs and
// what a primary and a danger pill button draw.
TEST_F(KitLooksTest, TextOnTheThemesFillsReadsAtAA)
{
    QmlScene s(scene("PillButton { objectName: \"primary\"; text: \"保存\" }\n"
                     "PillButton { objectName: \"danger\"; y: 60; text: \"删除\"; danger: true }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *theme = s.theme();
    ASSERT_TRUE(theme);
    const struct
    {
        const char *text;
        const char *fill;
    } pairs[] = {{"onAccent", "accent"}, {"onAccent", "danger"}, {"ink", "surface"}, {"ink", "canvas"},
                 {"inkSecondary", "surface"}, {"accent", "surface"}, {"danger", "surface"}};
    for (const bool dark : {false, true}) {
        theme->setProperty("dark", dark);
        s.settle();
        for (const auto &pair : pairs) {
            SCOPED_TRACE(std::string(pair.text) + " on " + pair.fill + (dark ? " dark" : " light"));
            EXPECT_GE(contrast(colourOf(theme, pair.text), colourOf(theme, pair.fill)), 4.5);
        }
        for (const char *name : {"primary", "danger"}) {
            SCOPED_TRACE(std::string(name) + (dark ? " dark" : " light"));
            QQuickItem *button = s.find(QString::fromLatin1(name));
            ASSERT_TRUE(button);
            QQuickItem *title = findItem(button, u"pill-title"_qs);
            ASSERT_TRUE(title);
            const QColor fill = colourOf(theme, qstrcmp(name, "danger") == 0 ? "danger" : "accent");
            EXPECT_GE(contrast(colourOf(title, "color"), fill), 4.5)
                << colourOf(title, "color").name().toStdString() << " on " << fill.name().toStdString();
        }
    }
    theme->setProperty("dark", false);
}
