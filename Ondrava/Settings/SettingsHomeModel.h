#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The settings home: the live summaries of its rows, the region choice, the update check and the
// footer. Holds no state besides the running check; every text follows the settings, the store
// and the account.
class SettingsHomeModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    Q_PROPERTY(bool modelKeyed READ modelKeyed NOTIFY changed)
    Q_PROPERTY(QString modelSubtitle READ modelSubtitle NOTIFY changed)
    Q_PROPERTY(QString modelTrailing READ modelTrailing NOTIFY changed)
    Q_PROPERTY(QString pushSubtitle READ pushSubtitle NOTIFY changed)
    Q_PROPERTY(QString accountSubtitle READ accountSubtitle NOTIFY changed)
    Q_PROPERTY(bool accountAlert READ accountAlert NOTIFY changed)
    Q_PROPERTY(QString languageTrailing READ languageTrailing NOTIFY changed)
    Q_PROPERTY(QVariantList regionOptions READ regionOptions NOTIFY changed)
    Q_PROPERTY(QString region READ region NOTIFY changed)
    Q_PROPERTY(QString regionLabel READ regionLabel NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString aboutLine READ aboutLine CONSTANT)
    Q_PROPERTY(QString dataLine READ dataLine NOTIFY changed)
    Q_PROPERTY(QString askCommand READ askCommand CONSTANT)
public:
    explicit SettingsHomeModel(const SettingsDeps &deps, QObject *parent = nullptr);

    bool modelKeyed() const;
    QString modelSubtitle() const;
    QString modelTrailing() const;
    QString pushSubtitle() const;
    QString accountSubtitle() const;
    bool accountAlert() const;
    QString languageTrailing() const;
    // {value, label} in menu order: automatic, "cn", "us", "other".
    QVariantList regionOptions() const;
    // The stored tag, "" (automatic) unless it is exactly one of the three.
    QString region() const;
    QString regionLabel() const;
    bool checking() const { return m_checking; }
    QString version() const;
    QString aboutLine() const;
    QString dataLine() const;
    QString askCommand() const;

    Q_INVOKABLE void open(const QString &route);
    Q_INVOKABLE void selectRegion(const QString &tag);
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openLanguageSettings();
    Q_INVOKABLE void copyAskCommand();
    // Switching the documents vault's lock off asks the owner first; switching it on asks nothing.
    Q_INVOKABLE void setVaultLock(bool on);

public slots:
    void refresh() { emit changed(); }

signals:
    void changed();
    void checkingChanged();

private:
    QCoro::Task<void> runCheck();

    bool m_checking = false;
};
