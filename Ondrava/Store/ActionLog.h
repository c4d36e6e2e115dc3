#pragma once

#include <QString>

// One action taken for the user (a tool run, an autofill, a computer-use step), as the
// store's action log keeps it. `status` is "auto", "approved", "rejected", "denied" or "failed".
struct ActionLog
{
    QString tool;
    QString title;
    QString args;
    QString result;
    QString status;
    qint64 conversationId = 0;

    friend bool operator==(const ActionLog &, const ActionLog &) = default;
};
