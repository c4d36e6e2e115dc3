#pragma once

#include "CircleRekey.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

class FamilySync;

// What the family circle's re-keyer asks of the family: who gets a new key (every family
// device less a removed member's and less the user's devices dropped from the personal
// circle), when this device was removed, and what it publishes again in a new circle.
class FamilyRekeyHost : public CircleRekeyHost
{
public:
    explicit FamilyRekeyHost(FamilySync &family) : m_family(family) {}

    QList<QPair<QString, QString>> recipients(const std::optional<QString> &excluding) override;
    std::unique_ptr<CircleRekeyWatch> makeWatch() override;
    QCoro::Task<void> wasExcluded(Rekey winner) override;
    QCoro::Task<void> rotateForRemoval(QString member) override;
    void clearPendingRotate() override;
    void clearProvisional() override;
    void rekeyDidFinish() override;
    QCoro::Task<void> announceSelf(SyncKeys keys) override;
    bool isProvisional() const override;
    [[noreturn]] void throwBusy() override;

    // One pull's view of member deletions: who lost a member record, and by whose device.
    class Watch : public CircleRekeyWatch
    {
    public:
        struct Delete
        {
            QString member;
            std::optional<QString> by;
            QString device; // the device that wrote the deletion
        };

        explicit Watch(FamilySync &family) : m_family(family) {}
        void observe(const SyncOp &op) override;
        QCoro::Task<void> finish() override;
        QCoro::Task<void> settle(std::optional<QString> circleId) override;

        const QList<Delete> &deletes() const { return m_deletes; }
        bool removed() const { return m_removed; }

    private:
        FamilySync &m_family;
        QList<Delete> m_deletes;
        bool m_removed = false;
    };

private:
    FamilySync &m_family;
};
