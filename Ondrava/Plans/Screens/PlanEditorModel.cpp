/*
 * Holds the state behind the page that creates or edits one repayment plan. load() takes a
 * snapshot of the stored plan, or an empty one for a new plan, and fills three parallel forms
 * (loan, card, iou) from it. The setters then change those forms and emit fieldsChanged so that
 * readers ask again. No verdict is cached: outcome() checks the form on each call, and canSave(),
 * problem(), estimate() and save() all work from it. save() passes an Ok verdict to write() under
 * the busy flag, and write() either creates the plan or updates its record. Once the form is
 * filled, a later save elsewhere renews the snapshot but leaves the typed values alone.
 */
#include "PlanEditorModel.h"

#include "DataStore.h"
#include "DayValue.h"
#include "HorizontalSpace.h"
#include "IouKind.h"
#include "LoanKind.h"
#include "Money.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonRef.h"
#include "PlanBusy.h"
#include "PlanError.h"
#include "PlanKind.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanRules.h"
#include "PlanScreenServices.h"
#include "PlanScreenText.h"
#include "PlanTexts.h"
#include "RecordNumbers.h"
#include "TextCut.h"

#include <algorithm>

namespace {

// The kinds a route may ask for when a plan is new; load() turns anything else into "loan".
const QStringList kKinds = {QStringLiteral("loan"), QStringLiteral("card"), QStringLiteral("iou")};
// Limits the title as it is typed in setField(); a title that load() reads from a stored plan is
// not cut.
constexpr int kTitleLength = 20;

QString methodKey(LoanCalc::Method method)
{
    return LoanCalc::methodRawValue(method);
}

// A string that names no method yields the fallback. setField() passes the current method, so a
// bad value from the page changes nothing.
LoanCalc::Method methodOf(const QVariant &value, LoanCalc::Method fallback)
{
    return LoanCalc::methodFromRawValue(value.toString()).value_or(fallback);
}

// Options come in the order of LoanCalc::allMethods. Without withFee, the method that charges a
// fee is left out.
QVariantList methodOptions(bool withFee)
{
    const QString language = currentLanguage();
    QVariantList out;
    for (const LoanCalc::Method method : LoanCalc::allMethods) {
        if (method == LoanCalc::Method::EqualPrincipalFee && !withFee)
            continue;
        out << QVariantMap{{QStringLiteral("value"), methodKey(method)},
                           {QStringLiteral("label"), loanMethodLabel(method, language)}};
    }
    return out;
}

// The detail is added in Chinese only: sentence A with detail B reads A（B） there and plain A in
// other languages. A blank detail never leaves empty brackets.
QString problemSentence(const PlanForm::Outcome &outcome)
{
    const QString sentence = PlanForm::problemText(outcome.problem);
    const QString detail = outcome.detail.value_or(QString());
    if (!detail.trimmed().isEmpty() && currentLanguage() == QLatin1String("zh"))
        return sentence + QStringLiteral("（") + detail + QStringLiteral("）");
    return sentence;
}

// An outcome does not say which kind of plan its params belong to, so the "direction" key decides:
// with it they are read as an iou, without it as a loan.
LoanCalc::Params calcParams(const JSONObject &params)
{
    if (!params.empty() && params.contains(QStringLiteral("direction")))
        return IouKind::calcParams(params);
    return LoanKind::params(params);
}

// Builds the estimate as a map whose "state" is "problem", "hint", "failed" or "ok". The first
// three carry just a "text"; the figures exist only in "ok", so a reader must look at the state
// first.
QVariantMap estimateOf(const PlanForm::Outcome &outcome)
{
    const auto text = [](const char *key) { return localizedText(QString::fromUtf8(key)); };
    if (outcome.kind == PlanForm::Outcome::Kind::Bad)
        return {{QStringLiteral("state"), QStringLiteral("problem")}, {QStringLiteral("text"), problemSentence(outcome)}};
    if (outcome.kind == PlanForm::Outcome::Kind::Incomplete)
        return {{QStringLiteral("state"), QStringLiteral("hint")}, {QStringLiteral("text"), text("填好金额、期限和利率，就能看到月供")}};
    LoanCalc::Params params;
    LoanCalc::Totals totals;
    // The calculator reports impossible figures by throwing. Catching that here gives the page a
    // sentence to show in place of an exception from a getter.
    try {
        params = calcParams(outcome.params);
        totals = LoanCalc::compute(params).totals;
    } catch (const std::exception &) {
        return {{QStringLiteral("state"), QStringLiteral("failed")}, {QStringLiteral("text"), text("这些参数算不出来，检查一下数字")}};
    }
    using M = LoanCalc::Method;
    // With equal payments one figure stands for every month, so it is labelled as the monthly
    // payment; for the other methods it is labelled as the first month only.
    QVariantMap out{{QStringLiteral("state"), QStringLiteral("ok")},
                    {QStringLiteral("firstLabel"), text(params.method == M::EqualPayment ? "月供" : "首月")},
                    {QStringLiteral("first"), formatFen(totals.firstPayment)},
                    {QStringLiteral("interest"), formatFen(totals.interest)},
                    {QStringLiteral("countLine"), localizedCount(QStringLiteral("共 %n 期，总还款 %1"), totals.count).arg(formatFen(totals.payment))},
                    {QStringLiteral("note"), text("与银行可能有几分钱差异，以银行为准")}};
    // These two methods end on a payment unlike the first: equal principal shrinks month by month,
    // and interest only repays the principal at the end.
    if (params.method == M::EqualPrincipal || params.method == M::InterestOnly)
        out.insert(QStringLiteral("lastLine"), text("末月 %1").arg(formatFen(totals.lastPayment)));
    if (totals.fee > 0)
        out.insert(QStringLiteral("feeLine"), text("总手续费 %1").arg(formatFen(totals.fee)));
    // Only these two methods are compared, each with the other. Everything but the method is
    // copied, so the difference comes from the method alone.
    if (params.method == M::EqualPayment || params.method == M::EqualPrincipal) {
        LoanCalc::Params other = params;
        other.method = params.method == M::EqualPayment ? M::EqualPrincipal : M::EqualPayment;
        try {
            const LoanCalc::Totals alt = LoanCalc::compute(other).totals;
            // Both totals are at most the sums the calculator accepted, so the difference fits.
            const qint64 diff = totals.interest - alt.interest;
            const QString label = loanMethodLabel(other.method, currentLanguage());
            // The difference is current interest minus the other's. With 12000 fen now and 10000
            // for the other, it is 2000 and the line says 2000 fen less; the other way round it is
            // -2000 and the line says more, with the sign dropped below. Equal totals take the
            // "less" wording with zero.
            const QString line = diff < 0 ? text("换成%1：首月 %2，总利息 %3（多付 %4）") : text("换成%1：首月 %2，总利息 %3（少付 %4）");
            out.insert(QStringLiteral("compareLine"),
                       line.arg(label, formatFen(alt.firstPayment), formatFen(alt.interest), formatFen(diff < 0 ? -diff : diff)));
        } catch (const std::exception &) {
            // Without the other schedule there is nothing to compare.
        }
    }
    return out;
}

} // namespace

