#pragma once

#include "TestClock.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "Navigator.h"
#include "PlanFigures.h"
#include "PlanRepository.h"
#include "PlanScreenServices.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"
#include "TestToasts.h"

#include <QList>
#include <QStringList>

#include <memory>

// The plan screens over an in-memory store, a fixed day, and recorders of the navigation,
// the toasts and the person-link hook. Texts are checked in Chinese.
class PlanScreensTest : public OndravaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    qint64 addPlan(const QString &kind, const QString &params, const QString &title = QStringLiteral("计划"),
                   std::optional<qint64> personId = std::nullopt, const QString &status = QStringLiteral("active"));
    qint64 addEntry(qint64 planId, const QString &type, std::optional<int> period, std::optional<qint64> amount,
                    const JSONObject &data = {});
    qint64 addPerson(const QString &name, const QString &relation = QString());
    // Runs the event loop for `ms`; the busy flag settles in 400 ms.
    static void wait(int ms);

    Day today{2024, 6, 10};
    const TestClock clock{today};
    std::unique_ptr<LanguageOverride> chinese;
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PlanRepository> plans;
    std::unique_ptr<PlanFigures> figures;
    std::unique_ptr<Navigator> navigator;
    std::unique_ptr<PlanScreenServices> services;
    QList<Route> opened;
    int backs = 0;
    TestToasts toasts;
    QStringList personRefs;
    QStringList asked;
};

// A loan of 12 monthly periods of 100 yuan at 0 %, the first on 2024-01-15, without automatic
// debit: on 2024-06-10 five periods are past.
inline const QString kLoan12 = QStringLiteral(
    R"({"principal":120000,"months":12,"rate":"0","method":"equal_payment","firstDate":"2024-01-15","autoDebit":false,"v":1})");
