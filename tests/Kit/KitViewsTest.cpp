#include "KitTestSupport.h"

#include "AccessiblePress.h"
#include "AmbientMesh.h"
#include "AmbientMotion.h"
#include "EntranceMotion.h"
#include "DayValue.h"
#include "OwnerPasswordWindow.h"
#include "Eventually.h"
#include "FindItem.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QAccessible>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray viewsScene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nItem {\nreadonly property var kitTheme: Theme\n" + body + "\n}\n";
}

QStringList componentNames()
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/Ondrava/Kit")).entryList({QStringLiteral("*.qml")}))
        names << file.chopped(4);
    return names;
}

// The backdrop's mesh as a plain painted item draws it: the look the CPU scene graph's strips keep.
class PaintedMesh : public QQuickPaintedItem
{
public:
    explicit PaintedMesh(QQuickItem *parent)
        : QQuickPaintedItem(parent)
    {
        setTextureSize(QSize(64, 64));
        mesh.setReduceMotion(true);
    }
    void paint(QPainter *painter) override { mesh.paint(painter); }
    AmbientMesh mesh;
};

} // namespace

class KitViewsTest : public OndravaTest
{
};

// Every component of the module loads offscreen, in light and then dark, without a warning.
// One scene per component: an engine costs more than the theme switch.
TEST_F(KitViewsTest, EveryComponentLoadsWithoutWarnings)
{
    const QStringList skipped = {u"Theme"_qs, u"GalleryWindow"_qs};
    // What a list gives its delegates.
    const QHash<QString, QByteArray> required = {{u"LazyRow"_qs, "index: 0"}};
    const QStringList names = componentNames();
    ASSERT_GT(names.size(), 30);
    for (const QString &name : names) {
        if (skipped.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        WarningCollector warnings;
        QmlScene s(viewsScene("Item { anchors.fill: parent; Component.onCompleted: Theme.dark = false\n " + name.toUtf8() + " { " + required.value(name) + " } }"));
        EXPECT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(20);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << "light:\n" << warnings.warnings().join(u'\n').toStdString();
        if (!s.theme())
            continue;
        warnings.clear();
        s.theme()->setProperty("dark", true);
        s.settle(20);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << "dark:\n" << warnings.warnings().join(u'\n').toStdString();
        s.theme()->setProperty("dark", false);
    }
}

// The gallery renders every section with something on screen, light and dark.
TEST_F(KitViewsTest, GalleryRendersNoEmptyComponent)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Gallery { objectName: \"gallery\"; anchors.fill: parent }"), QSize(900, 2600));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    for (const bool dark : {false, true}) {
        s.theme()->setProperty("dark", dark);
        s.settle(120);
        const QImage shot = s.window->grabWindow();
        ASSERT_FALSE(shot.isNull());
        for (const char *name : {"gallery-buttons", "gallery-rows", "gallery-controls", "gallery-chart"}) {
            QQuickItem *item = s.find(QString::fromLatin1(name));
            ASSERT_TRUE(item) << name;
            const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            ASSERT_GT(r.width(), 10) << name;
            ASSERT_GT(r.height(), 10) << name;
            const QImage part = shot.copy(r.toRect());
            QSet<QRgb> colours;
            for (int y = 0; y < part.height(); y += 2)
                for (int x = 0; x < part.width(); x += 2)
                    colours.insert(part.pixel(x, y));
            EXPECT_GT(colours.size(), 8) << name << (dark ? " dark" : " light");
        }
    }
    s.theme()->setProperty("dark", false);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(KitViewsTest, BackdropPausesForReduceMotionAndTheSharedSwitch)
{
    QmlScene s(viewsScene("AmbientBackground { objectName: \"backdrop\" }"));
    QQuickItem *backdrop = s.find(u"backdrop"_qs);
    ASSERT_TRUE(backdrop);
    s.window->requestActivate();
    s.settle(50);
    AmbientMotion::shared()->setSuspended(true);
    EXPECT_TRUE(backdrop->property("paused").toBool());
    EXPECT_FALSE(backdrop->property("running").toBool());
    AmbientMotion::shared()->setSuspended(false);

    s.theme()->setProperty("reduceMotion", true);
    EXPECT_FALSE(backdrop->property("running").toBool());
    EXPECT_EQ(backdrop->property("time").toDouble(), 0.0);
    s.theme()->setProperty("reduceMotion", false);
}

// An idle window costs nothing: the backdrop drifts a little after it appears or wakes, then
// holds still, and a hidden backdrop never drifts.
TEST_F(KitViewsTest, BackdropDriftsBrieflyThenHoldsStill)
{
    QmlScene s(viewsScene("AmbientBackground { objectName: \"backdrop\" }"));
    QQuickItem *backdrop = s.find(u"backdrop"_qs);
    ASSERT_TRUE(backdrop);
    s.window->requestActivate();
    ASSERT_EVENTUALLY(s.window->isActive());
    ASSERT_EVENTUALLY(backdrop->property("running").toBool());
    const double start = backdrop->property("time").toDouble();
    ASSERT_EVENTUALLY(!backdrop->property("running").toBool(), AmbientMesh::driftMilliseconds + 2000);
    const double held = backdrop->property("time").toDouble();
    EXPECT_GT(held, start);
    QTest::qWait(300);
    EXPECT_EQ(backdrop->property("time").toDouble(), held);

    // Shown again, it drifts again.
    backdrop->setVisible(false);
    backdrop->setVisible(true);
    EXPECT_TRUE(backdrop->property("running").toBool());

    // Hidden, it stops at once.
    backdrop->setVisible(false);
    EXPECT_FALSE(backdrop->property("running").toBool());
    s.window->hide();
    backdrop->setVisible(true);
    EXPECT_FALSE(backdrop->property("running").toBool());
}

TEST_F(KitViewsTest, RowIsInertWithoutTapAndTapsInsideTheInsetShape)
{
    QmlScene s(viewsScene("property int taps: 0\n"
                     "ListRow { objectName: \"row\"; width: 400; title: \"a\"; tappable: true; onTap: parent.taps++ }\n"
                     "ListRow { objectName: \"inert\"; y: 100; width: 400; title: \"b\"; chevron: true }"));
    QQuickItem *row = s.find(u"row"_qs);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->height(), 56);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(200, 28));
    EXPECT_EQ(s.root->property("taps").toInt(), 1);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(1, 1)); // outside the inset shape
    EXPECT_EQ(s.root->property("taps").toInt(), 1);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(200, 128));
    EXPECT_EQ(s.root->property("taps").toInt(), 1);
}