// canSave() depends on the busy flag as well as on the form, so a change of the flag must also
// announce fieldsChanged.
PlanEditorModel::PlanEditorModel(QObject *parent) : QObject(parent), m_busy(new PlanBusy(this))
{
    connect(m_busy, &PlanBusy::onChanged, this, [this] {
        emit busyChanged();
        emit fieldsChanged();
    });
}

void PlanEditorModel::setServices(PlanScreenServices *services)
{
    // Later saves reload what the checks read, never what the user typed.
    const bool switched = PlanScreenServices::switchTo(m_services, services, this, m_today, [this] {
        load(false);
        emit peopleChanged();
    });
    if (!switched)
        return;
    emit servicesChanged();
    // m_filled is not reset here, so this fills the form only if nothing has filled it yet.
    // Services that arrive after the plan id or route kind therefore trigger the first fill, and a
    // later switch keeps what was typed.
    load(true);
    emit peopleChanged();
}

void PlanEditorModel::setRouteKind(const QString &kind)
{
    if (m_routeKind == kind)
        return;
    m_routeKind = kind;
    // Must be cleared before load(), which would otherwise keep the old form. A new route kind
    // thus discards what was typed.
    m_filled = false;
    load(true);
}

// The properties may be set in any order. If services come first, load() fills a blank form for id
// 0; setting id 7 afterwards clears m_filled, so the form is filled again from plan 7.
void PlanEditorModel::setPlanId(qint64 id)
{
    if (m_planId == id)
        return;
    m_planId = id;
    m_filled = false;
    load(true);
}

