/*
 * Exercises the plan editor model as a form: tests open it for a new or a stored plan, set fields
 * by name as a user would type them, and read back the cleaned values, the live estimate and the
 * problem text. Saving is then checked against the store, the recorded routes and toasts, and the
 * record of person links. The loan, card and personal loan forms are each covered, along with
 * plans that are gone or of a kind that cannot be edited.
 */
#include "PlanScreensFixture.h"

#include "DayValue.h"
#include "PlanEditorModel.h"
#include "PlanRecord.h"
#include "AppDefaults.h"
#include "RecordNumbers.h"

#include <gtest/gtest.h>

namespace {

// The number the next plan record will get, without taking it.
qint64 peekPlanNumber()
{
    // A negative counter counts as 0, so the result is at least 1; a counter of 4 gives 5. The
    // counter is not moved, so two calls in a row agree.
    return qMax<qint64>(appDefaults().integer(recordCounterKey(u"PlanRecord"_qs)), 0) + 1;
}

} // namespace

class PlanEditorTest : public PlanScreensTest
{
protected:
    // With `id` left at 0 the editor is for a new plan of `kind`; with an id it loads the stored
    // plan, and the tests pass an empty kind.
    std::unique_ptr<PlanEditorModel> editor(const QString &kind, qint64 id = 0)
    {
        auto model = std::make_unique<PlanEditorModel>();
        model->setServices(services.get());
        model->setRouteKind(kind);
        model->setPlanId(id);
        return model;
    }
    // Gives null when no plan has the id, so tests of a fresh save assert it before use.
    std::shared_ptr<PlanRecord> record(qint64 id) { return store->first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == id); }
    // A field the estimate lacks reads as an empty string, which is how tests check that a line is
    // absent.
    static QString estimate(const PlanEditorModel &model, const char *field)
    {
        return model.estimate().value(QString::fromLatin1(field)).toString();
    }
};

TEST_F(PlanEditorTest, RoutesGiveTheirPageTitlesOrSayWhyNothingCanBeEdited)
{
    struct Case { const char *kind; const char16_t *title; const char *form; };
    // Kinds are matched by exact case: "CARD" is not "card" and falls back to the loan form, as
    // the empty kind does.
    for (const Case c : {Case{"card", u"新建信用卡账单", "card"}, Case{"iou", u"新建借贷", "iou"}, Case{"loan", u"新建贷款", "loan"},
                         Case{"CARD", u"新建贷款", "loan"}, Case{"", u"新建贷款", "loan"}}) {
        SCOPED_TRACE(c.kind);
        const auto model = editor(QString::fromLatin1(c.kind));
        EXPECT_EQ(model->state(), u"form"_qs);
        EXPECT_EQ(model->pageTitle(), QString::fromUtf16(c.title));
        EXPECT_EQ(model->formKind(), QString::fromLatin1(c.form));
        EXPECT_EQ(model->saveText(), u"保存并提醒我"_qs);
    }
    // No plan has the number 999, so the editor reports it as gone instead of offering an empty
    // form.
    auto gone = editor(QString(), 999);
    EXPECT_EQ(gone->state(), u"gone"_qs);
    EXPECT_EQ(gone->pageTitle(), u"编辑"_qs);
    EXPECT_EQ(gone->stateText(), u"这个还款计划已经不在了"_qs);
    EXPECT_FALSE(gone->canSave());
    auto unknown = editor(QString(), addPlan(u"mystery"_qs, u"{}"_qs));
    EXPECT_EQ(unknown->state(), u"unknown"_qs);
    EXPECT_EQ(unknown->stateText(), u"需要更新 App 才能查看"_qs);
    auto existing = editor(QString(), addPlan(u"loan"_qs, kLoan12));
    EXPECT_EQ(existing->pageTitle(), u"编辑"_qs);
    EXPECT_EQ(existing->saveText(), u"保存"_qs);
    EXPECT_EQ(existing->fields().value(u"loanAmount"_qs).toString(), u"1200"_qs);
    // The stored 12 months are shown as 1 year.
    EXPECT_EQ(existing->fields().value(u"loanTerm"_qs).toString(), u"1"_qs);
}

