#pragma once

#include "SyncDevice.h"
#include "SyncScreenModel.h"

#include <QVariant>

// Removing one other device from the circle: remove only or with wiping, what the removal
// causes, the devices it let in (chosen to go with it unless the user keeps them), the owner
// check; then, with the sheet closed, the account's revocation and the engine's removal of
// each, whose failures come back as toasts.
class DeviceRemovalModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString deviceId READ deviceId WRITE setDeviceId NOTIFY targetChanged)
    Q_PROPERTY(QString name READ name NOTIFY targetChanged)
    // "choice" until a choice is made and the outdated devices are known, then "confirm".
    Q_PROPERTY(QString stage READ stage NOTIFY stateChanged)
    // "移除并清除它上面的数据" was chosen: everything after says it erases.
    Q_PROPERTY(bool wiping READ wiping NOTIFY stateChanged)
    Q_PROPERTY(QString outdatedLine READ outdatedLine NOTIFY stateChanged)
    Q_PROPERTY(QString familyLine READ familyLine NOTIFY stateChanged)
    Q_PROPERTY(bool verifying READ verifying NOTIFY stateChanged)
    // The devices it let in: [{id, name, chosen}], each removed with it while chosen.
    Q_PROPERTY(QVariantList admitted READ admitted NOTIFY stateChanged)

public:
    using SyncScreenModel::SyncScreenModel;

    QString deviceId() const { return m_target.id; }
    void setDeviceId(const QString &id);
    QString name() const;
    QString stage() const { return m_wipe && m_outdated ? QStringLiteral("confirm") : QStringLiteral("choice"); }
    bool wiping() const { return m_wipe.value_or(false); }
    QString outdatedLine() const;
    QString familyLine() const;
    bool verifying() const { return m_verifying; }
    QVariantList admitted() const;
    Q_INVOKABLE void setAdmittedChosen(const QString &id, bool chosen);

    // The sheet was shown: the devices the removal cuts off too.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void choose(bool wipe);
    // "移除": the owner check, then the removal on its own once the sheet closed.
    Q_INVOKABLE void confirm();

signals:
    void targetChanged();
    void stateChanged();
    void closeRequested();

private:
    // The target with `wipe`, then each of `along` without: their data is not the user's choice.
    static QCoro::Task<void> remove(QPointer<SyncScreens> screens, QString id, bool wipe, QList<SyncPeer> along);
    QList<SyncPeer> chosenAdmitted() const;

    SyncPeer m_target;
    QList<SyncPeer> m_admitted;
    QSet<QString> m_kept;
    std::optional<bool> m_wipe;
    std::optional<QStringList> m_outdated;
    bool m_verifying = false;
};