// A screen reader presses what the kit offers it as a button, and a press does what a click does.
TEST_F(KitViewsTest, ButtonsDoWhatTheyDoWhenAScreenReaderPressesThem)
{
    QmlScene s(viewsScene("property int runs: 0\n"
                     "Column {\n"
                     "  width: 400\n"
                     "  ListRow { objectName: \"row\"; title: \"a\"; tappable: true; onTap: runs++ }\n"
                     "  ListRow { objectName: \"inert\"; title: \"b\"; onTap: runs += 100 }\n"
                     "  ToolButton { objectName: \"tool\"; title: \"c\"; onClicked: runs++ }\n"
                     "  ToolButton { objectName: \"off\"; title: \"d\"; enabled: false; onClicked: runs += 100 }\n"
                     "  SectionTitle { objectName: \"section\"; text: \"e\"; action: \"f\"; actionId: \"section-action\"; onTriggered: runs++ }\n"
                     "  FieldBox { label: \"g\"; valueText: \"h\"; boxName: \"box\"; onOpen: runs++ }\n"
                     "  HoverCellStyle { objectName: \"cell\"; width: 40; height: 40; onClicked: runs++ }\n"
                     "}"));
    ASSERT_TRUE(s.root) << s.errors.toStdString();
    int expected = 0;
    for (const char *name : {"row", "inert", "tool", "off", "section-action", "box", "cell"}) {
        SCOPED_TRACE(name);
        QQuickItem *item = s.find(QString::fromLatin1(name));
        ASSERT_TRUE(item);
        pressAccessibly(item);
        if (QByteArray(name) != "inert" && QByteArray(name) != "off")
            ++expected;
        EXPECT_EQ(s.root->property("runs").toInt(), expected);
    }
}

TEST_F(KitViewsTest, ControlsInsideAPlainBlockTakeClicksAndATappableBlockTaps)
{
    QmlScene s(viewsScene("property int runs: 0\n"
                     "property int taps: 0\n"
                     "Block { width: 300; PillButton { objectName: \"inner\"; text: \"x\"; onClicked: runs++ } }\n"
                     "Block { objectName: \"card\"; y: 200; width: 300; tappable: true; onTap: taps++; Text { text: \"y\" } }"));
    QQuickItem *inner = s.find(u"inner"_qs);
    QQuickItem *card = s.find(u"card"_qs);
    ASSERT_TRUE(inner && card);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, inner->mapToScene(QPointF(inner->width() / 2, inner->height() / 2)).toPoint());
    EXPECT_EQ(s.root->property("runs").toInt(), 1);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint());
    EXPECT_EQ(s.root->property("taps").toInt(), 1);
}

TEST_F(KitViewsTest, DisabledPillButtonIgnoresPresses)
{
    QmlScene s(viewsScene("property int runs: 0\n"
                     "PillButton { objectName: \"pill\"; text: \"x\"; enabled: false; onClicked: parent.runs++ }"));
    QQuickItem *pill = s.find(u"pill"_qs);
    ASSERT_TRUE(pill);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
    EXPECT_EQ(s.root->property("runs").toInt(), 0);
    EXPECT_EQ(pill->property("tapped").toInt(), 0);
}

TEST_F(KitViewsTest, DateFieldWritesOnlyOnAccept)
{
    QmlScene s(viewsScene("DateField { objectName: \"date\"; width: 300; label: \"d\"; placeholder: \"选择\" }"));
    QQuickItem *field = s.find(u"date"_qs);
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "openPicker");
    EXPECT_TRUE(field->property("open").toBool());
    field->setProperty("open", false); // dismissed without accepting
    EXPECT_TRUE(field->property("value").isNull() || !field->property("value").isValid()
                || field->property("value").value<QJSValue>().isNull());
    QMetaObject::invokeMethod(field, "openPicker");
    QMetaObject::invokeMethod(field, "accept");
    const QDate today = QDate::currentDate();
    EXPECT_EQ(DayValue::from(field->property("value")), Day::make(today.year(), today.month(), today.day()));
}

TEST_F(KitViewsTest, TimeAndLunarFieldsAcceptDefaults)
{
    QmlScene s(viewsScene("TimeField { objectName: \"time\"; width: 300; label: \"t\"; placeholder: \"p\" }\n"
                     "LunarDateField { objectName: \"lunar\"; y: 100; width: 300; label: \"l\" }"));
    QQuickItem *time = s.find(u"time"_qs);
    QQuickItem *lunar = s.find(u"lunar"_qs);
    ASSERT_TRUE(time && lunar);
    QMetaObject::invokeMethod(time, "openPicker");
    QMetaObject::invokeMethod(time, "accept");
    EXPECT_EQ(time->property("minutes").toInt(), 540);

    lunar->setProperty("day", 12); // a day without a month opens on 正月 and that day
    QMetaObject::invokeMethod(lunar, "openPicker");
    EXPECT_EQ(lunar->property("m").toInt(), 1);
    EXPECT_EQ(lunar->property("d").toInt(), 12);
    QMetaObject::invokeMethod(lunar, "accept");
    EXPECT_EQ(lunar->property("month").toInt(), 1);
    EXPECT_EQ(lunar->property("day").toInt(), 12);
    EXPECT_TRUE(s.find(u"lunar-date"_qs));

    // Given a lunar birth year, the field says when that year's month had no such day: lunar
    // 2024's twelfth month had 29 days, 2023's had 30.
    QQuickItem *missing = s.find(u"lunar-date-missing"_qs);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->isVisible());
    const qreal closedHeight = lunar->implicitHeight();
    lunar->setProperty("month", 12);
    lunar->setProperty("day", 30);
    lunar->setProperty("year", 2024);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_TRUE(missing->property("text").toString().contains(u"2024"_qs)) << missing->property("text").toString().toStdString();
    EXPECT_GT(lunar->implicitHeight(), closedHeight);
    for (const QVariant &year : {QVariant(2023), QVariant::fromValue(nullptr), QVariant(5000000)}) {
        lunar->setProperty("year", year);
        EXPECT_FALSE(missing->isVisible()) << year.toString().toStdString();
    }
    lunar->setProperty("year", 2024);
    lunar->setProperty("day", 29);
    EXPECT_FALSE(missing->isVisible());
}

TEST_F(KitViewsTest, LineChartPointsFollowTheRange)
{
    QmlScene s(viewsScene("LineChart { objectName: \"chart\"; width: 200 }"));
    QQuickItem *chart = s.find(u"chart"_qs);
    ASSERT_TRUE(chart);
    auto points = [&](const QVariantList &values, const QVariant &min, const QVariant &max) {
        chart->setProperty("values", values);
        chart->setProperty("min", min);
        chart->setProperty("max", max);
        QVariant result;
        QMetaObject::invokeMethod(chart, "points", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, 200), Q_ARG(QVariant, 96));
        return result.value<QJSValue>().toVariant().toList();
    };
    const QVariantList gaps = points({1, QVariant::fromValue(nullptr), 3}, {}, {});
    ASSERT_EQ(gaps.size(), 2);
    EXPECT_EQ(gaps[0].toMap()[u"x"_qs].toDouble(), 0);
    EXPECT_EQ(gaps[1].toMap()[u"x"_qs].toDouble(), 200);
    EXPECT_EQ(gaps[1].toMap()[u"y"_qs].toDouble(), 8);

    const QVariantList single = points({5}, {}, {});
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].toMap()[u"y"_qs].toDouble(), 88);

    const QVariantList over = points({12}, 0, 10);
    EXPECT_NEAR(over[0].toMap()[u"y"_qs].toDouble(), 8 - 0.2 * 80, 1e-9);
    EXPECT_TRUE(points({QVariant::fromValue(nullptr)}, {}, {}).isEmpty());
}

