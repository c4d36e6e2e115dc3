#include "KitTestSupport.h"

#include "FindItem.h"
#include "KitStyle.h"
#include "TestEnvironment.h"

#include <QColor>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

QByteArray looksScene(const QByteArray &body)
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
    QmlScene s(looksScene("PillButton { objectName: \"primary\"; text: \"保存\" }\n"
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

// A plain Qt text field, as the search boxes use one on the theme's surfaces, shows its
// placeholder in the theme's faint ink in both schemes, not in the palette's dark one.
TEST_F(KitLooksTest, AFieldsPlaceholderReadsInBothSchemes)
{
    QmlScene s(looksScene("TextField { objectName: \"field\"; placeholderText: \"搜索\"; color: Theme.ink; background: null }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *theme = s.theme();
    QQuickItem *field = s.find(u"field"_qs);
    ASSERT_TRUE(theme && field);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        theme->setProperty("dark", dark);
        s.settle();
        const QColor placeholder = colourOf(field, "placeholderTextColor");
        EXPECT_EQ(placeholder.alpha(), 255);
        EXPECT_GE(contrast(placeholder, colourOf(theme, "surface")), 2.5) << placeholder.name().toStdString();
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
    QmlScene s(looksScene("Column {\n"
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

// Scrolled content stays clear of the controls over a screen's or a sheet's top: a tab screen
// scrolls below the band of the window's toolbar, and a sheet's title row with its close button
// stays over the content that scrolls under it.
TEST_F(KitLooksTest, ScrolledContentStaysClearOfTheControlsOnTop)
{
    {
        QmlScene s(looksScene("TabScreen { anchors.fill: parent; title: \"我的\"; trailingInset: 140\n"
                         " Column { Repeater { model: 60; Text { text: \"行 \" + index; height: 30 } } } }"),
                   QSize(600, 400));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        auto *flick = qobject_cast<QQuickItem *>(s.find(u"tab-scroll"_qs));
        ASSERT_TRUE(flick);
        flick->setProperty("contentY", 600);
        s.settle();
        EXPECT_GE(flick->mapToScene(QPointF(0, 0)).y(), 48);
        EXPECT_TRUE(flick->clip());
        flick->setProperty("contentY", 0);
        s.settle();
        EXPECT_GE(s.find(u"tab-title"_qs)->mapToScene(QPointF(0, 0)).y(), 48);
        // At the top nothing reaches above the band: unclipped, the screen draws with the
        // pipelines the rest of the window uses.
        EXPECT_FALSE(flick->clip());
    }
    QmlScene s(looksScene("ClosableSheet { isPresented: true; content: Component { SheetBody { objectName: \"body\"\n"
                     " title: \"记录指标\"; detents: [\"medium\"]\n"
                     " Repeater { model: 40; Text { text: \"行 \" + index } } } } }"),
               QSize(600, 700));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle();
    QQuickItem *body = s.find(u"body"_qs);
    QQuickItem *title = s.find(u"sheet-title"_qs);
    QQuickItem *header = s.find(u"sheet-header"_qs);
    QQuickItem *close = s.find(u"sheet-close"_qs);
    ASSERT_TRUE(body && title && header && close);
    const double titleTop = title->mapToScene(QPointF(0, 0)).y();
    body->setProperty("contentY", 200);
    s.settle();
    EXPECT_DOUBLE_EQ(title->mapToScene(QPointF(0, 0)).y(), titleTop);
    const QRectF band = header->mapRectToScene(QRectF(0, 0, header->width(), header->height()));
    const QRectF button = close->mapRectToScene(QRectF(0, 0, close->width(), close->height()));
    EXPECT_TRUE(band.contains(button.center()));
    EXPECT_EQ(colourOf(header, "color"), colourOf(s.theme(), "surface"));
}

// A series of one entry, at either end of its range, draws its whole dot inside the chart.
TEST_F(KitLooksTest, AChartsEndPointsShowTheirWholeDot)
{
    QmlScene s(looksScene("LineChart { objectName: \"first\"; width: 200; values: [3, null, null] }\n"
                     "LineChart { objectName: \"last\"; y: 120; width: 200; values: [null, null, 3]; min: 1; max: 5 }"),
               QSize(300, 260));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    s.settle(100);
    const QImage shot = s.window->grabWindow();
    const QColor accent = colourOf(s.theme(), "accent");
    for (const char *name : {"first", "last"}) {
        SCOPED_TRACE(name);
        QQuickItem *chart = s.find(QString::fromLatin1(name));
        ASSERT_TRUE(chart);
        const QRect area = chart->mapRectToScene(QRectF(0, 0, chart->width(), chart->height())).toRect();
        int left = area.right(), right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = shot.pixelColor(x, y);
                if (std::abs(pixel.red() - accent.red()) < 30 && std::abs(pixel.green() - accent.green()) < 30
                    && std::abs(pixel.blue() - accent.blue()) < 30) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_LE(left, right) << "no dot drawn";
        EXPECT_GE(right - left + 1, 4); // a whole dot of 5, not half of one
        EXPECT_GT(left, area.left());
        EXPECT_LT(right, area.right());
    }
}

// Qt's file chooser has no version in the kit's style: the engine takes Fusion's, whose chosen
// row stays readable (the basic one draws it white on pale blue). The program's engine is an
// application engine, which comes with a file selector of its own; the kit's stands in for it.
TEST_F(KitLooksTest, TheFileChooserTakesFusionsDialog)
{
    for (const bool application : {false, true}) {
        SCOPED_TRACE(application ? "application engine" : "plain engine");
        // As the program does: the selectors are set before the engine reads any QML.
        std::unique_ptr<QQmlEngine> engine(application ? new QQmlApplicationEngine : new QQmlEngine);
        engine->addImportPath(u"qrc:/"_qs);
        new QObject(engine.get()); // an object the engine holds already is no selector
        useFusionDialogs(*engine);
        useFusionDialogs(*engine); // a second call changes nothing
        EXPECT_EQ(engine->urlInterceptors().size(), 1);
        QQuickWindow window;
        window.resize(800, 600);
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Ondrava.Kit\nFileChooser { title: \"选择\" }\n",
                          QUrl(u"qrc:/kit-test/Chooser.qml"_qs));
        ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
        std::unique_ptr<QObject> chooser(component.create());
        ASSERT_TRUE(chooser);
        chooser->setProperty("parentWindow", QVariant::fromValue<QWindow *>(&window));
        window.show();
        QMetaObject::invokeMethod(chooser.get(), "choose");
        QTest::qWait(100);
        QObject *dialog = nullptr;
        for (QObject *owner : QObjectList{chooser.get(), &window, engine.get()})
            for (QObject *object : owner->findChildren<QObject *>())
                if (object->inherits("QQuickFileDialogImpl"))
                    dialog = object;
        ASSERT_TRUE(dialog);
        // Fusion's pads its sides by 12, the basic one by 20.
        EXPECT_EQ(dialog->property("leftPadding").toDouble(), 12);
        QMetaObject::invokeMethod(chooser.get(), "close");
    }
}
