/*
 * Loads the real plan screens offscreen over the fixture's services and checks that they show what
 * they should without a QML warning. Body text is wrapped into a small root item, the scene is
 * built from it, and a test then reaches the screen through object names and its `model` property.
 * Most checks go through one helper that repeats a page in light and dark; the list and undo tests
 * build their scene themselves because they follow it step by step. Scenes share the test's store,
 * so what one pass changes there the next pass sees.
 */
#include "PlanScreensFixture.h"

#include "Eventually.h"
#include "PlanDetailModel.h"
#include "PlanEditorModel.h"
#include "RepaymentsScreenModel.h"

#include <QQmlProperty>

#include <gtest/gtest.h>

namespace {

// `body` lands directly inside the root item, so it may hold properties and handlers as well as
// child objects. `services` is required: creation fails unless the caller passes it as an initial
// property, as ViewScene does.
QByteArray scene(const QByteArray &body)
{
    return "import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Plans\nItem {\n"
           "required property PlanScreenServices services\n"
           + body + "\n}\n";
}

struct ViewScene : OffscreenScene
{
    ViewScene(const QByteArray &body, PlanScreenServices *services)
        : OffscreenScene(scene(body), QUrl(QStringLiteral("qrc:/plan-screens-test/Scene.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(services)}}, QSize(720, 1000))
    {
    }
};

// The first shown text item under `item` that reads `text`.
QQuickItem *shownText(QQuickItem *item, const QString &text)
{
    // Depth first, an item before its children. The text has to match as a whole, so a row titled
    // "贷款 1" is not taken for the heading "贷款".
    if (item->isVisible() && item->inherits("QQuickText") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = shownText(child, text))
            return found;
    }
    return nullptr;
}

} // namespace

class PlanViewsTest : public PlanScreensTest
{
protected:
    // Loads a view in light and dark, runs `poke` on it, and fails on any warning.
    void loadClean(const QString &name, const QByteArray &body, const std::function<void(ViewScene &)> &poke = {})
    {
        // Each theme gets a new scene and new models, but the store stays the same, so `poke` must
        // leave the plans fit for a second run.
        for (const bool dark : {false, true}) {
            SCOPED_TRACE((name + (dark ? u" dark"_qs : u" light"_qs)).toStdString());
            // Declared outside the inner block so that it outlives the scene and also hears
            // warnings raised while the scene is torn down.
            WarningCollector warnings;
            {
                ViewScene s(QByteArray("Component.onCompleted: Theme.dark = ") + (dark ? "true" : "false") + "\n" + body,
                            services.get());
                // A failed ASSERT leaves only this function: the test goes on with its next page,
                // and the trace above names the one that failed.
                ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
                ASSERT_TRUE(s.find(u"view"_qs));
                if (poke)
                    poke(s);
                s.settle(40);
            }
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        }
    }
};

TEST_F(PlanViewsTest, RepaymentsScreenLoadsEmptyFullAndWithItsPicker)
{
    // The empty state has to come first, since the plans added below stay in the store until the
    // test ends.
    loadClean(u"empty"_qs, "RepaymentsScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }");
    addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    addPlan(u"iou"_qs, uR"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})"_qs, u"借给小王"_qs);
    // A kind the app does not know, and closed as well, must load as quietly as the others.
    addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs, std::nullopt, u"closed"_qs);
    loadClean(u"picker"_qs, "RepaymentsScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services }",
              [](ViewScene &s) {
                  // Opens the picker through its property, without a click; the card choice is
                  // there only if the picker was really built.
                  s.find(u"view"_qs)->setProperty("picking", true);
                  s.settle(40);
                  ASSERT_TRUE(s.find(u"kind-card"_qs));
              });
}

// A long list: the rows on screen come with the page and the others as the list scrolls to
// them, under their sections in the list's order, without a warning.
TEST_F(PlanViewsTest, RepaymentsListMakesTheRowsItShows)
{
    QList<qint64> ids;
    for (int i = 1; i <= 30; ++i)
        ids << addPlan(u"loan"_qs, kLoan12, u"贷款 %1"_qs.arg(i));
    // Index 30, the last of 31, and the only one in the closed section.
    ids << addPlan(u"loan"_qs, kLoan12, u"旧车贷"_qs, std::nullopt, u"closed"_qs);
    WarningCollector warnings;
    {
        // Made once the window's incubation controller is the engine's, as in the application.
        ViewScene s("id: scene\nproperty bool shown: false\n"
                    "Loader { anchors.fill: parent; active: scene.shown\n"
                    "    sourceComponent: RepaymentsScreen { services: scene.services } }",
                    services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        s.engine.setIncubationController(s.window->incubationController());
        s.root->setProperty("shown", true);
        // Finds a row by its plan's id. The result is null while the list has not made that row,
        // which is what the checks below rely on.
        const auto row = [&](int i) { return s.find(u"plan-row-%1"_qs.arg(ids.at(i))); };
        ASSERT_TRUE(row(0));
        // At 56 pixels or more per row, the 1000-pixel scene has room for about 17 of the 31 rows,
        // so the last one must not exist yet.
        EXPECT_FALSE(row(ids.size() - 1));
        // A closed loan's row carries "贷款" as its subtitle too. The lookup below is unambiguous
        // because that row has not been made at this point.
        const auto heading = [&](const QString &text) { return shownText(s.root, text); };
        ASSERT_TRUE(heading(u"贷款"_qs));
        EXPECT_LT(heading(u"贷款"_qs)->mapToScene(QPointF()).y(), row(0)->mapToScene(QPointF()).y());

        QQuickItem *list = s.find(u"repayments-list"_qs);
        ASSERT_TRUE(list);
        // Steps of 5 visit 0, 5, 10 and so on up to 30, so the last step crosses into the closed
        // section.
        for (int i = 0; i < ids.size(); i += 5) {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, i), Q_ARG(int, 2 /* ListView.Contain */));
            // Rows may arrive some frames after the scroll, so the row is waited for instead of
            // expected at once.
            ASSERT_EVENTUALLY(row(i) != nullptr) << i;
            // The row before may not be made, and then there is nothing to compare. When both
            // exist they must lie at least 56 pixels apart, which catches rows stacked on each
            // other as well as a wrong order.
            if (i > 0 && row(i - 1)) {
                EXPECT_GE(row(i)->mapToScene(QPointF()).y(), row(i - 1)->mapToScene(QPointF()).y() + 56) << i;
            }
        }
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        ASSERT_EVENTUALLY(row(ids.size() - 1) != nullptr);
        QQuickItem *closed = heading(u"已结清"_qs);
        ASSERT_TRUE(closed);
        EXPECT_LT(closed->mapToScene(QPointF()).y(), row(ids.size() - 1)->mapToScene(QPointF()).y());
        // The heading belongs between the last open loan, index 29, and the closed one, index 30.
        EXPECT_GT(closed->mapToScene(QPointF()).y(), row(ids.size() - 2)->mapToScene(QPointF()).y());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// Each kind of plan page, with each of its sheets and dialogs open in turn.
TEST_F(PlanViewsTest, PlanDetailScreenLoadsEveryKindWithItsSheets)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    plans->markPaid(loan, 1, today);
    // With the payment above, this gives the loan two entries. The other plans have none, so the
    // dialog for deleting an entry opens on the loan's page alone.
    addEntry(loan, u"prepay"_qs, 3, 10000, {{"mode", "reduce"}});
    const qint64 card = addPlan(u"card"_qs, uR"({"startMonth":"2024-01","statementDay":5,"dueDay":25,"v":1})"_qs, u"招行"_qs);
    const qint64 lent = addPlan(u"iou"_qs, uR"({"direction":"lend","principal":50000,"startDate":"2024-01-01","v":1})"_qs, u"小王"_qs);
    const qint64 instalments = addPlan(u"iou"_qs,
        uR"({"direction":"borrow","principal":90000,"method":"equal_principal","months":3,"firstDate":"2024-05-01","startDate":"2024-04-01","v":1})"_qs,
        u"分期"_qs);
    const qint64 unknown = addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs);
    // The sheets to open on each page, by the names the model takes; "period1" is the sheet of
    // period 1. The unknown kind has no sheets, and 424242 is the id of no plan, so its page must
    // load and report that nothing exists.
    const QList<std::pair<qint64, QStringList>> pages = {
        {loan, {u"prepay"_qs, u"rate"_qs, u"period1"_qs, u"period2"_qs, u"statement"_qs}},
        {card, {u"statement"_qs, u"period1"_qs}},
        {lent, {u"repay"_qs, u"period1"_qs}},
        {instalments, {u"repay"_qs, u"period1"_qs}},
        {unknown, {}},
        {424242, {}},
    };
    for (const auto &[id, sheets] : pages) {
        const QByteArray body = "PlanDetailScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; planId: "
                                + QByteArray::number(id) + " }";
        // The structured bindings are copied in under their own names, because a C++17 lambda
        // cannot capture them directly.
        loadClean(QString::number(id), body, [&, id = id, sheets = sheets](ViewScene &s) {
            auto *model = s.find(u"view"_qs)->property("model").value<PlanDetailModel *>();
            ASSERT_TRUE(model);
            EXPECT_EQ(model->exists(), id != 424242);
            for (const QString &sheet : sheets) {
                model->openSheet(sheet);
                s.settle(30);
                // Closed and settled before the next one, so that each sheet is built from the
                // closed state.
                model->closeSheet();
                s.settle(10);
            }
            if (model->exists()) {
                if (!model->item()->entries.empty())
                    model->askToDelete(model->item()->entries.front().id);
                s.settle(20);
                // Both dialogs are dismissed, never confirmed: the dark pass needs the same plan
                // and entries again.
                model->dismissDelete();
                model->askToDeletePlan();
                s.settle(20);
                model->dismissDeletePlan();
            }
        });
    }
}

