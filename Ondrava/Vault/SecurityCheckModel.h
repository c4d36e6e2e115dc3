#pragma once

#include "VaultServices.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The vault's security check over the whole library, one section per kind of problem.
class SecurityCheckModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)

public:
    explicit SecurityCheckModel(VaultServices services, QObject *parent = nullptr);
    QString summary() const { return m_summary; }
    QVariantList sections() const { return m_sections; }
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    VaultServices m_services;
    QString m_summary;
    QVariantList m_sections;
};