void PlanEditorModel::load(bool fillForm)
{
    // Clearing first means that missing services or a plan that cannot be found leave no snapshot,
    // which state() reports as "gone".
    m_loaded.reset();
    if (!m_services)
        return;
    // Id 0 stands for a plan not yet created. Its snapshot has no params, person or entries beyond
    // the defaults, and the route kind counts only in this case.
    if (m_planId == 0) {
        Loaded loaded;
        loaded.kind = kKinds.contains(m_routeKind) ? m_routeKind : QStringLiteral("loan");
        m_loaded = loaded;
    } else if (const auto item = m_services->plans().item(m_planId, m_today)) {
        Loaded loaded;
        loaded.kind = item->plan.kind;
        loaded.title = item->plan.title;
        loaded.params = item->plan.params;
        loaded.logExpense = item->plan.logExpense;
        loaded.personId = item->plan.personId;
        loaded.entries = item->entries;
        // The plan exists but no handler is known for its kind; state() then withholds the form.
        loaded.unknown = item->kind == nullptr;
        m_loaded = loaded;
    }
    // The fill is marked done only when there is a snapshot, so a load that found nothing leaves
    // it pending for the next load(true).
    if (fillForm && !m_filled && m_loaded) {
        m_filled = true;
        m_title = m_loaded->title;
        m_logExpense = m_loaded->logExpense;
        m_personId = m_loaded->personId;
        m_personTouched = false;
        // All three forms are read from the same params, although form() uses just the one that
        // fits the kind. This way none of them keeps values from a plan loaded earlier.
        if (m_loaded->params) {
            m_loan = PlanForm::Loan::fromParams(*m_loaded->params, m_today);
            m_card = PlanForm::Card::fromParams(*m_loaded->params);
            m_iou = PlanForm::Iou::fromParams(*m_loaded->params, m_today);
        } else {
            m_loan = PlanForm::Loan::fresh(m_today);
            m_card = PlanForm::Card();
            m_iou = PlanForm::Iou::fresh(m_today);
        }
    }
    emit loadedChanged();
    emit fieldsChanged();
}

QString PlanEditorModel::state() const
{
    if (!m_loaded)
        return QStringLiteral("gone");
    return m_loaded->unknown ? QStringLiteral("unknown") : QStringLiteral("form");
}

QString PlanEditorModel::stateText() const
{
    if (!m_loaded)
        return localizedText(QStringLiteral("这个还款计划已经不在了"));
    if (m_loaded->unknown)
        return localizedText(QStringLiteral("需要更新 App 才能查看"));
    return QString();
}

QString PlanEditorModel::pageTitle() const
{
    // The state is tested first because "form" implies that m_loaded has a value; the lines below
    // dereference it without another check.
    if (state() != QLatin1String("form") || !isNew())
        return localizedText(QStringLiteral("编辑"));
    if (m_loaded->kind == QLatin1String("card"))
        return localizedText(QStringLiteral("新建信用卡账单"));
    if (m_loaded->kind == QLatin1String("iou"))
        return localizedText(QStringLiteral("新建借贷"));
    return localizedText(QStringLiteral("新建贷款"));
}

QString PlanEditorModel::saveText() const
{
    return localizedText(isNew() ? QStringLiteral("保存并提醒我") : QStringLiteral("保存"));
}

