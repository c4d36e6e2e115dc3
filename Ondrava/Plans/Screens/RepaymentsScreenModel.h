#pragma once

#include "PlanRepository.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "PlanRowsModel.h"
#include "PlanScreenServices.h"

// The list of every plan: this month's figures over the open ones, the active plans by kind,
// those this version cannot read and the closed ones. Rebuilt after every save of the store.
class RepaymentsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlanScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool empty READ isEmpty NOTIFY changed)
    Q_PROPERTY(QString monthDue READ monthDue NOTIFY changed)
    Q_PROPERTY(QString debt READ debt NOTIFY changed)
    Q_PROPERTY(QString lent READ lent NOTIFY changed)
    // The plans' rows in the list's order, each with its section's title.
    Q_PROPERTY(PlanRowsModel *rows READ rows CONSTANT)
    // The kind picker's rows: [{kind, title, subtitle}].
    Q_PROPERTY(QVariantList kinds READ kinds NOTIFY changed)

public:
    explicit RepaymentsScreenModel(QObject *parent = nullptr);

    PlanScreenServices *services() const { return m_services; }
    void setServices(PlanScreenServices *services);
    QString title() const;
    bool isEmpty() const { return m_empty; }
    QString monthDue() const { return m_monthDue; }
    QString debt() const { return m_debt; }
    QString lent() const { return m_lent; }
    PlanRowsModel *rows() { return &m_rows; }
    QVariantList kinds() const;

    Q_INVOKABLE void open(qint64 id);
    Q_INVOKABLE void newPlan(const QString &kind);
    Q_INVOKABLE void refresh();

signals:
    void servicesChanged();
    void changed();

private:
    QPointer<PlanScreenServices> m_services;
    Day m_today;
    bool m_empty = true;
    QString m_monthDue, m_debt, m_lent;
    PlanRowsModel m_rows;
};