TEST_F(PlanEditorTest, LoanFormFiltersItsFieldsAndEstimatesAsTheUserTypes)
{
    const auto model = editor(u"loan"_qs);
    const auto first = DayValue::from(model->fields().value(u"loanFirstDate"_qs));
    ASSERT_TRUE(first);
    // The fixture's today is in June, so July is expected.
    EXPECT_EQ(first->month, 7) << "the first payment is a month after today";
    EXPECT_TRUE(model->fields().value(u"loanByYears"_qs).toBool());
    EXPECT_EQ(estimate(*model, "state"), u"hint"_qs);
    EXPECT_EQ(estimate(*model, "text"), u"填好金额、期限和利率，就能看到月供"_qs);
    EXPECT_FALSE(model->showPersonPicker());

    // 25 characters are typed and the first 20 are kept.
    model->setField(u"title"_qs, QString(25, u'房'));
    EXPECT_EQ(model->fields().value(u"title"_qs).toString(), QString(20, u'房'));
    model->setField(u"loanTerm"_qs, u"1234"_qs);
    EXPECT_EQ(model->fields().value(u"loanTerm"_qs).toString(), u"123"_qs);
    // Full-width digits are turned into plain ones.
    model->setField(u"loanTerm"_qs, u"３０"_qs);
    EXPECT_EQ(model->fields().value(u"loanTerm"_qs).toString(), u"30"_qs);
    // The unit is understood: 10万 is 100,000.
    model->setField(u"loanAmount"_qs, u"10万"_qs);
    model->setField(u"loanRate"_qs, u"3.1"_qs);
    ASSERT_EQ(estimate(*model, "state"), u"ok"_qs);
    EXPECT_TRUE(model->canSave());
    EXPECT_EQ(estimate(*model, "firstLabel"), u"月供"_qs);
    // 30 years of 12 months are 360 periods.
    EXPECT_TRUE(estimate(*model, "countLine").startsWith(u"共 360 期，总还款 ¥"_qs));
    EXPECT_TRUE(estimate(*model, "compareLine").startsWith(u"换成等额本金：首月 ¥"_qs));
    EXPECT_TRUE(estimate(*model, "compareLine").contains(u"（少付 "_qs)) << estimate(*model, "compareLine").toStdString();
    // With equal payments the last month is like the first, so it gets no line of its own.
    EXPECT_TRUE(estimate(*model, "lastLine").isEmpty());

    // Under equal principal the payment falls from month to month, so first and last are both
    // shown, and the comparison now names the dearer method.
    model->setField(u"loanMethod"_qs, u"equal_principal"_qs);
    EXPECT_EQ(estimate(*model, "firstLabel"), u"首月"_qs);
    EXPECT_TRUE(estimate(*model, "lastLine").startsWith(u"末月 ¥"_qs));
    EXPECT_TRUE(estimate(*model, "compareLine").contains(u"（多付 "_qs));

    model->setField(u"loanMethod"_qs, u"equal_payment"_qs);
    // Without interest both methods cost the same, so the difference is 0.00.
    model->setField(u"loanRate"_qs, u"0"_qs);
    EXPECT_TRUE(estimate(*model, "compareLine").endsWith(u"（少付 ¥0.00）"_qs));

    // 51 years are 612 months, just past the limit of 600.
    model->setField(u"loanTerm"_qs, u"51"_qs);
    EXPECT_EQ(estimate(*model, "state"), u"problem"_qs);
    EXPECT_EQ(estimate(*model, "text"), u"期限应在 1 到 600 个月（50 年）之间"_qs);
    EXPECT_TRUE(model->problem().isEmpty()) << "a loan shows its problem in the estimate only";
    EXPECT_FALSE(model->canSave());

    // Puts the term back in range, so that the rate is what the message is about.
    model->setField(u"loanTerm"_qs, u"30"_qs);
    model->setField(u"loanRate"_qs, u"100.01"_qs);
    EXPECT_EQ(estimate(*model, "text"), u"利率请填 0 到 100 之间的数字，如 3.1"_qs);
}

TEST_F(PlanEditorTest, SavingANewPlanStoresItUnderTheNextNumberAndOpensIt)
{
    const auto model = editor(u"loan"_qs);
    // A blank title is accepted and replaced by the label of the kind on saving.
    model->setField(u"title"_qs, u"  "_qs);
    model->setField(u"loanAmount"_qs, u"10万"_qs);
    model->setField(u"loanTerm"_qs, u"30"_qs);
    model->setField(u"loanRate"_qs, u"3.1"_qs);
    // Taken before saving, because the save uses this number up.
    const qint64 expected = peekPlanNumber();
    model->save();
    model->save();
    const auto saved = record(expected);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title(), u"贷款"_qs);
    EXPECT_EQ(saved->kind(), u"loan"_qs);
    EXPECT_EQ(store->all<PlanRecord>().size(), 1) << "a second press within the busy time writes nothing";
    // One step back and one route to the new plan, so the plan page takes the place of the editor.
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(opened, QList<Route>{Route::numbered(Route::Case::plan, expected)});
}

