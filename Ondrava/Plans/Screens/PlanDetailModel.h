#pragma once

#include "PlanRepository.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <tuple>

class AmountSheetModel;
class LoanSheetModel;
#include "PeriodRowsModel.h"
class PlanBusy;
#include "PlanScreenServices.h"

// The periods of one plan computed once per plan, entries and day: the page is rebuilt on
// every save, and a long loan's schedule is exact decimal work.
class OccurrenceCache
{
public:
    const std::vector<Occurrence> &occurrences(const PlanRepository::Item &item, const Day &today);

private:
    std::optional<std::tuple<Plan, std::vector<PlanEntry>, Day>> m_key;
    std::vector<Occurrence> m_value;
};

// One plan's page: its header figures, period actions, period rows and recorded events, the
// sheets that record payments, bills, repayments, prepayments and rate changes, and the
// dialogs that ask before deleting. Every change runs through the page's busy flag.
class PlanDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(qint64 planId READ planId WRITE setPlanId NOTIFY planIdChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool hasKind READ hasKind NOTIFY changed)
    // {kind, person, problem, problemAlert, metrics: [{value, label, alert}], progress, lines: [{text, alert}]}
    Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
    // [{key, text, primary, guarded, period}]; a guarded button is off while the page is busy.
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(bool showExpenseToggle READ showExpenseToggle NOTIFY changed)
    Q_PROPERTY(bool logExpense READ logExpense NOTIFY changed)
    Q_PROPERTY(bool hasPeriods READ hasPeriods NOTIFY changed)
    Q_PROPERTY(QString periodsTitle READ periodsTitle NOTIFY changed)
    Q_PROPERTY(PeriodRowsModel *rows READ rows CONSTANT)
    // Recorded repayments of a personal loan: [{id, title, trailing}].
    Q_PROPERTY(QVariantList repayments READ repayments NOTIFY changed)
    Q_PROPERTY(bool showRepaymentsTitle READ showRepaymentsTitle NOTIFY changed)
    Q_PROPERTY(bool showNoRepayments READ showNoRepayments NOTIFY changed)
    // Prepayments and rate changes no period of the schedule has: [{id, title, subtitle}].
    Q_PROPERTY(QVariantList pendingEvents READ pendingEvents NOTIFY changed)
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The shown sheet's identity ("prepay", "rate", "statement", "repay", "period3"), or empty.
    Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)
    // What the sheet holds: "amount", "rate", "prepay", "period" or "empty".
    Q_PROPERTY(QString sheetKind READ sheetKind NOTIFY sheetChanged)
    Q_PROPERTY(QObject *sheetModel READ sheetModel NOTIFY sheetChanged)
    // The period sheet: {title, mode ("recorded", "repayments", "auto", "amount"), line, note, entryId}.
    Q_PROPERTY(QVariantMap periodSheet READ periodSheet NOTIFY sheetChanged)
    // The entry dialog: {title, message, button}, empty when none is asked.
    Q_PROPERTY(QVariantMap deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(bool deletingPlan READ deletingPlan NOTIFY deletingChanged)
    Q_PROPERTY(QString deletePlanTitle READ deletePlanTitle NOTIFY changed)

public:
    explicit PlanDetailModel(QObject *parent = nullptr);
    ~PlanDetailModel() override;

    PlanScreenServices *services() const { return m_services; }
    void setServices(PlanScreenServices *services);
    qint64 planId() const { return m_planId; }
    void setPlanId(qint64 id);

    bool exists() const { return m_item.has_value(); }
    QString title() const { return m_item ? m_item->plan.title : QString(); }
    bool hasKind() const { return m_item && m_item->kind; }
    QVariantMap header() const { return m_header; }
    QVariantList actions() const { return m_actions; }
    bool showExpenseToggle() const;
    bool logExpense() const { return m_item && m_item->plan.logExpense; }
    bool hasPeriods() const { return hasKind() && m_item->summary.has_value(); }
    QString periodsTitle() const { return m_periodsTitle; }
    PeriodRowsModel *rows() const { return m_rows; }
    QVariantList repayments() const { return m_repayments; }
    bool showRepaymentsTitle() const { return m_showRepaymentsTitle; }
    bool showNoRepayments() const { return m_showNoRepayments; }
    QVariantList pendingEvents() const { return m_pending; }
    bool active() const { return m_item && m_item->plan.isActive(); }
    bool busy() const;
    QString sheet() const { return m_sheet; }
    QString sheetKind() const { return m_sheetKind; }
    QObject *sheetModel() const;
    QVariantMap periodSheet() const { return m_periodSheet; }
    QVariantMap deleting() const;
    bool deletingPlan() const { return m_deletingPlan; }
    QString deletePlanTitle() const;
    const std::optional<PlanRepository::Item> &item() const { return m_item; }
    Day today() const { return m_today; }

    // The period action buttons and the sheets they open.
    Q_INVOKABLE void runAction(int index);
    Q_INVOKABLE void openSheet(const QString &sheet);
    Q_INVOKABLE void openPeriod(int period);
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void askToDelete(qint64 entryId);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void dismissDelete();
    Q_INVOKABLE void undoPayment(qint64 entryId);
    Q_INVOKABLE void setLogExpense(bool value);
    Q_INVOKABLE void toggleStatus();
    Q_INVOKABLE void askToDeletePlan();
    Q_INVOKABLE void confirmDeletePlan();
    Q_INVOKABLE void dismissDeletePlan();

    // The actions, each through the busy flag; a failure shows "操作失败" and keeps the sheet.
    void addEntry(const PlanEntry &entry);
    void markPaid(std::optional<int> period, std::optional<qint64> amount);
    void recordStatement(qint64 amount, int period);
    void recordRepayment(qint64 amount);
    void deleteEntry(qint64 entryId);
    void setStatus(const QString &status);
    void deletePlan();

signals:
    void servicesChanged();
    void planIdChanged();
    void changed();
    void busyChanged();
    void sheetChanged();
    void deletingChanged();

private:
    void rebuild();
    void buildHeader(const QString &language);
    void buildActions();
    void buildPeriods(const QString &language);
    void buildSheet();
    void guarded(const std::function<void()> &action);
    // Writes one field of the plan's record; a refused save puts the old values back and throws.
    void writeRecord(const std::function<void(class PlanRecord &)> &change);

    QPointer<PlanScreenServices> m_services;
    qint64 m_planId = 0;
    Day m_today;
    std::optional<PlanRepository::Item> m_item;
    OccurrenceCache m_cache;
    std::vector<Occurrence> m_occurrences;
    QVariantMap m_header;
    QVariantList m_actions;
    QString m_periodsTitle;
    PeriodRowsModel *m_rows = nullptr;
    QVariantList m_repayments;
    bool m_showRepaymentsTitle = false;
    bool m_showNoRepayments = false;
    QVariantList m_pending;
    PlanBusy *m_busy = nullptr;
    QString m_sheet;
    QString m_sheetKind;
    AmountSheetModel *m_amountSheet = nullptr;
    QString m_amountFor; // the sheet identity the amount sheet was made for
    LoanSheetModel *m_loanSheet = nullptr;
    QVariantMap m_periodSheet;
    std::optional<PlanEntry> m_deleting;
    bool m_deletingPlan = false;
};

// The sentence shown before an entry is removed.
QString deletionNote(const PlanEntry &entry);
