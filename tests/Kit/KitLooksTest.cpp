#include "KitTestSupport.h"

#include "FindItem.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QImage>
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

namespace {

// Longer than the controls' colour fade.
constexpr int kColourFade = 300;

// The file a control's part was made from: the style that drew it.
QString styleFileOf(QObject *part)
{
    QQmlContext *context = part ? qmlContext(part) : nullptr;
    return context ? context->baseUrl().toString() : QString();
}

} // namespace

// The controls the screens take from Qt Quick Controls are drawn by the kit's own style, in the
// theme's colours and rounded shapes, not by Fusion's square blue ones.
TEST_F(KitLooksTest, ControlsWearTheKitsStyle)
{
    QmlScene s(scene("Column {\n"
                     " Switch { objectName: \"switch\"; checked: true }\n"
                     " CheckBox { objectName: \"check\"; checked: true; text: \"大写\" }\n"
                     " ComboBox { objectName: \"combo\"; model: [\"缩进 2\", \"缩进 4\"] }\n"
                     " SpinBox { objectName: \"spin\"; from: 0; to: 23; value: 9; editable: true }\n"
                     " Slider { objectName: \"slider\"; from: 8; to: 64; value: 20 }\n"
                     " ToggleRow { objectName: \"row\"; title: \"通知\"; isOn: true }\n"
                     "}\n"
                     "MenuBar { objectName: \"menubar\"; y: 300; width: 300; Menu { title: \"文件\"; MenuItem { text: \"新对话\" } } }\n"
                     "Menu { objectName: \"menu\"; MenuItem { objectName: \"menu-item\"; text: \"农历\"; checkable: true; checked: true } }"),
               QSize(600, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *theme = s.theme();
    for (const bool dark : {false, true}) {
        theme->setProperty("dark", dark);
        s.settle(kColourFade);
        const struct
        {
            const char *name;
            const char *part;
        } controls[] = {{"switch", "indicator"}, {"check", "indicator"}, {"combo", "background"},
                        {"spin", "background"},  {"slider", "handle"},   {"menubar", "background"}};
        for (const auto &control : controls) {
            SCOPED_TRACE(control.name);
            QQuickItem *item = s.find(QString::fromLatin1(control.name));
            ASSERT_TRUE(item);
            auto *part = item->property(control.part).value<QQuickItem *>();
            EXPECT_TRUE(styleFileOf(part).startsWith(u"qrc:/Ondrava/KitStyle/"_qs)) << styleFileOf(part).toStdString();
        }
        // A switch that is on is an accent capsule; the menu bar follows the scheme.
        auto *track = s.find(u"switch"_qs)->property("indicator").value<QQuickItem *>();
        EXPECT_EQ(colourOf(track, "color"), colourOf(theme, "accent"));
        EXPECT_DOUBLE_EQ(track->property("radius").toDouble(), track->height() / 2);
        auto *rowSwitch = findItem(s.find(u"row"_qs), u"toggle-switch"_qs);
        ASSERT_TRUE(rowSwitch);
        EXPECT_EQ(colourOf(rowSwitch->property("indicator").value<QQuickItem *>(), "color"), colourOf(theme, "accent"));
        auto *bar = s.find(u"menubar"_qs)->property("background").value<QQuickItem *>();
        EXPECT_EQ(colourOf(bar, "color"), colourOf(theme, "canvas"));
    }
    theme->setProperty("dark", false);
}