TEST_F(PlanEditorTest, AFailedWriteKeepsTheInputAndSaysSo)
{
    const auto model = editor(u"iou"_qs);
    model->setField(u"iouAmount"_qs, u"500"_qs);
    ASSERT_TRUE(model->canSave());
    // A record already holds the number the counter gives next, so the store refuses the save.
    store->context().insert(std::make_shared<PlanRecord>(peekPlanNumber(), u"loan"_qs, u"占位"_qs, kLoan12,
                                                         std::nullopt, false));
    // The form itself is valid, so the failure comes from the store and not from a check of the
    // input.
    model->save();
    EXPECT_EQ(toasts, QStringList{u"操作失败"_qs});
    EXPECT_EQ(backs, 0);
    EXPECT_EQ(model->fields().value(u"iouAmount"_qs).toString(), u"500"_qs);
    // Drops the record that blocked the number; the empty store then shows that the refused save
    // left nothing behind.
    store->context().rollback();
    EXPECT_TRUE(store->all<PlanRecord>().isEmpty());

    // A plan deleted while its editor is open is refused as the plans core refuses it.
    const qint64 id = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    // Opened before the removal, so the form is already loaded. Opened afterwards, the editor
    // would just be in its gone state.
    const auto edit = editor(QString(), id);
    store->context().remove(record(id));
    wait(450);
    edit->save();
    // This is the message for parameters that cannot be calculated, not the general failure shown
    // above.
    EXPECT_EQ(toasts.last(), u"这些参数算不出来，检查一下数字"_qs);
    EXPECT_EQ(backs, 0);
}

TEST_F(PlanEditorTest, EditingKeepsOrChangesThePersonLink)
{
    const qint64 wang = addPerson(u"王小明"_qs, u"朋友"_qs);
    const qint64 linked = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs, wang);
    const qint64 plain = addPlan(u"loan"_qs, kLoan12, u"车贷"_qs);

    auto model = editor(QString(), plain);
    model->setField(u"title"_qs, QString());
    model->save();
    // The plan had no person before or after, so no link is reported.
    EXPECT_TRUE(personRefs.isEmpty());
    EXPECT_FALSE(record(plain)->personId());
    EXPECT_EQ(record(plain)->title(), u"贷款"_qs) << "a cleared name becomes the kind's label";

    model = editor(QString(), linked);
    EXPECT_TRUE(model->showPersonPicker());
    EXPECT_EQ(model->personSelection().toLongLong(), wang);
    model->save();
    // Saving with the link unchanged still reports it once.
    EXPECT_EQ(personRefs, QStringList{record(linked)->uid()});
    EXPECT_EQ(record(linked)->personId(), wang);

    wait(450);
    model = editor(QString(), linked);
    // A null value stands for no person.
    model->choosePerson(QVariant::fromValue(nullptr));
    model->save();
    EXPECT_FALSE(record(linked)->personId());
    // Removing the link is reported too: one report from the save before and one from this.
    EXPECT_EQ(personRefs.size(), 2);
}

