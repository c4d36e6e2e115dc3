#pragma once

#include "CircleRekey.h"

class SyncEngine;

// The personal circle as its re-keyer sees it: recipients from the roster, removals and
// exclusions through the engine.
class PersonalRekeyHost : public CircleRekeyHost
{
public:
    explicit PersonalRekeyHost(SyncEngine &engine) : m_engine(engine) {}

    QList<QPair<QString, QString>> recipients(const std::optional<QString> &removed) override;
    std::unique_ptr<CircleRekeyWatch> makeWatch() override;
    QCoro::Task<void> wasExcluded(Rekey) override;
    QCoro::Task<void> rotateForRemoval(QString device) override;
    void clearPendingRotate() override {}
    void clearProvisional() override {}
    void rekeyDidFinish() override;
    QCoro::Task<void> announceSelf(SyncKeys) override;
    bool isProvisional() const override { return false; }
    [[noreturn]] void throwBusy() override;

private:
    SyncEngine &m_engine;
};
