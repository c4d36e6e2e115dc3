#include "SlicedIncubationController.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

// What a Loader makes asynchronously (here a column of 6,000 rows) is made over many turns of the event loop, not in one,
// and is complete at the end; an engine that has a controller keeps its own. The rows are many enough that an idle, fast
// machine still needs well over three slices of 4 ms for them.
TEST(SlicedIncubationController, MakesAsynchronousContentOverManyTurnsAndKeepsAnEnginesOwn)
{
    QQmlEngine engine;
    SlicedIncubationController::install(engine);
    QQmlIncubationController *installed = engine.incubationController();
    ASSERT_TRUE(installed);
    SlicedIncubationController::install(engine);
    EXPECT_EQ(engine.incubationController(), installed);

    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Item {\n"
                      "  property alias loader: loader\n"
                      "  Loader { id: loader; asynchronous: true\n"
                      "    sourceComponent: Column { Repeater { model: 6000; Rectangle { width: 10; height: 4 } } } }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/kit-test/Incubate.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    QObject *loader = root->property("loader").value<QObject *>();
    ASSERT_TRUE(loader);

    constexpr int ready = 1; // Loader.Ready
    int turns = 0;
    QElapsedTimer clock;
    clock.start();
    // The column comes first, its rows each on their own after it.
    while ((loader->property("status").toInt() != ready || installed->incubatingObjectCount() > 0)
           && clock.elapsed() < 20000) {
        QCoreApplication::processEvents();
        ++turns;
    }
    ASSERT_EQ(loader->property("status").toInt(), ready);
    EXPECT_GT(turns, 3) << "made in one go";
    auto *column = loader->property("item").value<QQuickItem *>();
    ASSERT_TRUE(column);
    EXPECT_EQ(column->childItems().size(), 6000 + 1) << "every row and the repeater";
}

// Slices are short while any view holds them so and full again once none does; a hold on an engine with another
// controller (or none) changes nothing, and one outliving its engine is let go safely.
TEST(SlicedIncubationController, SlicesAreShortWhileHeld)
{
    auto engine = std::make_unique<QQmlEngine>();
    SlicedIncubationController::install(*engine);
    auto *controller = dynamic_cast<SlicedIncubationController *>(engine->incubationController());
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::sliceMs);
    {
        SlicedIncubationController::ShortSlices first(engine.get());
        EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::shortSliceMs);
        {
            SlicedIncubationController::ShortSlices second(engine.get());
        }
        EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::shortSliceMs) << "the first still holds";
    }
    EXPECT_EQ(controller->currentSliceMs(), SlicedIncubationController::sliceMs);

    QQmlEngine bare;
    SlicedIncubationController::ShortSlices onBare(&bare);
    SlicedIncubationController::ShortSlices onNone(nullptr);

    auto outliving = std::make_unique<SlicedIncubationController::ShortSlices>(engine.get());
    engine.reset();
    outliving.reset();
}

// A quit finishes what is still being made in slices, at once; an engine without a controller is left alone.
TEST(SlicedIncubationController, FinishMakesTheRestAtOnce)
{
    QQmlEngine engine;
    SlicedIncubationController::install(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Loader { asynchronous: true\n"
                      "  sourceComponent: Column { Loader { asynchronous: true\n"
                      "    sourceComponent: Column { Repeater { model: 2000; Rectangle { width: 10; height: 4 } } } } } }\n",
                      QUrl(QStringLiteral("qrc:/kit-test/Finish.qml")));
    std::unique_ptr<QObject> loader(component.create());
    ASSERT_TRUE(loader) << component.errorString().toStdString();
    QCoreApplication::processEvents();
    ASSERT_GT(engine.incubationController()->incubatingObjectCount(), 0) << "made in one turn";

    SlicedIncubationController::finish(engine, 20000);
    EXPECT_EQ(engine.incubationController()->incubatingObjectCount(), 0);
    auto *outer = loader->property("item").value<QQuickItem *>();
    ASSERT_TRUE(outer);
    QObject *inner = outer->childItems().value(0);
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->property("status").toInt(), 1) << "Loader.Ready";
    EXPECT_EQ(inner->property("item").value<QQuickItem *>()->childItems().size(), 2000 + 1);

    QQmlEngine bare;
    SlicedIncubationController::finish(bare, 10);
}