TEST_F(PlanEditorTest, CardTemplatesAndTheFirstStatementMonth)
{
    auto model = editor(u"card"_qs);
    // A title of blanks counts as empty, so the template may fill in its own name.
    model->setField(u"title"_qs, u" \t"_qs);
    model->applyTemplate(u"huabei"_qs);
    EXPECT_EQ(model->fields().value(u"title"_qs).toString(), u"花呗"_qs);
    EXPECT_EQ(model->fields().value(u"cardStatementDay"_qs).toString(), u"1"_qs);
    EXPECT_EQ(model->fields().value(u"cardDue"_qs).toString(), u"10"_qs);
    EXPECT_TRUE(model->canSave());
    model->setField(u"cardStatementDay"_qs, u"0"_qs);
    EXPECT_EQ(model->problem(), u"账单日应在 1 到 31 号之间"_qs);
    // The due value is now a number of days after the statement day, with a range of 1 to 60
    // instead of a day of the month.
    model->setField(u"cardDueByDay"_qs, false);
    // Made valid again first, since the day 0 set above is a problem of its own.
    model->setField(u"cardStatementDay"_qs, u"5"_qs);
    model->setField(u"cardDue"_qs, u"61"_qs);
    EXPECT_EQ(model->problem(), u"账单日后天数应在 1 到 60 之间"_qs);
    EXPECT_FALSE(model->hasStartMonth()) << "a new card has no first statement month to step";

    const qint64 card = addPlan(u"card"_qs, uR"({"startMonth":"2025-01","statementDay":5,"dueDay":25,"v":1})"_qs);
    model = editor(QString(), card);
    ASSERT_TRUE(model->hasStartMonth());
    EXPECT_TRUE(model->startMonthEnabled());
    // One step back from January 2025 crosses into the previous year; the two steps forward then
    // end in February.
    model->stepMonth(-1);
    EXPECT_EQ(model->startMonthText(), u"2024年12月"_qs);
    model->stepMonth(1);
    model->stepMonth(1);
    EXPECT_EQ(model->startMonthText(), u"2025年2月"_qs);

    // Once a statement is recorded the first month is locked. The steps above were not saved, so
    // the reopened editor shows January again and ignores the step.
    addEntry(card, u"statement"_qs, 1, 10000);
    model = editor(QString(), card);
    EXPECT_FALSE(model->startMonthEnabled());
    model->stepMonth(1);
    EXPECT_EQ(model->startMonthText(), u"2025年1月"_qs);
}

TEST_F(PlanEditorTest, PersonalLoanDefaultsAndChecks)
{
    const qint64 self = addPerson(u"我"_qs);
    addPerson(u"小王"_qs, u"朋友"_qs);
    addPerson(u"小王"_qs);
    // A second set of services, needed because the fixture's own sets no `selfPersonId`. Today is
    // given as a function here instead of through the clock.
    PlanScreenServices::Deps hooks;
    hooks.store = store.get();
    hooks.plans = plans.get();
    hooks.navigator = navigator.get();
    hooks.today = [this] { return today; };
    hooks.selfPersonId = [self] { return std::optional<qint64>(self); };
    // Declared before the model, which keeps a pointer to it, so it is destroyed after the model.
    PlanScreenServices withSelf(hooks);
    PlanEditorModel model;
    model.setServices(&withSelf);
    model.setRouteKind(u"iou"_qs);

    QStringList options;
    for (const QVariant &option : model.personOptions())
        options << option.toMap().value(u"title"_qs).toString();
    // The user's own record is left out, and the relation, where there is one, tells the two
    // people of the same name apart.
    EXPECT_EQ(options, (QStringList{u"不关联"_qs, u"小王 · 朋友"_qs, u"小王"_qs}));
    EXPECT_TRUE(model.showPersonPicker());
    EXPECT_TRUE(model.fields().value(u"iouLend"_qs).toBool());
    EXPECT_FALSE(model.fields().value(u"iouInstallment"_qs).toBool());
    EXPECT_TRUE(model.fields().value(u"iouDueDate"_qs).isNull());
    EXPECT_FALSE(model.showExpenseToggle());
    // When the user borrows, repayments are the user's own spending, so the expense toggle
    // appears.
    model.setField(u"iouLend"_qs, false);
    EXPECT_TRUE(model.showExpenseToggle());

    model.setField(u"iouAmount"_qs, u"500"_qs);
    EXPECT_TRUE(model.canSave()) << "no rate and no due date is a plain loan between friends";
    // Earlier than the loan date the form starts with.
    model.setField(u"iouDueDate"_qs, DayValue::of(Day{2024, 1, 1}));
    EXPECT_EQ(model.problem(), u"约定还款日不能早于借款日期"_qs);

    model.setField(u"iouInstallment"_qs, true);
    // An unreadable date falls back to a default `Day` instead of reading an empty optional.
    EXPECT_EQ(DayValue::from(model.fields().value(u"iouFirstDate"_qs)).value_or(Day{}).month, 7);
    EXPECT_TRUE(model.showEstimate());
    EXPECT_EQ(model.estimate().value(u"state"_qs).toString(), u"hint"_qs);
    // The amount of 500 was set above, so the term is the last thing the estimate waits for; no
    // rate is needed.
    model.setField(u"iouTerm"_qs, u"6"_qs);
    ASSERT_EQ(model.estimate().value(u"state"_qs).toString(), u"ok"_qs);
    EXPECT_TRUE(model.estimate().value(u"feeLine"_qs).toString().isEmpty());
    EXPECT_EQ(model.iouMethods().size(), 3);
}
