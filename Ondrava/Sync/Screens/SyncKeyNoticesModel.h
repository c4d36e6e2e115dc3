#pragma once

#include "SyncScreenModel.h"

// The notice of a device that its circle went on without: signed in, the key changed and
// "立即检查"; signed out, removed and "重新登录". Beside it, what is wrong with the devices'
// word, until dismissed, and the notice that this device's own keys are gone ("重新配对").
class SyncKeyNoticesModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString action READ action NOTIFY changed)
    Q_PROPERTY(QString trustText READ trustText NOTIFY changed)
    Q_PROPERTY(bool keysLost READ keysLost NOTIFY changed)
    Q_PROPERTY(QString keysLostText READ keysLostText CONSTANT)

public:
    using SyncScreenModel::SyncScreenModel;

    bool shown() const;
    bool signedIn() const;
    QString text() const;
    QString action() const;

    // What is wrong with whom this device believes (see SyncScreenEngine::trustNotice).
    QString trustText() const;

    // "立即检查": the account's sync start again, then a toast of where the device stands.
    Q_INVOKABLE void checkNow();
    // "知道了" under the trust notice.
    Q_INVOKABLE void dismissTrust();

    bool keysLost() const;
    QString keysLostText() const;
    // "重新配对": new keys and this device out of its circles, then, signed in, the account's
    // sync started again; a toast says what comes next.
    Q_INVOKABLE void pairAgain();

private:
    static QCoro::Task<void> check(QPointer<SyncScreens> screens);
    static QCoro::Task<void> renew(QPointer<SyncScreens> screens);
};
