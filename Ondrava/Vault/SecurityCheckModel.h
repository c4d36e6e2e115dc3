#pragma once

#include "VaultDeps.h"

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
    // The five kinds of finding that occur, in a fixed order: {title, rows: [{assetId, title}]}.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(int issueCount READ issueCount NOTIFY changed)
    // The line about passwords not rated yet; empty when every one is.
    Q_PROPERTY(QString unratedText READ unratedText NOTIFY changed)
    Q_PROPERTY(QString askText READ askText CONSTANT)

public:
    explicit SecurityCheckModel(VaultDeps services, QObject *parent = nullptr);
    QString summary() const { return m_summary; }
    QVariantList sections() const { return m_sections; }
    int issueCount() const { return m_issueCount; }
    QString unratedText() const { return m_unrated; }
    QString askText() const;
    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    VaultDeps m_services;
    QString m_summary;
    QVariantList m_sections;
    int m_issueCount = 0;
    QString m_unrated;
};