// A sheet whose content has a title row (a SheetBody) loads, opens and closes without the
// binding loop its size once had.
TEST_F(KitViewsTest, TitledSheetOpensWithoutABindingLoop)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("id: host\nproperty bool open: false\nreadonly property var sheet: sheet\n"
                     "ClosableSheet { id: sheet; isPresented: host.open; onDismissRequested: host.open = false\n"
                     "  content: Component { SheetBody { title: \"标题\"; Text { width: parent.width; wrapMode: Text.Wrap; text: \"正文\" } } } }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QObject *sheet = s.root->property("sheet").value<QObject *>();
    ASSERT_TRUE(sheet);
    for (const bool open : {true, false, true}) {
        s.root->setProperty("open", open);
        s.settle(30);
        EXPECT_EQ(sheet->property("visible").toBool(), open);
    }
    EXPECT_GT(sheet->property("height").toReal(), 0);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A sheet on demand is made the first time it is wanted, with its initial properties, and then
// kept when no longer wanted; one wanted from the start is made at once. Given by its address
// or as a component.
TEST_F(KitViewsTest, OnDemandLoaderMakesOnFirstNeedThenKeeps)
{
    const QByteArray forms[] = {
        "address: \"qrc:/Ondrava/Kit/Dot.qml\"; initialProperties: ({\"size\": 13})",
        "sourceComponent: Component { Dot { size: 13 } }",
    };
    for (const QByteArray &form : forms) {
        SCOPED_TRACE(form.toStdString());
        WarningCollector warnings;
        QmlScene s(viewsScene("id: host\nproperty bool want: false\n"
                         "readonly property var later: later\nreadonly property var atOnce: atOnce\n"
                         "OnDemandLoader { id: later; wanted: host.want; " + form + " }\n"
                         "OnDemandLoader { id: atOnce; wanted: true; " + form + " }"));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        QObject *later = s.root->property("later").value<QObject *>();
        QObject *atOnce = s.root->property("atOnce").value<QObject *>();
        ASSERT_TRUE(later && atOnce);
        s.settle(10);
        EXPECT_EQ(later->property("item").value<QObject *>(), nullptr);
        ASSERT_NE(atOnce->property("item").value<QObject *>(), nullptr);
        EXPECT_EQ(atOnce->property("item").value<QObject *>()->property("size").toReal(), 13);

        s.root->setProperty("want", true);
        s.settle(10);
        QObject *made = later->property("item").value<QObject *>();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->property("size").toReal(), 13);
        s.root->setProperty("want", false);
        s.settle(10);
        EXPECT_EQ(later->property("item").value<QObject *>(), made);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

// While entrances are held every one waits at its start, one shown at once too, hidden and then,
// when asked, drawn too faintly to see; once let go each plays: no entrance asks for frames while
// a window's first content is drawn, and the faint frame has drawn what their fades draw with.
TEST_F(KitViewsTest, EntrancesWaitAtTheirStartWhileHeld)
{
    WarningCollector warnings;
    auto hold = std::make_unique<EntranceMotion::Hold>();
    EXPECT_TRUE(EntranceMotion::shared()->held());
    QmlScene s(viewsScene("Appear { objectName: \"in-turn\"; index: 1; width: 100; height: 40\n"
                          "  Rectangle { objectName: \"in-turn-fill\"; width: 100; height: 40; color: \"red\" } }\n"
                          "Appear { objectName: \"at-once\"; y: 50; width: 100; height: 40\n"
                          "  Component.onCompleted: shown = true\n"
                          "  Rectangle { objectName: \"at-once-fill\"; width: 100; height: 40; color: \"red\" } }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    // The opacity the fill is drawn with, and its height above its place.
    const auto drawn = [&](const char *name) {
        qreal opacity = 1;
        for (QQuickItem *item = s.find(QString::fromLatin1(name) + QStringLiteral("-fill")); item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity;
    };
    const auto risen = [&](const char *name) {
        QQuickItem *appear = s.find(QString::fromLatin1(name));
        QQuickItem *fill = s.find(QString::fromLatin1(name) + QStringLiteral("-fill"));
        return fill->mapToItem(appear, QPointF()).y();
    };
    ASSERT_TRUE(s.find(u"in-turn-fill"_qs) && s.find(u"at-once-fill"_qs));
    s.settle(300);
    for (const char *name : {"in-turn", "at-once"}) {
        EXPECT_EQ(drawn(name), 0.0) << name;
        EXPECT_EQ(risen(name), 12.0) << name;
    }
    hold->showFaintly();
    EXPECT_TRUE(EntranceMotion::shared()->faint());
    s.settle(300);
    for (const char *name : {"in-turn", "at-once"}) {
        // Drawn (the renderer skips what is under a thousandth), under half a step of 255.
        EXPECT_GE(drawn(name), 0.001) << name;
        EXPECT_LT(drawn(name) * 255, 0.5) << name;
        EXPECT_EQ(risen(name), 12.0) << name;
    }
    hold.reset();
    EXPECT_FALSE(EntranceMotion::shared()->held());
    for (const char *name : {"in-turn", "at-once"})
        EXPECT_TRUE(QTest::qWaitFor([&] { return drawn(name) == 1.0 && risen(name) == 0.0; }, 2000)) << name;
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// An empty state makes its text and button the first time it shows, and keeps them: a list
// with rows hides it, and made hidden it laid out its texts and played its entrance.
TEST_F(KitViewsTest, EmptyStateIsMadeTheFirstTimeItShows)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("id: host\nproperty bool empty: false\nproperty int taps: 0\n"
                          "readonly property var state: state\n"
                          "EmptyState { id: state; visible: host.empty; text: \"还没有记录\"; action: \"添加\";"
                          " onTriggered: host.taps++ }"));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    auto *state = qobject_cast<QQuickItem *>(s.root->property("state").value<QObject *>());
    ASSERT_TRUE(state);
    const auto withText = [&](const QString &text) -> QQuickItem * {
        std::function<QQuickItem *(QQuickItem *)> walk = [&](QQuickItem *item) -> QQuickItem * {
            if (item->property("text").toString() == text)
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = walk(child))
                    return found;
            return nullptr;
        };
        for (QQuickItem *child : state->childItems())
            if (QQuickItem *found = walk(child))
                return found;
        return nullptr;
    };
    s.settle(10);
    EXPECT_EQ(withText(QStringLiteral("还没有记录")), nullptr);
    EXPECT_EQ(state->implicitHeight(), 0);

    s.root->setProperty("empty", true);
    s.settle(10);
    QQuickItem *line = withText(QStringLiteral("还没有记录"));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->isVisible());
    EXPECT_GT(state->implicitHeight(), line->height());
    EXPECT_EQ(line->width(), s.root->width() - 40);
    QQuickItem *button = nullptr;
    for (QQuickItem *item = withText(QStringLiteral("添加")); item && !button; item = item->parentItem())
        if (item->metaObject()->indexOfSignal("clicked()") >= 0)
            button = item;
    ASSERT_TRUE(button);
    QMetaObject::invokeMethod(button, "clicked");
    EXPECT_EQ(s.root->property("taps").toInt(), 1);

    s.root->setProperty("empty", false);
    s.settle(10);
    s.root->setProperty("empty", true);
    s.settle(10);
    EXPECT_EQ(withText(QStringLiteral("还没有记录")), line);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A list's rows, made with it or later (eager or not), added or let go of while it shows, lay
// their content out at the list's width only, never at none: a list unparents a row it lets go
// of before deleting it, and goes with its page before its rows. So does a list row that is the
// list's delegate itself and takes the list's width.
TEST_F(KitViewsTest, ListRowsAreNeverLaidOutAtNoWidth)
{
    // Recorded from completion on: a row is made before it has its width.
    const QByteArray watch = "objectName: \"content\"; property bool made: false\n"
                             "onWidthChanged: if (made) host.widths.push(width)\n"
                             "Component.onCompleted: { made = true; host.widths.push(width) }";
    const QList<QByteArray> delegates = {
        "LazyRow { eager: index < 2; content: Component { Item { height: 20\n" + watch + " } } }",
        "ListRow { width: list.width; title: \"标题\"; subtitle: \"副标题\"; trailing: \"今天\"; chevron: true\n" + watch + " }",
    };
    for (const QByteArray &delegate : delegates) {
        SCOPED_TRACE(delegate.toStdString());
        WarningCollector warnings;
        QList<qreal> lettingGo; // outlives the scene, whose rows may report to it as they go
        QmlScene s(viewsScene("id: host\nproperty var widths: []\n"
                              "function add() { rows.append({n: 0}) }\nfunction drop() { rows.remove(0) }\n"
                              "ListModel { id: rows; ListElement { n: 0 } ListElement { n: 0 } ListElement { n: 0 } }\n"
                              "Loader { objectName: \"page\"; sourceComponent: Column { id: list; width: 300\n"
                              " Repeater { model: rows; delegate: " + delegate + " } } }"),
                   QSize(400, 300));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        const auto widths = [&s] { return s.root->property("widths").toList(); };
        ASSERT_EVENTUALLY(widths().size() >= 3, 2000);
        QMetaObject::invokeMethod(s.root, "add");
        s.settle(20);
        // A row let go of no longer runs its own handlers: its layout is watched from here.
        const QList<QQuickItem *> contents = findItemsTopDown(s.root, QStringLiteral("content"));
        ASSERT_EQ(contents.size(), 4);
        for (QQuickItem *content : contents)
            QObject::connect(content, &QQuickItem::widthChanged, content, [&lettingGo, content] { lettingGo << content->width(); });
        QMetaObject::invokeMethod(s.root, "drop");
        QMetaObject::invokeMethod(s.root, "drop");
        s.settle(20);
        s.find(QStringLiteral("page"))->setProperty("active", false);
        s.settle(20);
        EXPECT_TRUE(lettingGo.isEmpty()) << "laid out again at " << lettingGo.value(0);
        ASSERT_GE(widths().size(), 4);
        for (const QVariant &width : widths())
            EXPECT_EQ(width.toReal(), 300);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

// The owner-password dialog shows the reason, hands the typed password over once and
// keeps no copy in its field; closing it is a cancel.
TEST_F(KitViewsTest, OwnerPasswordDialogHandsOverThePasswordOnce)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Item { }"));
    OwnerPasswordWindow prompt(&s.engine);
    std::optional<std::optional<QByteArray>> answer;
    prompt.ask(QStringLiteral("允许新设备加入"), QString(), [&](std::optional<QByteArray> typed) { answer = typed; });
    QQuickWindow *window = prompt.window();
    ASSERT_TRUE(window);
    ASSERT_EVENTUALLY(window->isVisible());
    EXPECT_EQ(window->property("reason").toString(), QStringLiteral("允许新设备加入"));
    auto *field = window->findChild<QObject *>(QStringLiteral("ownerPasswordField"));
    auto *confirm = window->findChild<QObject *>(QStringLiteral("ownerPasswordConfirm"));
    ASSERT_TRUE(field && confirm);
    field->setProperty("text", QStringLiteral("pässword"));
    QMetaObject::invokeMethod(confirm, "clicked");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, std::optional<QByteArray>(QStringLiteral("pässword").toUtf8()));
    EXPECT_TRUE(field->property("text").toString().isEmpty());
    EXPECT_FALSE(window->isVisible());

    answer.reset();
    prompt.ask(QStringLiteral("再来"), QStringLiteral("密码不正确，请再试一次"),
               [&](std::optional<QByteArray> typed) { answer = typed; });
    window->close();
    ASSERT_EVENTUALLY(answer.has_value());
    EXPECT_EQ(*answer, std::nullopt);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The prompt is a window of its own over the middle of the window that asked: a modal sheet,
// popup or dialog open there steps aside while it is up (its dim stays, and it is off the
// accessibility bus), so the prompt is not drawn over its text and buttons, and comes back after.
TEST_F(KitViewsTest, AnOpenSheetStepsAsideForTheOwnerPrompt)
{
    const QByteArray bodies[] = {
        "ClosableSheet { objectName: \"sheet\"; isPresented: true;"
        " content: Component { SheetBody { title: \"移除『笔记本』？\" } } }",
        "Popup { objectName: \"sheet\"; modal: true; visible: true; width: 300; height: 200;"
        " contentItem: Text { text: \"邀请家人\" } }",
        "Dialog { objectName: \"sheet\"; modal: true; visible: true; title: \"退出登录\";"
        " footer: DialogButtonBox { standardButtons: DialogButtonBox.Ok } }",
    };
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.toStdString());
        WarningCollector warnings;
        {
            // A sheet that is not open meanwhile opens as ever afterwards.
            QmlScene s("import QtQuick\nimport QtQuick.Controls\nimport Ondrava.Kit\nItem { width: 600; height: 600\n"
                       + body + "\nClosableSheet { objectName: \"later\"; isPresented: false;"
                       " content: Component { SheetBody { title: \"移出Hong？\" } } }\n}\n");
            ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
            QObject *sheet = s.root->findChild<QObject *>(QStringLiteral("sheet"));
            ASSERT_TRUE(sheet);
            ASSERT_EVENTUALLY(sheet->property("opened").toBool());
            QList<QQuickItem *> parts;
            for (const char *part : {"contentItem", "background", "footer"})
                if (auto *item = qvariant_cast<QQuickItem *>(sheet->property(part)))
                    parts << item;
            ASSERT_GE(parts.size(), 2);
            for (QQuickItem *part : parts)
                EXPECT_TRUE(part->isVisible());

            OwnerPasswordWindow prompt(&s.engine);
            std::optional<std::optional<QByteArray>> answer;
            prompt.ask(QStringLiteral("移除『笔记本』"), QString(), [&](std::optional<QByteArray> typed) { answer = typed; });
            ASSERT_TRUE(prompt.window());
            ASSERT_EVENTUALLY(prompt.window()->isVisible());
            for (QQuickItem *part : parts)
                EXPECT_FALSE(part->isVisible()) << part->metaObject()->className();
            EXPECT_TRUE(sheet->property("visible").toBool()) << "it stays open, dimming the window, for what follows";

            // Answered, as the owner types the password.
            auto *field = prompt.window()->findChild<QObject *>(QStringLiteral("ownerPasswordField"));
            auto *confirm = prompt.window()->findChild<QObject *>(QStringLiteral("ownerPasswordConfirm"));
            ASSERT_TRUE(field && confirm);
            field->setProperty("text", QStringLiteral("pass"));
            QMetaObject::invokeMethod(confirm, "clicked");
            ASSERT_EVENTUALLY(answer.has_value());
            for (QQuickItem *part : parts)
                EXPECT_TRUE(part->isVisible());

            // Asked again and closed: the same.
            answer.reset();
            prompt.ask(QStringLiteral("再来"), QString(), [&](std::optional<QByteArray> typed) { answer = typed; });
            ASSERT_EVENTUALLY(prompt.window()->isVisible());
            for (QQuickItem *part : parts)
                EXPECT_FALSE(part->isVisible());
            prompt.window()->close();
            ASSERT_EVENTUALLY(answer.has_value());
            for (QQuickItem *part : parts)
                EXPECT_TRUE(part->isVisible());

            QObject *later = s.root->findChild<QObject *>(QStringLiteral("later"));
            ASSERT_TRUE(later);
            later->setProperty("isPresented", true);
            ASSERT_EVENTUALLY(later->property("opened").toBool());
            auto *laterContent = qvariant_cast<QQuickItem *>(later->property("contentItem"));
            ASSERT_TRUE(laterContent);
            EXPECT_TRUE(laterContent->isVisible());
        }
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }
}

namespace {

// The rows of `drawn` that are neither `expected`'s row at the same place nor the one just above
// or below it. Stretching without filtering picks whole texture rows, and where a drawing starts
// lower (its clip) the raster engine may round a row boundary one pixel the other way.
QList<int> rowsOffBy(const QImage &drawn, const QImage &expected)
{
    QList<int> off;
    const auto row = [](const QImage &image, int y) {
        return QByteArrayView(reinterpret_cast<const char *>(image.constScanLine(y)), image.width() * 4);
    };
    for (int y = 0; y < drawn.height(); ++y) {
        bool near = false;
        for (int other = std::max(0, y - 1); other <= std::min(expected.height() - 1, y + 1) && !near; ++other)
            near = row(drawn, y) == row(expected, other);
        if (!near)
            off << y;
    }
    return off;
}

} // namespace

// On the CPU scene graph the backdrop draws in strips; it looks as the mesh painted as one item
// does, taller than a strip and with a last strip cut short, after growing and shrinking, in
// light and dark. A small change over it redraws the strips under it as the whole drawing shows them.
TEST_F(KitViewsTest, BackdropStripsLookLikeOnePaintedMesh)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("AmbientMesh { objectName: \"mesh\"; width: 200; height: 300; reduceMotion: true }\n"
                     "Rectangle { objectName: \"spot\"; x: 60; y: 100; width: 12; height: 9; color: \"red\" }"),
               QSize(420, 500));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    auto *mesh = qobject_cast<AmbientMesh *>(s.find(u"mesh"_qs));
    QQuickItem *spot = s.find(u"spot"_qs);
    ASSERT_TRUE(mesh && spot);
    PaintedMesh reference(s.root);
    reference.setX(210);
    const auto compare = [&](const char *when) {
        SCOPED_TRACE(when);
        reference.setSize(mesh->size());
        reference.mesh.setSize(mesh->size());
        reference.mesh.setDark(mesh->dark());
        reference.update();
        s.settle(20);
        const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QRect area(0, 0, int(mesh->width()), int(mesh->height()));
        // The red spot lies over the strips only.
        QImage painted = shot.copy(area.translated(210, 0));
        QPainter(&painted).fillRect(spot->boundingRect().translated(spot->position()).toRect() & area, Qt::red);
        const QImage strips = shot.copy(area);
        EXPECT_NE(strips.pixel(10, 10), strips.pixel(100, area.height() / 2)) << "the mesh shows";
        EXPECT_EQ(rowsOffBy(strips, painted), QList<int>());
    };
    compare("first");
    mesh->setHeight(457);
    compare("grown");
    mesh->setHeight(101);
    compare("shrunk");
    mesh->setDark(true);
    compare("dark");
    // What the window's frames left on the screen, drawn a part at a time.
    if (QGuiApplication::platformName() == u"offscreen") {
        for (const QPointF at : {QPointF(130, 40), QPointF(20, 30), QPointF(300, 300)}) {
            SCOPED_TRACE(testing::Message() << "spot at " << at.x() << ", " << at.y());
            spot->setPosition(at);
            s.settle(20);
            EXPECT_EQ(rowsOffBy(s.window->screen()->grabWindow(s.window->winId()).toImage().convertToFormat(QImage::Format_RGB32),
                                s.window->grabWindow().convertToFormat(QImage::Format_RGB32)),
                      QList<int>());
        }
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Row separators: a line on top of every row but the first, only inside the item and its clip.
// The part of the item outside a clipping parent draws nothing, also once the whole item has
// moved out of the clip; what the item shows follows its rows when they move.
TEST_F(KitViewsTest, RowSeparatorsDrawBetweenRowsInsideTheirClip)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Rectangle { color: \"white\"; width: 200; height: 300\n"
                     " Item { y: 50; width: 200; height: 100; clip: true\n"
                     "  RowSeparators { objectName: \"lines\"; y: -30; width: 200; height: 400\n"
                     "   rowsTop: 10; rowHeight: 40; count: 5; inset: 20; color: \"red\" } } }"),
               QSize(200, 300));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *lines = s.find(u"lines"_qs);
    ASSERT_TRUE(lines);
    s.settle(20);
    // The window rows holding red, and how many red points each.
    const auto redRows = [&s] {
        const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        QMap<int, int> rows;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    ++rows[y];
        return rows;
    };
    // Rows 1–4 start at 50, 90, 130 and 170 in the item, 70, 110, 150 and 190 in the window;
    // the clip ends at 150.
    EXPECT_EQ(redRows(), (QMap<int, int>{{70, 180}, {110, 180}}));

    lines->setProperty("rowsTop", 0);
    s.settle(20);
    EXPECT_EQ(redRows(), (QMap<int, int>{{60, 180}, {100, 180}, {140, 180}}));

    lines->setY(120);
    s.settle(20);
    EXPECT_TRUE(redRows().isEmpty());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A line lands on the one pixel row a one-point rectangle item at the same place fills, at
// fractional positions of the item and its rows too, halves rounding down the page. (Positions
// held only roughly in floating point, such as 0.1, may round either way at a half.)
TEST_F(KitViewsTest, RowSeparatorsFillTheRowsOfOnePointRectangles)
{
    const struct
    {
        const char *y, *rowsTop, *rowHeight;
    } cases[] = {{"0", "10", "40"},           {"0.25", "10.25", "40"},  {"0.5", "10", "40.5"},
                 {"0.75", "10.5", "40.25"},  {"2.5", "0.5", "39.75"},  {"-0.25", "7.625", "41.375"},
                 {"0.125", "3.375", "47.25"}};
    WarningCollector warnings;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << ", rows at " << c.rowsTop << " every " << c.rowHeight);
        // A scene each: the other's lines would be moved, and what moves is redrawn only where it changed.
        QmlScene s(viewsScene("Rectangle { color: \"white\"; width: 400; height: 300\n"
                         " Item { y: lines.y; width: 200; height: 300\n"
                         "  Repeater { model: lines.count - 1\n"
                         "   Rectangle { required property int index\n"
                         "    x: 20; y: lines.rowsTop + (index + 1) * lines.rowHeight; width: 180; height: 1; color: \"red\" } } }\n"
                         " RowSeparators { id: lines; x: 200; width: 200; height: 280; count: 6; inset: 20; color: \"red\"\n"
                         "  y: " + QByteArray(c.y) + "; rowsTop: " + c.rowsTop + "; rowHeight: " + c.rowHeight + " } }"),
                   QSize(400, 300));
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.settle(20);
        const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        int drawn = 0;
        for (int y = 0; y < shot.height(); ++y) {
            int left = 0, right = 0;
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    ++(x < 200 ? left : right);
            EXPECT_EQ(right, left) << "row " << y;
            EXPECT_TRUE(right == 0 || right == 180) << "row " << y;
            drawn += right > 0;
        }
        EXPECT_EQ(drawn, 5);
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Square untinted glass, drawn as one part, looks exactly like the rectangles Glass draws when
// rounded (shadow, rim and fill), in light and dark, also when taller than the bands it is painted in.
TEST_F(KitViewsTest, SquareGlassLooksLikeItsRectangles)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Rectangle { color: \"#7a8a6a\"; width: 400; height: 400\n"
                     " Item { x: 10; y: 10; width: 150; height: 300\n"
                     "  Rectangle { anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; color: Theme.glassShadow }\n"
                     "  Rectangle { anchors.fill: parent; color: Theme.glassFill; border.width: 1; border.color: Theme.glassRim } }\n"
                     " Glass { x: 210; y: 10; width: 150; height: 300; radius: 0 } }"),
               QSize(400, 400));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        s.theme()->setProperty("dark", dark);
        s.settle(20);
        const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        const QImage glass = shot.copy(5, 5, 160, 310);
        EXPECT_NE(glass.pixel(80, 150), shot.pixel(180, 150)) << "the glass shows";
        EXPECT_EQ(glass, shot.copy(205, 5, 160, 310));
    }
    s.theme()->setProperty("dark", false);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Glass makes its wash and its flat part only once it needs them, and then draws like the