// Puts all three forms into one flat map. Its keys are the names setField() accepts, except
// "template", which only applyTemplate() sets. A new field needs an entry here and a branch there.
QVariantMap PlanEditorModel::fields() const
{
    return {
        {QStringLiteral("title"), m_title},
        {QStringLiteral("logExpense"), m_logExpense},
        {QStringLiteral("template"), m_template},
        {QStringLiteral("loanAmount"), m_loan.amount},
        {QStringLiteral("loanTerm"), m_loan.term},
        {QStringLiteral("loanByYears"), m_loan.byYears},
        {QStringLiteral("loanRate"), m_loan.rate},
        {QStringLiteral("loanMethod"), methodKey(m_loan.method)},
        {QStringLiteral("loanFirstDate"), DayValue::of(m_loan.firstDate)},
        {QStringLiteral("loanFeeRate"), m_loan.feeRate},
        {QStringLiteral("loanAutoDebit"), m_loan.autoDebit},
        {QStringLiteral("cardStatementDay"), m_card.statementDay},
        {QStringLiteral("cardDueByDay"), m_card.dueByDay},
        {QStringLiteral("cardDue"), m_card.due},
        {QStringLiteral("cardAutoDebit"), m_card.autoDebit},
        {QStringLiteral("iouLend"), m_iou.lend},
        {QStringLiteral("iouAmount"), m_iou.amount},
        {QStringLiteral("iouStartDate"), DayValue::of(m_iou.startDate)},
        {QStringLiteral("iouDueDate"), DayValue::of(m_iou.dueDate)},
        {QStringLiteral("iouRate"), m_iou.rate},
        {QStringLiteral("iouInstallment"), m_iou.installment},
        {QStringLiteral("iouMethod"), methodKey(m_iou.method)},
        {QStringLiteral("iouTerm"), m_iou.term},
        {QStringLiteral("iouByYears"), m_iou.byYears},
        {QStringLiteral("iouFirstDate"), DayValue::of(m_iou.effectiveFirstDate())},
    };
}

// Stores values without judging them: amounts and rates stay as typed, and outcome() decides
// whether they make sense. An unknown name changes nothing and emits nothing. An iou due date can
// be cleared, while the other dates keep their old value when given no valid day.
void PlanEditorModel::setField(const QString &name, const QVariant &value)
{
    const QString text = value.toString();
    if (name == QLatin1String("title"))
        m_title = leadingCharacters(text, kTitleLength);
    else if (name == QLatin1String("logExpense"))
        m_logExpense = value.toBool();
    else if (name == QLatin1String("loanAmount"))
        m_loan.amount = text;
    else if (name == QLatin1String("loanTerm"))
        m_loan.term = PlanForm::digits(text, 3);
    else if (name == QLatin1String("loanByYears"))
        m_loan.byYears = value.toBool();
    else if (name == QLatin1String("loanRate"))
        m_loan.rate = text;
    else if (name == QLatin1String("loanMethod"))
        m_loan.method = methodOf(value, m_loan.method);
    else if (name == QLatin1String("loanFirstDate"))
        m_loan.firstDate = DayValue::from(value).value_or(m_loan.firstDate); // clearing is ignored
    else if (name == QLatin1String("loanFeeRate"))
        m_loan.feeRate = text;
    else if (name == QLatin1String("loanAutoDebit"))
        m_loan.autoDebit = value.toBool();
    else if (name == QLatin1String("cardStatementDay"))
        m_card.statementDay = PlanForm::digits(text, 2);
    else if (name == QLatin1String("cardDueByDay"))
        m_card.dueByDay = value.toBool();
    else if (name == QLatin1String("cardDue"))
        m_card.due = PlanForm::digits(text, 2);
    else if (name == QLatin1String("cardAutoDebit"))
        m_card.autoDebit = value.toBool();
    else if (name == QLatin1String("iouLend"))
        m_iou.lend = value.toBool();
    else if (name == QLatin1String("iouAmount"))
        m_iou.amount = text;
    else if (name == QLatin1String("iouStartDate"))
        m_iou.startDate = DayValue::from(value).value_or(m_iou.startDate);
    else if (name == QLatin1String("iouDueDate"))
        m_iou.dueDate = DayValue::from(value);
    else if (name == QLatin1String("iouRate"))
        m_iou.rate = text;
    else if (name == QLatin1String("iouInstallment"))
        m_iou.installment = value.toBool();
    else if (name == QLatin1String("iouMethod"))
        m_iou.method = methodOf(value, m_iou.method);
    else if (name == QLatin1String("iouTerm"))
        m_iou.term = PlanForm::digits(text, 3);
    else if (name == QLatin1String("iouByYears"))
        m_iou.byYears = value.toBool();
    else if (name == QLatin1String("iouFirstDate")) {
        // The first date stays unset until a valid day is picked; until then fields() shows
        // effectiveFirstDate().
        if (const auto day = DayValue::from(value))
            m_iou.firstDate = day;
    } else
        return;
    // Sent even when the value was rejected, so that the page reads the kept value back.
    emit fieldsChanged();
}

