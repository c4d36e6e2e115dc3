/*
 * Exercises PlanRepository on an in-memory store: tests store a plan, record, settle or undo
 * entries through the repository, and read the outcome back as a computed item or as raw records.
 * Plans go straight into the store's context, past the repository, so parameters that make no
 * sense can be stored too. The repository is handed a fixed day as today, and entry amounts are
 * whole fen.
 */
#include "DataStore.h"
#include "ExpenseRecord.h"
#include "PlanError.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The loan below starts on 10 February and runs three months, so its last instalment falls due on
// exactly this day.
const Day kRepositoryToday{2024, 4, 10};

class PlanRepositoryTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        store = DataStore::inMemory();
        repo = std::make_unique<PlanRepository>(*store, nullptr);
    }

    // The title is decoded as UTF-8 because titles here are Chinese. The plan is saved before its
    // number is returned, so the repository can find it by that number.
    qint64 addPlan(const char *kind, const QString &params, bool logExpense = false, const char *title = "计划")
    {
        auto plan = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QString::fromLatin1(kind), QString::fromUtf8(title),
                                                 params, std::nullopt, logExpense);
        store->context().insert(plan);
        EXPECT_TRUE(store->save());
        return plan->id();
    }

    PlanEntry entry(const char *type, std::optional<int> period, std::optional<qint64> amount, Day date = kRepositoryToday)
    {
        PlanEntry e;
        e.type = QString::fromLatin1(type);
        e.period = period;
        e.amount = amount;
        e.date = date;
        return e;
    }

    // An empty string means the entry was accepted, and then a payment of 1 fen really has been
    // recorded on the plan.
    QString errorOf(qint64 planId)
    {
        try {
            repo->addEntry(planId, entry("paid", 1, 1), kRepositoryToday);
        } catch (const PlanError &error) {
            return error.message();
        }
        return QString();
    }

    QString status(qint64 id) { return store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == id)->status(); }

    // Declared before the repository that works on it: members are destroyed in reverse order, so
    // the store outlives its user.
    std::unique_ptr<DataStore> store;
    std::unique_ptr<PlanRepository> repo;
};

// At a zero rate the 300 fen split into three instalments of 100 each.
const QString kLoan = QStringLiteral(R"({"principal":300,"months":3,"rate":"0","firstDate":"2024-02-10","autoDebit":false})");
// Without months this debt has no schedule and is settled in one sum; kLent differs from it only
// in direction.
const QString kBorrowed = QStringLiteral(R"({"direction":"borrow","principal":50000,"startDate":"2024-01-01"})");
const QString kLent = QStringLiteral(R"({"direction":"lend","principal":50000,"startDate":"2024-01-01"})");
const QString kCard = QStringLiteral(R"({"startMonth":"2024-03","statementDay":5,"dueDay":25})");

} // namespace

TEST_F(PlanRepositoryTest, RepaymentsLogExpensesOnlyForMoneyOwed)
{
    const qint64 borrowed = addPlan("iou", kBorrowed, true, "欠老王");
    repo->addEntry(borrowed, entry("repay", 1, 12345), kRepositoryToday);
    const auto expenses = store->all<ExpenseRecord>();
    ASSERT_EQ(expenses.size(), 1);
    // Fen turn into yuan on the way to the expense: 12345 / 100 = 123.45.
    EXPECT_EQ(expenses[0]->amount(), 123.45);
    EXPECT_EQ(expenses[0]->category(), QStringLiteral("还款"));
    EXPECT_EQ(expenses[0]->note(), QStringLiteral("欠老王"));

    const qint64 lent = addPlan("iou", kLent, true);
    repo->addEntry(lent, entry("repay", 1, 12345), kRepositoryToday);
    // This plan logs expenses, so if nothing is logged below, the reason lies in the entry: a type
    // that is no payment, a payment of zero, or one without an amount.
    const qint64 loan = addPlan("loan", kLoan, true);
    for (const char *type : {"statement", "prepay", "rate", "snooze"})
        repo->addEntry(loan, entry(type, 1, 100), kRepositoryToday);
    repo->addEntry(loan, entry("paid", 1, 0), kRepositoryToday);
    repo->addEntry(loan, entry("paid", 2, std::nullopt), kRepositoryToday);
    EXPECT_EQ(store->all<ExpenseRecord>().size(), 1);
    EXPECT_EQ(errorOf(99), QStringLiteral("找不到这个计划"));
}