// rectangles it is made of: a rounded glass tinted later, then made square and clear.
TEST_F(KitViewsTest, GlassMakesItsWashAndFlatPartWhenFirstNeeded)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Rectangle { color: \"#7a8a6a\"; width: 600; height: 140\n"
                     " Glass { objectName: \"glass\"; x: 10; y: 10; width: 150; height: 100 }\n"
                     " Item { x: 210; y: 10; width: 150; height: 100\n"
                     "  Rectangle { anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; radius: 22; color: Theme.glassShadow }\n"
                     "  Rectangle { anchors.fill: parent; radius: 22; color: Theme.glassFill; border.width: 1; border.color: Theme.glassRim }\n"
                     "  Rectangle { anchors.fill: parent; radius: 22; color: \"#c03020\"; opacity: 0.3 } }\n"
                     " Item { x: 410; y: 10; width: 150; height: 100\n"
                     "  Rectangle { anchors.fill: parent; anchors.topMargin: 1; anchors.bottomMargin: -1; color: Theme.glassShadow }\n"
                     "  Rectangle { anchors.fill: parent; color: Theme.glassFill; border.width: 1; border.color: Theme.glassRim } } }"),
               QSize(600, 140));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *glass = s.find(u"glass"_qs);
    ASSERT_TRUE(glass);
    const auto parts = [glass] {
        return std::pair(glass->property("wash").value<QQuickItem *>(), glass->property("slice").value<QQuickItem *>());
    };
    EXPECT_FALSE(parts().first || parts().second) << "plain rounded glass needs neither";

    const auto looksLike = [&s](int referenceX) {
        s.settle(20);
        const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
        return shot.copy(5, 5, 160, 112) == shot.copy(referenceX - 5, 5, 160, 112);
    };
    glass->setProperty("tint", QColor(u"#c03020"_qs));
    glass->setProperty("tintOpacity", 0.3);
    ASSERT_TRUE(parts().first);
    EXPECT_FALSE(parts().second);
    EXPECT_TRUE(looksLike(210)) << "tinted";

    glass->setProperty("tintOpacity", 0.0);
    glass->setProperty("radius", 0.0);
    ASSERT_TRUE(parts().second);
    EXPECT_TRUE(looksLike(410)) << "square and clear";
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A thin bar is one drawn part and looks like the track and gradient fill rectangles it stands
// for, in light and dark (but for the antialiased pixels of the rounded ends): empty, part
// filled, a fill narrower than the bar is high, and fractions past either end, clamped.
TEST_F(KitViewsTest, ThinProgressLooksLikeItsRectangles)
{
    WarningCollector warnings;
    QmlScene s(viewsScene(R"(Rectangle { objectName: "scene"; color: "#7a8a6a"; width: 460; height: 40
        property real fraction: 0
        ThinProgress { objectName: "bar"; x: 10; y: 10; width: 200; fraction: parent.fraction }
        Item { x: 240; y: 10; width: 200; height: 5
            Rectangle { anchors.fill: parent; radius: height / 2; color: Theme.ink; opacity: 0.08 }
            Rectangle {
                height: parent.height; radius: height / 2
                width: parent.width * Math.max(0, Math.min(1, parent.parent.fraction))
                visible: width > 0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.lighter(Theme.accent, 1.15) }
                    GradientStop { position: 1; color: Theme.accent }
                }
            } } })"),
               QSize(460, 40));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *bar = s.find(u"bar"_qs);
    QQuickItem *scene = s.find(u"scene"_qs);
    ASSERT_TRUE(bar && scene);
    // Columns (in the bar) where two shots differ by more than a rounding step, away from the
    // capsules' antialiased ends, which may round apart between the two ways of drawing.
    const auto differingAwayFromEnds = [](const QImage &a, const QImage &b, qreal fill) {
        int count = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                const int column = x - 5;
                const bool nearEnd = std::abs(column) <= 3 || std::abs(column - 200) <= 3 || std::abs(column - fill) <= 3;
                count += !nearEnd && std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                               std::abs(qBlue(p) - qBlue(q))}) > 3;
            }
        return count;
    };
    for (const double fraction : {0.0, 0.4, 0.01, 1.7, -0.3}) {
        scene->setProperty("fraction", fraction);
        const qreal fill = 200 * std::clamp(fraction, 0.0, 1.0);
        // The fill springs to its width.
        ASSERT_EVENTUALLY(qAbs(bar->property("fillWidth").toReal() - fill) < 0.01, 3000);
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << fraction);
            s.theme()->setProperty("dark", dark);
            s.settle(20);
            const QImage shot = s.window->grabWindow().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(differingAwayFromEnds(shot.copy(5, 5, 210, 15), shot.copy(235, 5, 210, 15), fill), 0);
            if (fill >= 10) {
                EXPECT_NE(shot.pixel(10 + int(fill) / 2, 12), shot.pixel(10 + int(fill) + 5, 12)) << "the fill shows";
            }
            EXPECT_NE(shot.pixel(100, 12), shot.pixel(100, 30)) << "the track shows";
        }
    }
    s.theme()->setProperty("dark", false);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A tappable glass card makes its hover brightness at the first pointer contact; it lies over
