#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What the assistant did: the newest logged actions, a row each, one unfolded at a time.
class AuditScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    // {id, title, status, tone, time, args, result}; tone is "secondary", "accent", "faint"
    // or "danger".
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    // The record number of the unfolded row, 0 for none.
    Q_PROPERTY(qint64 open READ open NOTIFY openChanged)
public:
    static constexpr int shownRows = 200;

    explicit AuditScreenModel(const SettingsEnvironment &environment, QObject *parent = nullptr);

    QVariantList rows() const { return m_rows; }
    qint64 open() const { return m_open; }
    Q_INVOKABLE void toggle(qint64 id);

    // The label and tone of a logged status; any unknown status reads as a failure.
    static std::pair<QString, QString> status(const QString &status);

public slots:
    void reload();

signals:
    void rowsChanged();
    void openChanged();

private:
    QVariantList m_rows;
    qint64 m_open = 0;
};