TEST_F(PlanRepositoryTest, MarkPaidClosesAndUndoReopens)
{
    const qint64 loan = addPlan("loan", kLoan);
    EXPECT_TRUE(repo->markPaid(loan, 1, kRepositoryToday));
    // A period already paid gives false instead of an exception and adds no entry, which is why
    // four calls leave three entries.
    EXPECT_FALSE(repo->markPaid(loan, 1, kRepositoryToday));
    EXPECT_TRUE(repo->markPaid(loan, 2, kRepositoryToday));
    EXPECT_EQ(status(loan), QStringLiteral("active"));
    EXPECT_TRUE(repo->markPaid(loan, 3, kRepositoryToday));
    EXPECT_EQ(status(loan), QStringLiteral("closed"));
    const auto item = repo->item(loan, kRepositoryToday);
    ASSERT_EQ(item->entries.size(), 3u);
    EXPECT_EQ(item->entries[0].amount, 100); // worked out from the schedule
    // Undo takes the entry's own number, not a period. With one payment gone, two of three periods
    // are paid, so the plan opens again.
    EXPECT_TRUE(repo->undo(item->entries[2].id, kRepositoryToday));
    EXPECT_EQ(status(loan), QStringLiteral("active"));

    // A card bill never entered is recorded paid without an amount; a card never closes.
    const qint64 card = addPlan("card", kCard);
    EXPECT_TRUE(repo->markPaid(card, 1, kRepositoryToday));
    EXPECT_FALSE(repo->item(card, kRepositoryToday)->entries[0].amount);
    EXPECT_EQ(status(card), QStringLiteral("active"));
}

TEST_F(PlanRepositoryTest, PersonalLoansRecordWhatIsOwed)
{
    const qint64 instalments = addPlan(
        "iou", QStringLiteral(R"({"direction":"borrow","principal":9000,"method":"equal_principal","months":3,"firstDate":"2024-02-01"})"));
    // Equal principal makes 3000 a period. Paying 4000 covers period 1 and 1000 of period 2, so
    // marking period 2 paid records the 2000 still missing from 6000.
    repo->addEntry(instalments, entry("repay", 1, 4000), kRepositoryToday);
    EXPECT_TRUE(repo->markPaid(instalments, 2, kRepositoryToday));
    const auto afterFirst = repo->item(instalments, kRepositoryToday)->entries;
    EXPECT_TRUE(std::any_of(afterFirst.begin(), afterFirst.end(), [](const PlanEntry &e) { return e.amount == 2000 && e.period == 2; }));
    // With neither a period nor an amount there is nothing to record on a plan with a schedule.
    // Naming 500 is enough, and it is filed under period 1.
    EXPECT_THROW(repo->markPaid(instalments, std::nullopt, kRepositoryToday), PlanError);
    EXPECT_TRUE(repo->markPaid(instalments, std::nullopt, kRepositoryToday, std::nullopt, 500));
    const auto entries = repo->item(instalments, kRepositoryToday)->entries;
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const PlanEntry &e) { return e.amount == 500 && e.period == 1; }));

    // A one-off loan records the whole debt, whatever amount the caller names.
    const qint64 oneOff = addPlan("iou", kLent);
    EXPECT_TRUE(repo->markPaid(oneOff, std::nullopt, kRepositoryToday, std::nullopt, 10));
    const auto done = repo->item(oneOff, kRepositoryToday);
    ASSERT_EQ(done->entries.size(), 1u);
    EXPECT_EQ(done->entries.back().amount, 50000);
    EXPECT_EQ(done->entries.back().type, QStringLiteral("repay"));
    EXPECT_EQ(status(oneOff), QStringLiteral("closed"));
    EXPECT_FALSE(repo->markPaid(oneOff, 1, kRepositoryToday));
}