// the card's content, fades in from clear, clears while pressed, and the card shrinks while held.
TEST_F(KitViewsTest, BlockMakesItsBrightnessAtTheFirstPointerContact)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("Block { objectName: \"card\"; x: 20; y: 20; width: 200; tappable: true; Text { text: \"y\" } }"),
               QSize(300, 200));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *card = s.find(u"card"_qs);
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->property("brightness").value<QQuickItem *>());
    const QPoint centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2)).toPoint();
    QTest::mouseMove(s.window.get(), centre);
    auto *brightness = card->property("brightness").value<QQuickItem *>();
    ASSERT_TRUE(brightness);
    EXPECT_GT(brightness->z(), 0) << "over the content";
    EXPECT_LT(brightness->opacity(), 0.03) << "clear when made";
    ASSERT_EVENTUALLY(qFuzzyCompare(brightness->opacity(), 0.03), 2000);
    QTest::mousePress(s.window.get(), Qt::LeftButton, {}, centre);
    QQuickItem *body = brightness->parentItem();
    ASSERT_EVENTUALLY(body->scale() < 0.975, 2000);
    ASSERT_EVENTUALLY(brightness->opacity() == 0, 2000);
    QTest::mouseRelease(s.window.get(), Qt::LeftButton, {}, centre);
    ASSERT_EVENTUALLY(qFuzzyCompare(body->scale(), 1.0), 3000);
    EXPECT_EQ(card->property("tapped").toInt(), 1);
    EXPECT_EQ(card->property("brightness").value<QQuickItem *>(), brightness) << "made once";
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// An icon button's hover circle is made when the pointer first comes over it; it lies under
// the symbol and fades in from clear.
TEST_F(KitViewsTest, IconButtonMakesItsHoverCircleAtTheFirstHover)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("IconButton { objectName: \"button\"; x: 20; y: 20; icon: \"plus\"; label: \"x\" }"), QSize(200, 100));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *button = s.find(u"button"_qs);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->property("highlight").value<QQuickItem *>());
    QTest::mouseMove(s.window.get(), button->mapToScene(QPointF(22, 22)).toPoint());
    auto *highlight = button->property("highlight").value<QQuickItem *>();
    ASSERT_TRUE(highlight);
    EXPECT_LT(highlight->z(), 0) << "under the symbol";
    ASSERT_EQ(highlight->childItems().size(), 1);
    QQuickItem *circle = highlight->childItems()[0];
    EXPECT_LT(circle->opacity(), 0.08) << "the circle starts clear";
    ASSERT_EVENTUALLY(qFuzzyCompare(circle->opacity(), 0.08), 2000);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A list row's hover highlight is made when the pointer first comes over a tappable row; it lies
