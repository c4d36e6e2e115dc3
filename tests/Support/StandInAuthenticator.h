#pragma once

#include "OwnerAuthenticator.h"

#include <QTimer>

// Answers the owner check as the test says, a turn of the event loop later (or `delayMs`
// later), and notes how often and why it was asked.
class StandInAuthenticator : public OwnerAuthenticator
{
public:
    bool available = true;
    bool answer = true;
    int delayMs = 0;
    int asked = 0;
    QString reason; // of the last check

    bool isAvailable() const override { return available; }
    QString errorString() const override { return available ? QString() : QStringLiteral("没有身份验证服务"); }
    void authenticateOwner(const QString &why, QObject *context, Done done) override
    {
        ++asked;
        reason = why;
        QTimer::singleShot(delayMs, context, [this, done] { done(answer); });
    }
};
