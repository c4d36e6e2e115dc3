/*
 * Wires a Navigator and a RecordDeps to the fixture's own members, so the models of a test read
 * the in-memory store and leave their navigation in opened, backs and asked. Most of what
 * environment() hands out points into the fixture, so a model built from it must not outlive the
 * test.
 */
#include "RecordFixture.h"

RecordTest::RecordTest()
{
    NavigatorDeps env;
    env.store = store.get();
    env.sendIntent = [](const IntentCards::Intent &) {};
    // A missing prompt is recorded as an empty string, so asked grows by one entry for each call.
    env.ask = [this](std::optional<qint64>, std::optional<QString> prompt, bool) { asked << prompt.value_or(QString()); };
    navigator = std::make_unique<Navigator>(env);
    QObject::connect(navigator.get(), &Navigator::goRequested, [this](const Route &route) { opened << route; });
    QObject::connect(navigator.get(), &Navigator::backRequested, [this] { ++backs; });
    QStringList routes;
    for (int i = 0; i < Route::caseCount; ++i)
        routes << Route::caseName(Route::Case(i));
    navigator->setAvailableRoutes(routes);
}

RecordTest::~RecordTest() = default;

RecordDeps RecordTest::environment()
{
    RecordDeps env;
    env.store = store.get();
    env.navigator = navigator.get();
    env.documentHandOver = &handOver;
    env.settings = &made->settings;
    env.preferences = &made->preferences;
    env.selfPerson = &selfPerson;
    env.toasts = &toasts;
    env.clock = &testClock;
    return env;
}

std::unique_ptr<OffscreenScene> RecordTest::load(const QString &type, QObject *model, QSize size)
{
    // The generated scene is one bare element with no properties of its own.
    const QByteArray qml = "import QtQuick\nimport Ondrava.RecordScreens\n" + type.toUtf8() + " {}\n";
    return std::make_unique<OffscreenScene>(qml, QUrl(QStringLiteral("qrc:/record-screens-test/Scene.qml")),
                                            QVariantMap{{QStringLiteral("model"), QVariant::fromValue(model)}}, size);
}