// under the row's texts and fades in from clear. An inert row never makes one.
TEST_F(KitViewsTest, ListRowMakesItsHoverHighlightAtTheFirstHover)
{
    WarningCollector warnings;
    // The pointer starts at the window's corner, over the inert row.
    QmlScene s(viewsScene("ListRow { objectName: \"inert\"; width: 400; title: \"b\" }\n"
                          "ListRow { objectName: \"row\"; y: 100; width: 400; title: \"a\"; tappable: true }"),
               QSize(400, 200));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *row = s.find(u"row"_qs);
    QQuickItem *inert = s.find(u"inert"_qs);
    ASSERT_TRUE(row && inert);
    EXPECT_FALSE(row->property("feedback").value<QQuickItem *>());
    QTest::mouseMove(s.window.get(), QPoint(200, 28));
    QTest::mouseMove(s.window.get(), QPoint(200, 128));
    EXPECT_FALSE(inert->property("feedback").value<QQuickItem *>());
    auto *feedback = row->property("feedback").value<QQuickItem *>();
    ASSERT_TRUE(feedback);
    EXPECT_LT(feedback->z(), 0) << "under the texts";
    QQuickItem *wash = feedback->childItems().value(0) ? feedback->childItems()[0]->childItems().value(0) : nullptr;
    ASSERT_TRUE(wash);
    EXPECT_LT(wash->opacity(), 0.06) << "the highlight starts clear";
    ASSERT_EVENTUALLY(qFuzzyCompare(wash->opacity(), 0.06), 2000);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A list row's own separator draws what a hairline item above the row drew, and takes the
// same room; the row under it taps below the line. Its badge and plain symbol are made only for
// a row that has them, and its press spring, made at the first contact, still springs.
TEST_F(KitViewsTest, ListRowSeparatorBadgeAndPressSpring)
{
    WarningCollector warnings;
    // The pointer starts at the window's corner, over the inert row.
    const QByteArray parts = "width: 400; title: \"张三\"; subtitle: \"朋友 · 3月5日\"; trailing: \"12 天后\"; chevron: true; "
                             "tappable: true; tile: ({ symbol: \"person.fill\", tint: \"blue\" }); "
                             "badge: ({ icon: \"house\", label: \"在家庭里\" })";
    QmlScene s(viewsScene("property int taps: 0\n"
                          "Rectangle { color: \"white\"; width: 820; height: 200 }\n"
                          "Column { objectName: \"items\"; y: 100; width: 400\n"
                          " Hairline { width: parent.width; inset: 70 }\n"
                          " ListRow { " + parts + " } }\n"
                          "ListRow { objectName: \"row\"; x: 420; y: 100; separatorInset: 70; " + parts + "; onTap: parent.taps++ }\n"
                          "ListRow { objectName: \"plain\"; width: 400; title: \"设置\"; icon: \"gearshape\" }"),
               QSize(820, 200));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *row = s.find(u"row"_qs);
    QQuickItem *items = s.find(u"items"_qs);
    ASSERT_TRUE(row && items);
    s.settle(20);
    EXPECT_EQ(row->height(), items->height());
    const QImage shot = s.window->grabWindow();
    EXPECT_EQ(shot.copy(420, 100, 400, 57), shot.copy(0, 100, 400, 57)) << "the same pixels as a hairline over a row";

    // The badge beside the title, the plain row's symbol where a tile would be.
    const auto symbols = [](QQuickItem *item) {
        QStringList out;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *at) {
            if (at->isVisible() && at->metaObject()->indexOfProperty("symbol") >= 0 && at->width() > 0)
                out << at->property("symbol").toString();
            for (QQuickItem *child : at->childItems())
                walk(child);
        };
        walk(item);
        return out;
    };
    EXPECT_EQ(symbols(row), (QStringList{u"person.fill"_qs, u"house"_qs, u"chevron.right"_qs}));
    EXPECT_EQ(symbols(s.find(u"plain"_qs)), QStringList{u"gearshape"_qs});
    // The badge is still named to assistive technology, inside its row.
    QAccessible::setActive(true);
    QStringList names;
    const std::function<void(QAccessibleInterface *)> named = [&](QAccessibleInterface *at) {
        names << at->text(QAccessible::Name);
        for (int i = 0; i < at->childCount(); ++i)
            named(at->child(i));
    };
    named(QAccessible::queryAccessibleInterface(row));
    QAccessible::setActive(false);
    EXPECT_TRUE(names.contains(u"在家庭里"_qs)) << names.join(u',').toStdString();

    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(620, 129));
    EXPECT_EQ(s.root->property("taps").toInt(), 1);
    QTest::mouseClick(s.window.get(), Qt::LeftButton, {}, QPoint(620, 102)); // on the line, outside the inset shape
    EXPECT_EQ(s.root->property("taps").toInt(), 1);

    QQuickItem *body = nullptr;
    for (QQuickItem *child : row->childItems())
        if (!child->childItems().isEmpty() && !body)
            body = child;
    ASSERT_TRUE(body);
    QTest::mousePress(s.window.get(), Qt::LeftButton, {}, QPoint(620, 129));
    ASSERT_EVENTUALLY(body->scale() < 0.99, 2000);
    QTest::mouseRelease(s.window.get(), Qt::LeftButton, {}, QPoint(620, 129));
    ASSERT_EVENTUALLY(qFuzzyCompare(body->scale(), 1.0), 3000);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A pill button's press shade and hover wash are made at the first pointer contact; the wash
