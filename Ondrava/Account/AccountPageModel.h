#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

#include "CloudAccount.h"

// The view model of the account page and its parts: the service address, the header's
// actions, the usage line, the sync unlock, sign-out, password change and deletion.
class AccountPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CloudAccount *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY accountChanged)
    Q_PROPERTY(QString usageLine READ usageLine NOTIFY usageChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool unlockBusy READ unlockBusy NOTIFY stateChanged)
    Q_PROPERTY(QString unlockError READ unlockError NOTIFY stateChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY stateChanged)
    // null: no open question; a Bool: the keep choice of a sign-out whose notice failed.
    Q_PROPERTY(QVariant leaveNotSent READ leaveNotSent NOTIFY stateChanged)
    Q_PROPERTY(bool sheetBusy READ sheetBusy NOTIFY stateChanged)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY stateChanged)

public:
    explicit AccountPageModel(QObject *parent = nullptr);

    CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    QString serverAddress() const;
    QString usageLine() const { return m_usageLine; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool unlockBusy() const { return m_unlockBusy; }
    QString unlockError() const { return m_unlockError; }
    bool leaving() const { return m_leaving; }
    QVariant leaveNotSent() const { return m_leaveNotSent; }
    bool sheetBusy() const { return m_sheetBusy; }
    QString sheetError() const { return m_sheetError; }

    // Stores the address when usable; else the reason, and nothing changes.
    Q_INVOKABLE QString setServerAddress(const QString &text);
    Q_INVOKABLE void refreshUsage();
    Q_INVOKABLE void leaveFamily();
    Q_INVOKABLE void resolveConflict(bool useAccount);
    Q_INVOKABLE void unlock(const QString &password);
    Q_INVOKABLE void signOut(bool keepData, bool force);
    Q_INVOKABLE void forgetLeaveQuestion();
    Q_INVOKABLE void changePassword(const QString &oldPassword, const QString &newPassword);
    Q_INVOKABLE void deleteAccount(const QString &password);
    Q_INVOKABLE void clearSheet();
    // Shows the toast of a finished sign-in; true when nothing is left to decide.
    Q_INVOKABLE bool announceSignIn(const QString &mode);
    Q_INVOKABLE static int characterCount(const QString &text);
    // The catalogue's name of the cloud model service in the interface language.
    Q_INVOKABLE static QString serviceName();
    Q_INVOKABLE static QString usageText(qint64 requests, qint64 requestLimit, qint64 tokens, qint64 tokenLimit);

signals:
    void accountChanged();
    void usageChanged();
    void stateChanged();
    void sheetDone();

private:
    void headerAction(std::function<QCoro::Task<void>(CloudAccount *)> action);

    QPointer<CloudAccount> m_account;
    QString m_usageLine;
    quint64 m_usageRun = 0;
    bool m_busy = false;
    QString m_error;
    bool m_unlockBusy = false;
    QString m_unlockError;
    bool m_leaving = false;
    QVariant m_leaveNotSent;
    bool m_sheetBusy = false;
    QString m_sheetError;
};
