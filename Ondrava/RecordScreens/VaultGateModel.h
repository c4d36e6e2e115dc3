#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class OwnerAuthenticator;
class UserPreferences;
struct OwnerVerification;

// The state of one vault gate: locked while the vault lock is on and the owner has not proved
// who they are. One success opens every gate made later over the same verification.
class VaultGateModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen it guards")
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    // What the locked view says is locked: the documents vault, or the digital assets.
    Q_PROPERTY(QString lockedTitle READ lockedTitle CONSTANT)
    // Why the owner cannot be asked on this desktop; empty while nothing is known to be wrong.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)

public:
    // What the gate keeps: the owner is asked, and the locked view says, in its name.
    enum class Guards { documents, assets };

    // `owner` none: nobody can be asked, the gate stays locked.
    VaultGateModel(UserPreferences *settings, std::shared_ptr<OwnerAuthenticator> owner,
                   std::shared_ptr<OwnerVerification> verification, QObject *parent = nullptr,
                   Guards guards = Guards::documents);

    bool locked() const;
    QString lockedTitle() const;
    QString problem() const { return m_problem; }

    // Asks the owner; success opens this gate and every later one.
    Q_INVOKABLE void authenticate();
    // Asks the owner for `reason`: where nobody can be asked, `problem` says so (the desktop's own
    // reason, else `unavailable`); success opens every gate made later and runs `verified` while
    // this gate lives.
    void confirmOwner(const QString &reason, const QString &unavailable, std::function<void()> verified);

signals:
    void lockedChanged();
    void problemChanged();

private:
    QPointer<UserPreferences> m_settings;
    std::shared_ptr<OwnerAuthenticator> m_owner;
    std::shared_ptr<OwnerVerification> m_verification;
    bool m_unlocked = false;
    QString m_problem;
    Guards m_guards = Guards::documents;
};
