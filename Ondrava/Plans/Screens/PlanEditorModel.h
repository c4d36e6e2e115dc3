#pragma once

#include "PlanFormCheck.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PlanBusy;
#include "PlanScreenServices.h"

// The plan editor: a new loan, card bill or personal loan, or the changes to a stored one.
// Holds what the user typed as text, judges the whole form through the plans core after every
// change, shows the loan estimate, and stores the plan only when the form is complete.
class PlanEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The kind of a new plan as the route carries it.
    Q_PROPERTY(QString kind READ routeKind WRITE setRouteKind NOTIFY loadedChanged)
    // The plan to edit; 0 for a new plan.
    Q_PROPERTY(qint64 planId READ planId WRITE setPlanId NOTIFY loadedChanged)
    // "form", "unknown" (a kind this version does not know) or "gone".
    Q_PROPERTY(QString state READ state NOTIFY loadedChanged)
    Q_PROPERTY(QString stateText READ stateText NOTIFY loadedChanged)
    Q_PROPERTY(QString formKind READ formKind NOTIFY loadedChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY loadedChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY loadedChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY loadedChanged)
    // What the user typed and chose, by field name (loanAmount, cardDue, iouStartDate, …).
    Q_PROPERTY(QVariantMap fields READ fields NOTIFY fieldsChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY fieldsChanged)
    // The problem text of a card or a personal loan; a loan shows its problem in the estimate.
    Q_PROPERTY(QString problem READ problem NOTIFY fieldsChanged)
    // {state: "problem", "hint", "failed" or "ok", text, firstLabel, first, interest, countLine,
    //  lastLine, feeLine, compareLine, note}
    Q_PROPERTY(QVariantMap estimate READ estimate NOTIFY fieldsChanged)
    Q_PROPERTY(bool showEstimate READ showEstimate NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList loanMethods READ loanMethods CONSTANT)
    Q_PROPERTY(QVariantList iouMethods READ iouMethods CONSTANT)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(QString yearsLabel READ yearsLabel CONSTANT)
    Q_PROPERTY(QString monthsLabel READ monthsLabel CONSTANT)
    Q_PROPERTY(QVariantList personOptions READ personOptions NOTIFY peopleChanged)
    Q_PROPERTY(QVariant personSelection READ personSelection NOTIFY fieldsChanged)
    Q_PROPERTY(bool showPersonPicker READ showPersonPicker NOTIFY fieldsChanged)
    Q_PROPERTY(bool showExpenseToggle READ showExpenseToggle NOTIFY fieldsChanged)
    Q_PROPERTY(bool hasStartMonth READ hasStartMonth NOTIFY fieldsChanged)
    Q_PROPERTY(bool startMonthEnabled READ startMonthEnabled NOTIFY loadedChanged)
    Q_PROPERTY(QString startMonthText READ startMonthText NOTIFY fieldsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    struct Loaded
    {
        QString kind;
        QString title;
        std::optional<JSONObject> params;
        bool logExpense = false;
        std::optional<qint64> personId;
        std::vector<PlanEntry> entries;
        bool unknown = false;
    };

    explicit PlanEditorModel(QObject *parent = nullptr);

    PlanScreenServices *services() const { return m_services; }
    void setServices(PlanScreenServices *services);
    QString routeKind() const { return m_routeKind; }
    void setRouteKind(const QString &kind);
    qint64 planId() const { return m_planId; }
    void setPlanId(qint64 id);

    QString state() const;
    QString stateText() const;
    QString formKind() const { return m_loaded ? m_loaded->kind : QString(); }
    bool isNew() const { return m_planId == 0; }
    QString pageTitle() const;
    QString saveText() const;
    QVariantMap fields() const;
    Q_INVOKABLE void setField(const QString &name, const QVariant &value);
    bool canSave() const;
    QString problem() const;
    QVariantMap estimate() const;
    bool showEstimate() const;
    QVariantList loanMethods() const;
    QVariantList iouMethods() const;
    QVariantList templates() const;
    QString yearsLabel() const;
    QString monthsLabel() const;
    QVariantList personOptions() const;
    QVariant personSelection() const;
    bool showPersonPicker() const;
    bool showExpenseToggle() const;
    bool hasStartMonth() const;
    bool startMonthEnabled() const { return !locked(); }
    QString startMonthText() const;
    bool busy() const;

    // The form as the checks see it, and their verdict.
    PlanForm::Form form() const;
    PlanForm::Outcome outcome() const;
    const std::optional<Loaded> &loaded() const { return m_loaded; }

    Q_INVOKABLE void applyTemplate(const QString &key);
    Q_INVOKABLE void stepMonth(int delta);
    Q_INVOKABLE void choosePerson(const QVariant &value);
    Q_INVOKABLE void save();

signals:
    void servicesChanged();
    void loadedChanged();
    void fieldsChanged();
    void peopleChanged();
    void busyChanged();

private:
    void load(bool fillForm);
    bool locked() const;
    // Stores the plan and leaves the page; throws PlanError for the refusals.
    void write(const QString &title, const JSONObject &params, std::optional<qint64> personId, bool unlink);

    QPointer<PlanScreenServices> m_services;
    QString m_routeKind;
    qint64 m_planId = 0;
    Day m_today;
    std::optional<Loaded> m_loaded;
    bool m_filled = false;

    QString m_title;
    bool m_logExpense = false;
    std::optional<qint64> m_personId;
    bool m_personTouched = false;
    PlanForm::Loan m_loan;
    PlanForm::Card m_card;
    PlanForm::Iou m_iou;
    QString m_template;
    PlanBusy *m_busy = nullptr;
};
