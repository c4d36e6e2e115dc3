#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The plan of a pending propose_plan call as its card shows it; `valid` is false when the
// arguments do not make a plan, and the chat then shows its ordinary line.
class CUPlanCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString arguments READ arguments WRITE setArguments NOTIFY changed)
    Q_PROPERTY(QVariantMap labels READ labels WRITE setLabels NOTIFY changed)
    Q_PROPERTY(bool valid READ valid NOTIFY changed)
    Q_PROPERTY(QString goal READ goal NOTIFY changed)
    Q_PROPERTY(QStringList steps READ steps NOTIFY changed)
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY changed)
    Q_PROPERTY(QStringList fillLines READ fillLines NOTIFY changed)

public:
    using QObject::QObject;

    QString arguments() const { return m_arguments; }
    void setArguments(const QString &arguments);
    QVariantMap labels() const { return m_labels; }
    void setLabels(const QVariantMap &labels);
    bool valid() const { return m_valid; }
    QString goal() const { return m_goal; }
    QStringList steps() const { return m_steps; }
    QString targetLine() const { return m_targetLine; }
    QStringList fillLines() const;

signals:
    void changed();

private:
    QString m_arguments;
    QVariantMap m_labels;
    bool m_valid = false;
    QString m_goal;
    QStringList m_steps;
    QString m_targetLine;
    QStringList m_fill;
};
