#pragma once

#include "PlanRepository.h"
#include "PlanSheetRules.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What the rate and prepayment sheets share: the plan they judge against, the verdict's
// message or the preview of the change, and the save that hands the new entry to the caller.
class LoanSheetModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The line under the fields: the verdict's message, the preview, or empty.
    Q_PROPERTY(QString line READ line NOTIFY changed)
    Q_PROPERTY(bool lineAlert READ lineAlert NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    using OnSave = std::function<void(const PlanEntry &)>;

    LoanSheetModel(PlanRepository::Item item, PlanSummary::Loan summary, Day today, OnSave onSave, QObject *parent);

    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    // The plan as it is after a change elsewhere; the typed text stays.
    void setItem(PlanRepository::Item item, PlanSummary::Loan summary);
    QString line() const { return m_line; }
    bool lineAlert() const { return m_lineAlert; }
    bool canSave() const { return m_canSave; }
    virtual PlanSheetRules::Check check() const = 0;

    Q_INVOKABLE void save();

signals:
    void changed();

protected:
    // Recomputes the verdict and the line after any input changed.
    void update();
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