PlanForm::Form PlanEditorModel::form() const
{
    const QString kind = formKind();
    if (kind == QLatin1String("card"))
        return m_card;
    if (kind == QLatin1String("iou"))
        return m_iou;
    return m_loan;
}

// A card plan with recorded entries is locked: the flag goes into the form check and stops
// stepMonth(). Other kinds are never locked.
bool PlanEditorModel::locked() const
{
    return m_loaded && m_loaded->kind == QLatin1String("card") && PlanRules::hasRecords(m_loaded->entries);
}

// Checks the form against the params the plan was loaded with, which are absent for a new plan.
// Without a snapshot the result is Incomplete, so save() stops there.
PlanForm::Outcome PlanEditorModel::outcome() const
{
    if (!m_loaded)
        return PlanForm::Outcome::incomplete();
    return PlanForm::check(form(), m_loaded->params, m_today, locked());
}

bool PlanEditorModel::canSave() const
{
    return state() == QLatin1String("form") && !busy() && outcome().kind == PlanForm::Outcome::Kind::Ok;
}

// Loans return nothing here because their problem is already shown by estimate(). Cards and ious
// have no estimate when the form is bad, so the sentence appears in one place only.
QString PlanEditorModel::problem() const
{
    if (formKind() != QLatin1String("card") && formKind() != QLatin1String("iou"))
        return QString();
    const PlanForm::Outcome verdict = outcome();
    return verdict.kind == PlanForm::Outcome::Kind::Bad ? problemSentence(verdict) : QString();
}

// An iou has an estimate only when repaid in installments, and loses it while the form is bad
// because problem() speaks then.
bool PlanEditorModel::showEstimate() const
{
    if (formKind() == QLatin1String("card"))
        return false;
    if (formKind() == QLatin1String("iou"))
        return m_iou.installment && outcome().kind != PlanForm::Outcome::Kind::Bad;
    return true;
}

QVariantMap PlanEditorModel::estimate() const
{
    if (!showEstimate())
        return {};
    return estimateOf(outcome());
}

QVariantList PlanEditorModel::loanMethods() const
{
    return methodOptions(true);
}

QVariantList PlanEditorModel::iouMethods() const
{
    return methodOptions(false);
}

QVariantList PlanEditorModel::templates() const
{
    return {QVariantMap{{QStringLiteral("value"), QStringLiteral("huabei")}, {QStringLiteral("label"), localizedText(QStringLiteral("花呗"))}},
            QVariantMap{{QStringLiteral("value"), QStringLiteral("card")}, {QStringLiteral("label"), localizedText(QStringLiteral("信用卡"))}}};
}

QString PlanEditorModel::yearsLabel() const
{
    // If the lookup hands back the key itself, there is no translation, and the fixed word is used
    // so that the key never reaches the page.
    const QString text = localizedText(QStringLiteral("plan.years"));
    return text == QLatin1String("plan.years") ? QStringLiteral("年") : text;
}

QString PlanEditorModel::monthsLabel() const
{
    const QString text = localizedText(QStringLiteral("plan.months"));
    return text == QLatin1String("plan.months") ? QStringLiteral("月") : text;
}