TEST_F(PlanViewsTest, PeriodSheetAsksTwiceBeforeUndoing)
{
    const qint64 loan = addPlan(u"loan"_qs, kLoan12, u"房贷"_qs);
    plans->markPaid(loan, 1, today);
    WarningCollector warnings;
    {
        ViewScene s("PlanDetailScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; planId: "
                        + QByteArray::number(loan) + " }",
                    services.get());
        ASSERT_TRUE(s.errors.isEmpty()) << s.errors.toStdString();
        auto *model = s.find(u"view"_qs)->property("model").value<PlanDetailModel *>();
        model->openPeriod(1);
        s.settle(30);
        QQuickItem *undo = s.find(u"period-undo"_qs);
        ASSERT_TRUE(undo);
        EXPECT_TRUE(undo->isVisible());
        // Emits the button's signal directly, so neither its position nor a mouse event matters.
        QMetaObject::invokeMethod(undo, "clicked");
        s.settle(20);
        EXPECT_FALSE(undo->isVisible());
        EXPECT_EQ(plans->item(loan, today)->entries.size(), 1u) << "the first step removes nothing";
        QQuickItem *confirm = s.find(u"period-undo-confirm"_qs);
        ASSERT_TRUE(confirm && confirm->isVisible());
        // Emitting the signal would work on a disabled button as well, so being enabled has to be
        // checked apart.
        ASSERT_TRUE(confirm->isEnabled());
        QMetaObject::invokeMethod(confirm, "clicked");
        s.settle(20);
        // The second step removes the payment, the loan's only entry, and closes the sheet.
        EXPECT_TRUE(plans->item(loan, today)->entries.empty());
        EXPECT_TRUE(model->sheet().isEmpty());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(PlanViewsTest, PlanEditorScreenLoadsEveryKindAndState)
{
    const qint64 card = addPlan(u"card"_qs, uR"({"startMonth":"2024-01","statementDay":5,"dueDay":25,"v":1})"_qs, u"招行"_qs);
    const qint64 unknown = addPlan(u"mystery"_qs, u"{}"_qs, u"新东西"_qs);
    // Each page is given either a kind, for a new plan, or the id of a plan to edit. The last two
    // have no form to fill.
    const QList<std::pair<QString, QByteArray>> pages = {
        {u"new loan"_qs, "kind: \"loan\""}, {u"new card"_qs, "kind: \"card\""}, {u"new iou"_qs, "kind: \"iou\""},
        {u"edit card"_qs, "planId: " + QByteArray::number(card)}, {u"unknown"_qs, "planId: " + QByteArray::number(unknown)},
        {u"gone"_qs, "planId: 424242"},
    };
    for (const auto &[name, args] : pages) {
        loadClean(name, "PlanEditorScreen { objectName: \"view\"; anchors.fill: parent; services: parent.services; " + args + " }",
                  [](ViewScene &s) {
                      auto *model = s.find(u"view"_qs)->property("model").value<PlanEditorModel *>();
                      ASSERT_TRUE(model);
                      // The unknown and the missing plan end here: loading without a warning is
                      // all they have to do.
                      if (model->state() != u"form"_qs)
                          return;
                      // Typing reaches the model, and the model's filter comes back to the field.
                      model->setField(u"loanAmount"_qs, u"10万"_qs);
                      model->setField(u"loanTerm"_qs, u"30"_qs);
                      model->setField(u"loanRate"_qs, u"3.1"_qs);
                      model->setField(u"iouAmount"_qs, u"500"_qs);
                      // Every form gets the fields of all three kinds, so a field that its own
                      // form does not show must be taken without a warning too.
                      model->setField(u"iouInstallment"_qs, true);
                      model->setField(u"iouTerm"_qs, u"6"_qs);
                      model->setField(u"iouLend"_qs, false);
                      model->setField(u"cardStatementDay"_qs, u"5"_qs);
                      model->setField(u"cardDue"_qs, u"25"_qs);
                      s.settle(30);
                      if (model->formKind() == u"loan"_qs) {
                          QQuickItem *term = s.find(u"term-loanTerm"_qs);
                          ASSERT_TRUE(term);
                          // Written into the field itself, not the model: the text has to travel
                          // to the model, be cut to three characters and come back, "1234"
                          // becoming "123".
                          term->setProperty("text", u"1234"_qs);
                          s.settle(10);
                          EXPECT_EQ(term->property("text").toString(), u"123"_qs);
                          EXPECT_TRUE(s.find(u"estimate"_qs) != nullptr);
                      }
                  });
    }
}
