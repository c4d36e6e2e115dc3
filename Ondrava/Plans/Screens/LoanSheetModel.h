#pragma once

#include "FormSheet.h"
#include "PlanRepository.h"
#include "PlanSheetRules.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the rate and prepayment sheets share: the plan they judge against, the verdict's
// message or the preview of the change, and the save that hands the new entry to the caller.
class LoanSheetModel : public FormSheet
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the rate and prepayment sheets")
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The line under the fields: the verdict's message, the preview, or empty.
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(bool lineAlert READ lineAlert NOTIFY changed)

public:
    using OnSave = std::function<void(const PlanEntry &)>;

    LoanSheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave, QObject *parent);

    bool busy() const { return m_busy; }
    void setBusy(bool busy) { assign(m_busy, busy); }
    // The plan as it is after a change elsewhere; the typed text stays.
    void setItem(PlanRepository::Item item, PlanSummary::Loan summary);
    QString line() const { return m_line; }
    bool lineAlert() const { return m_lineAlert; }
    bool canSave() const override { return m_canSave; }
    virtual PlanSheetRules::Check check() const = 0;

    Q_INVOKABLE void save();

protected:
    // Recomputes the verdict and the line after any input changed.
    void update();
    void edited() override { update(); }
    virtual QString calcFailedText() const = 0;

    PlanRepository::Item m_item;
    PlanSummary::Loan m_summary;
    Day m_today;

private:
    OnSave m_onSave;
    bool m_busy = false;
    QString m_line;
    bool m_lineAlert = false;
    bool m_canSave = false;
};