// The first option has a null value and means no linked person; without services it is the only
// one. The others follow in id order, each with the relation after the name if there is one.
QVariantList PlanEditorModel::personOptions() const
{
    QVariantList out{QVariantMap{{QStringLiteral("value"), QVariant::fromValue(nullptr)},
                                 {QStringLiteral("title"), localizedText(QStringLiteral("不关联"))}}};
    if (!m_services)
        return out;
    auto people = peopleExcludingSelf(m_services->store().all<Person>(), m_services->selfPersonId());
    std::stable_sort(people.begin(), people.end(), [](const auto &a, const auto &b) { return a->id() < b->id(); });
    const QString language = currentLanguage();
    for (const auto &person : people) {
        const QString relation = localizedRelation(person->relation(), language);
        out << QVariantMap{{QStringLiteral("value"), person->id()},
                           {QStringLiteral("title"), relation.isEmpty() ? person->name() : person->name() + QStringLiteral(" · ") + relation}};
    }
    return out;
}

// Returns the value of a listed option or null. A linked person who is not in the list shows as
// null, yet m_personId stays, so just opening the editor does not break the link.
QVariant PlanEditorModel::personSelection() const
{
    if (m_personId) {
        for (const QVariant &option : personOptions()) {
            const QVariant value = option.toMap().value(QStringLiteral("value"));
            // The null test is needed because a null variant converts to 0, which could otherwise
            // be compared as an id.
            if (!value.isNull() && value.toLongLong() == *m_personId)
                return value;
        }
    }
    return QVariant::fromValue(nullptr);
}

void PlanEditorModel::choosePerson(const QVariant &value)
{
    m_personId = value.isNull() || !value.isValid() ? std::nullopt : std::optional<qint64>(value.toLongLong());
    // Lets save() tell a link the user cleared from one never touched.
    m_personTouched = true;
    emit fieldsChanged();
}

bool PlanEditorModel::showPersonPicker() const
{
    // The loaded person counts too, so the picker stays visible after the user clears the link and
    // the choice can still be undone.
    return formKind() == QLatin1String("iou") || m_personId || (m_loaded && m_loaded->personId);
}

bool PlanEditorModel::showExpenseToggle() const
{
    if (formKind() == QLatin1String("iou"))
        return !m_iou.lend;
    return true;
}

bool PlanEditorModel::hasStartMonth() const
{
    return !isNew() && formKind() == QLatin1String("card") && m_card.startMonth.has_value();
}

QString PlanEditorModel::startMonthText() const
{
    if (!m_card.startMonth)
        return QString();
    return planYearMonth(m_card.startMonth->year, m_card.startMonth->month, currentLanguage());
}

bool PlanEditorModel::busy() const
{
    return m_busy->isOn();
}

// Only "huabei" fills in values: statement day 1, due on day 10. Any other key is just remembered
// and leaves the card fields as they are.
void PlanEditorModel::applyTemplate(const QString &key)
{
    m_template = key;
    if (key == QLatin1String("huabei")) {
        m_card.statementDay = QStringLiteral("1");
        m_card.dueByDay = true;
        m_card.due = QStringLiteral("10");
        if (isHorizontalSpaceOnly(m_title))
            m_title = localizedText(QStringLiteral("花呗"));
    }
    emit fieldsChanged();
}

// Moves by one month whatever the size of delta; zero counts as forward. A locked plan keeps its
// start month.
void PlanEditorModel::stepMonth(int delta)
{
    if (!m_card.startMonth || locked())
        return;
    // Counts months from year 0. One step back from 2024-01 gives 2024 * 12 + 0 - 1 = 24287, which
    // splits into year 2023 and remainder 11, so month 12.
    const qint64 n = qint64(m_card.startMonth->year) * 12 + (m_card.startMonth->month - 1) + (delta < 0 ? -1 : 1);
    // Floor division keeps the month in 1…12 also before year 0.
    qint64 year = n / 12;
    // One step back from month 1 of year 0 gives n = -1. Division yields 0 with remainder -1, so
    // the year drops to -1 and the month becomes -1 + 12 + 1 = 12.
    if (n % 12 < 0)
        --year;
    m_card.startMonth = PlanForm::Month{int(year), int(n - year * 12) + 1};
    emit fieldsChanged();
}

