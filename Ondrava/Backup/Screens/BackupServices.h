#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>
#include <memory>

class DataStore;
class OwnerAuthenticator;

// What the data screen reaches beyond the backup itself: the store and images folder, the
// personal sync circle, the chat, the reminder pass and the toaster. The application fills it
// from the container; tests hand in their own.
class BackupServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    struct Deps
    {
        DataStore *store = nullptr;
        QString imagesFolder;
        // Key derivation cost of exports; the program's files use 3 and 64 MiB.
        qint64 ops = 3;
        qint64 mem = 67108864;
        QString appVersion;
        // The personal sync circle is on.
        std::function<bool()> syncEnabled;
        // Leaves the circle after a last upload; the records stay.
        std::function<QCoro::Task<void>()> leaveSync;
        // Around a restore the family circle is dropped: scheduled before (`wipe` tells the
        // user's other devices to delete the family's data too), finished after.
        std::function<QCoro::Task<void>(bool wipe)> scheduleFamilyClear;
        std::function<QCoro::Task<void>()> applyFamilyClear;
        // With sync on, wiping the data of every device is the circle's own erase (the family
        // clear around it, then a pass that sends the deletions); false when nothing was erased.
        std::function<QCoro::Task<bool>()> eraseEverywhere;
        // This device's name in the circle ("" when there is none).
        std::function<QString()> deviceName;
        // A restore or a wipe replaced the records past the chat, which reads its conversation again.
        std::function<void()> replaced;
        // The chat shows a new conversation (after a wipe).
        std::function<void()> newConversation;
        std::function<void(const QString &)> toast;
        // Confirms the owner before an export; required.
        std::shared_ptr<OwnerAuthenticator> owner;
    };

    explicit BackupServices(Deps deps, QObject *parent = nullptr);

    const Deps &deps() const { return m_deps; }
    DataStore &store() const { return *m_deps.store; }
    bool syncEnabled() const { return m_deps.syncEnabled && m_deps.syncEnabled(); }
    void toast(const QString &text) const;

signals:
    // The circle was turned on or off.
    void syncChanged();

private:
    Deps m_deps;
};