// still fades in from clear then, and the shade darkens while held.
TEST_F(KitViewsTest, PillButtonMakesItsFeedbackAtTheFirstPointerContact)
{
    WarningCollector warnings;
    QmlScene s(viewsScene("PillButton { objectName: \"pill\"; x: 20; y: 20; text: \"x\"; primary: false }"), QSize(200, 100));
    ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
    QQuickItem *pill = s.find(u"pill"_qs);
    ASSERT_TRUE(pill);
    EXPECT_FALSE(pill->property("feedback").value<QQuickItem *>());

    const QPoint centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint();
    QTest::mouseMove(s.window.get(), centre);
    auto *feedback = pill->property("feedback").value<QQuickItem *>();
    ASSERT_TRUE(feedback);
    const QList<QQuickItem *> layers = feedback->childItems();
    ASSERT_EQ(layers.size(), 2);
    QQuickItem *shade = layers[0];
    QQuickItem *wash = layers[1];
    EXPECT_LT(wash->opacity(), 0.04) << "the wash starts clear";
    ASSERT_EVENTUALLY(qFuzzyCompare(wash->opacity(), 0.04), 2000);
    EXPECT_EQ(shade->opacity(), 0);
    QTest::mousePress(s.window.get(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(shade->opacity(), 0.08);
    QTest::mouseRelease(s.window.get(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(shade->opacity(), 0);
    EXPECT_EQ(pill->property("tapped").toInt(), 1);
    EXPECT_EQ(pill->property("feedback").value<QQuickItem *>(), feedback) << "made once";
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// A column that sets a readable width holds every screen frame inside it to that width, centred,
// however deep the frame is made; outside it, or moved out of it, a frame spans its whole width.
TEST_F(KitViewsTest, ScreenFramesInsideAColumnHoldTheirContentToItsReadableWidth)
{
    WarningCollector warnings;
    QmlScene s(viewsScene(R"(
        width: 1000; height: 600
        Item {
            id: column
            objectName: "column"
            anchors.fill: parent
            ColumnEnvironment.readableWidth: 760
            Loader {
                anchors.fill: parent
                sourceComponent: Component {
                    Item {
                        DetailScreen { objectName: "detail"; width: 1000; height: 300; title: "Detail"; isColumnRoot: true }
                        TabScreen { objectName: "tab"; y: 300; width: 1000; height: 300; title: "Tab" }
                    }
                }
            }
        }
        Item { objectName: "elsewhere"; anchors.fill: parent }
        DetailScreen { objectName: "outside"; width: 1000; height: 100; title: "Outside" })"),
               QSize(1000, 600));
    ASSERT_TRUE(s.root) << s.errors.toStdString();
    QQuickItem *detail = s.find(u"detail"_qs);
    QQuickItem *tab = s.find(u"tab"_qs);
    QQuickItem *outside = s.find(u"outside"_qs);
    ASSERT_TRUE(detail && tab && outside);
    EXPECT_EQ(detail->property("columnWidth").toReal(), 760);
    EXPECT_EQ(tab->property("columnWidth").toReal(), 760);
    EXPECT_EQ(outside->property("columnWidth").toReal(), 1000);
    // The title starts inside the centred column.
    QQuickItem *title = nullptr;
    const auto walk = [&](auto &self, QQuickItem *at) -> void {
        if (at->objectName() == u"screen-title"_qs)
            title = at;
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    walk(walk, detail);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->mapToItem(detail, QPointF(0, 0)).x(), (1000 - 760) / 2 + 18);

    QQmlProperty(s.find(u"column"_qs), u"ColumnEnvironment.readableWidth"_qs, qmlContext(s.root)).write(600);
    EXPECT_EQ(detail->property("columnWidth").toReal(), 600);
    // Moved out of the column, a frame spans its whole width again.
    detail->parentItem()->setParentItem(s.find(u"elsewhere"_qs));
    EXPECT_EQ(detail->property("columnWidth").toReal(), 1000);
    EXPECT_EQ(tab->property("columnWidth").toReal(), 1000);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