void PlanEditorModel::save()
{
    if (!m_services || !m_loaded || busy())
        return;
    const PlanForm::Outcome verdict = outcome();
    if (verdict.kind != PlanForm::Outcome::Kind::Ok)
        return;
    const QString title = planDisplayTitle(m_title, m_loaded->kind, currentLanguage());
    // An untouched person comes from the snapshot, not from m_personId: a reload renews the
    // snapshot only, so a link changed elsewhere in the meantime is not overwritten with the old
    // one.
    const std::optional<qint64> person = m_personTouched ? m_personId : m_loaded->personId;
    // True only if the user cleared a link the plan really had. A missing person alone does not
    // mean removal, so write() needs this flag to tell the two apart.
    const bool unlink = m_personTouched && !m_personId && m_loaded->personId;
    // The lambda holds references to the locals above, so it must finish before save() returns.
    m_busy->run([&] {
        try {
            write(title, verdict.params, person, unlink);
        } catch (const PlanSaveFailed &) {
            m_services->toast(localizedText(QStringLiteral("操作失败")));
        } catch (const PlanError &) {
            m_services->toast(localizedText(QStringLiteral("这些参数算不出来，检查一下数字")));
        } catch (const std::exception &) {
            m_services->toast(localizedText(QStringLiteral("操作失败")));
        }
    });
}

// Expects services and a snapshot, which save() has checked. Failures leave by exception for
// save() to turn into a toast.
void PlanEditorModel::write(const QString &title, const JSONObject &params, std::optional<qint64> personId, bool unlink)
{
    DataStore &store = m_services->store();
    Navigator *nav = m_services->navigator();
    if (isNew()) {
        const PlanKind *kind = PlanKinds::find(m_loaded->kind);
        if (!kind)
            throw PlanError(QStringLiteral("需要更新 App 才能新建这种计划"));
        // The stored text is what validate() returns, not the form's own params. It runs before
        // create(), so a throw here leaves nothing written.
        const QString text = JSON(kind->validate(params, m_today)).encodedString();
        // Nothing is kept of a refused plan; the editor keeps what was typed.
        const qint64 number = m_services->plans().create(
            m_loaded->kind, planDisplayTitle(title, m_loaded->kind, currentLanguage()), text, personId, m_logExpense);
        if (nav) {
            // The editor is left before the new plan's page is opened.
            nav->back();
            nav->go(Route::numbered(Route::Case::plan, number));
        }
        return;
    }
    // The record is fetched again at save time, since the plan may have been deleted after the
    // snapshot was taken.
    const auto record = store.first<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == m_planId);
    if (!record)
        throw PlanError(QStringLiteral("找不到这个计划"));
    const PlanKind *kind = PlanKinds::find(record->kind());
    if (!kind)
        throw PlanError(QStringLiteral("需要更新 App 才能修改这个计划"));
    const QString text = JSON(kind->validate(params, m_today)).encodedString();
    const QString trimmed = title.trimmed();
    // True whenever a person is written, even the same one as before, not only when the link
    // differs.
    const bool personChanged = unlink || personId;
    m_services->plans().update(*record, [&](PlanRecord &plan) {
        plan.setParams(text);
        // A blank title keeps the stored one.
        if (!trimmed.isEmpty())
            plan.setTitle(trimmed);
        plan.setLogExpense(m_logExpense);
        // With neither a removal nor a person, the stored link is not touched.
        if (unlink)
            plan.setPersonId(std::nullopt);
        else if (personId)
            plan.setPersonId(personId);
    });
    // Comes after the update, when the new link has been written.
    if (personChanged)
        m_services->plans().personRefChanged(record->uid());
    // The last step, so that any exception above keeps the editor open with what was typed.
    if (nav)
        nav->back();
}
