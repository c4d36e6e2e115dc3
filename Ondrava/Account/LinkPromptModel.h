#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "CloudAccount.h"

class OwnerAuthenticator;

// On a device that holds the sync secret: lists the account's open link requests every
// 15 s while the window is active. The owner picks the one they started (several at once may
// be someone standing in for them) and this device answers that one alone; once both devices
// show the check digits, it is allowed after the owner proved who they are.
class LinkPromptModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CloudAccount *account READ account WRITE setAccount NOTIFY accountChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY askChanged)
    Q_PROPERTY(QString title READ title NOTIFY askChanged)
    Q_PROPERTY(QString message READ message NOTIFY askChanged)
    Q_PROPERTY(bool canAllow READ canAllow NOTIFY askChanged)
    // No request answered yet: the open ones to pick from, [{id, name, platform}].
    Q_PROPERTY(bool picking READ picking NOTIFY askChanged)
    Q_PROPERTY(QVariantList asks READ asks NOTIFY askChanged)

public:
    explicit LinkPromptModel(QObject *parent = nullptr);

    CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    bool active() const { return m_active; }
    void setActive(bool active);
    bool showing() const;
    QString title() const;
    QString message() const;
    // False where no owner check can be made: then only "拒绝" is offered.
    bool canAllow() const;
    bool picking() const;
    QVariantList asks() const;

    // "是我" on one request: this device answers it, and its check digits follow.
    Q_INVOKABLE void pick(const QString &id);
    Q_INVOKABLE void allow();
    // The request answered; while picking, every one listed.
    Q_INVOKABLE void deny();

    static constexpr int pollMs = 15000;
    // While a request waits for the other device's hello, to show the check digits soon.
    static constexpr int exchangeMs = 2000;

signals:
    void accountChanged();
    void activeChanged();
    void askChanged();

private:
    // Made in QML, where no container reaches: the owner check comes with the account.
    OwnerAuthenticator *owner() const;
    bool polls() const;
    // The poll's pace: quick while the check digits are being exchanged.
    void pace();
    void restart();
    void poll();

    QPointer<CloudAccount> m_account;
    bool m_active = false;
    QTimer m_timer;
};
