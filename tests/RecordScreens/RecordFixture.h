#pragma once

#include "TestClock.h"
#include "TestSelfPerson.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "DataStore.h"
#include "DocumentDraft.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "RecordDeps.h"
#include "Route.h"
#include "TestEnvironment.h"
#include "TestToasts.h"

#include <QDateTime>
#include <QStringList>

#include <memory>

// The record screens over an in-memory store, with a navigator that records where it was sent,
// the toasts shown, the scheduler passes asked for and a clock the test sets.
class RecordTest : public OndravaTest
{
protected:
    RecordTest();
    ~RecordTest() override;

    RecordDeps environment();
    // The page `type` of the module over `model`, loaded offscreen; warnings are collected.
    std::unique_ptr<OffscreenScene> load(const QString &type, QObject *model, QSize size = QSize(700, 1200));

    template<typename T>
    std::shared_ptr<T> insert(std::shared_ptr<T> record)
    {
        store->context().insert(record);
        return record;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<TestSettings> made = std::make_unique<TestSettings>();
    UserPreferences *settings = &made->preferences;
    // Prompts handed to the chat.
    QStringList asked;
    std::unique_ptr<Navigator> navigator;
    DocumentHandOver handOver;
    QList<Route> opened;
    int backs = 0;
    TestToasts toasts;
    TestClock testClock{QDateTime(QDate(2025, 3, 10), QTime(10, 0))};
    QDateTime &clock = testClock.at;
    TestSelfPerson selfPerson;
};