TEST_F(PlanRepositoryTest, ItemsListEveryShapeInOrder)
{
    const qint64 loan = addPlan("loan", kLoan);
    // An unknown kind stays in the list with kind, summary and error all empty, which tells it
    // from a plan whose parameters fail.
    const qint64 future = addPlan("bond", QStringLiteral("{}"));
    const qint64 broken = addPlan("loan", QStringLiteral("[1,2]"));
    const qint64 hostile = addPlan("card", QStringLiteral(R"({"startMonth":"99999-99","statementDay":-5,"dueDay":5})"));
    const auto items = repo->items(kRepositoryToday);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].plan.id, loan);
    EXPECT_TRUE(items[0].summary);
    EXPECT_EQ(items[1].plan.id, future);
    EXPECT_FALSE(items[1].kind || items[1].summary || items[1].error);
    EXPECT_EQ(items[2].plan.id, broken);
    EXPECT_EQ(items[2].error, QStringLiteral("缺少贷款金额"));
    EXPECT_EQ(items[3].plan.id, hostile);
    EXPECT_TRUE(items[3].error);

    // Stored entries that never passed validation are bounded and ignored where they do not fit.
    auto huge = std::make_shared<PlanEntryRecord>(nextRecordNumber<PlanEntryRecord>(), loan, "paid", 1'000'000'000, kRepositoryToday,
                                                  std::numeric_limits<qint64>::max(), R"({"until":"9999-99-99"})",
                                                  QDateTime::currentDateTimeUtc());
    store->context().insert(huge);
    ASSERT_TRUE(store->save());
    EXPECT_TRUE(repo->item(loan, kRepositoryToday)->summary);
}

TEST_F(PlanRepositoryTest, EntriesSortByDayThenCreationThenUid)
{
    const qint64 loan = addPlan("loan", kLoan);
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    const auto add = [&](const char *uid, Day day, qint64 ms) {
        auto r = std::make_shared<PlanEntryRecord>(nextRecordNumber<PlanEntryRecord>(), loan, "rate", 1, day, std::nullopt, "{}",
                                                   at.addMSecs(ms));
        r->setUid(QString::fromLatin1(uid));
        store->context().insert(r);
    };
    // c has the earliest creation time but a later day, so it comes last. b shares its day with z
    // and a but was created 4 ms after them. z and a tie on both, which leaves the uid to decide.
    add("c", Day{2024, 1, 2}, 0);
    add("b", Day{2024, 1, 1}, 5);
    add("z", Day{2024, 1, 1}, 1);
    add("a", Day{2024, 1, 1}, 1);
    ASSERT_TRUE(store->save());
    QStringList uids;
    for (const auto &e : repo->item(loan, kRepositoryToday)->entries)
        uids << e.uid;
    EXPECT_EQ(uids, (QStringList{"a", "z", "b", "c"}));
}

TEST_F(PlanRepositoryTest, AFailedSaveIsReportedAndTakesBackTheEntry)
{
    // Expenses are switched on so that the refused save carries an expense as well as an entry,
    // and both must go.
    const qint64 loan = addPlan("loan", kLoan, true);
    // Records already hold the numbers the counters give next, so the save fails.
    store->context().insert(std::make_shared<PlanEntryRecord>(1, 999, "paid", 1, kRepositoryToday, 1, "{}", QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store->save());
    try {
        repo->markPaid(loan, 1, kRepositoryToday);
        // FAIL returns from the test rather than throwing, so the catch below can't swallow it.
        FAIL() << "the failed save was reported as success";
    } catch (const PlanError &error) {
        EXPECT_EQ(error.message(), PlanRepository::saveFailedText());
    }
    // Had the refused entry stayed pending, this save would run into the same number again.
    EXPECT_TRUE(store->save());
    EXPECT_TRUE(repo->item(loan, kRepositoryToday)->entries.empty());
    EXPECT_TRUE(store->all<ExpenseRecord>().isEmpty());
    // The next number is free again: the payment records now.
    EXPECT_TRUE(repo->markPaid(loan, 1, kRepositoryToday));
}

TEST_F(PlanRepositoryTest, DeleteRemovesThePlanButKeepsItsExpenses)
{
    const qint64 loan = addPlan("loan", kLoan, true);
    repo->markPaid(loan, 1, kRepositoryToday);
    EXPECT_TRUE(repo->remove(loan));
    EXPECT_FALSE(repo->item(loan, kRepositoryToday));
    EXPECT_TRUE(store->all<PlanEntryRecord>().isEmpty());
    EXPECT_EQ(store->all<ExpenseRecord>().size(), 1);
}
