#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One event of a running turn, as it streams to the chat view model.
struct AgentEvent
{
    // `unsent`: the user's message could not be stored (nothing was sent); `text` is the store's failure.
    // `stalled`: the service has said nothing for `text` seconds; the turn goes on waiting.
    enum class Kind { delta, toolStarted, toolRan, awaitingApproval, error, saved, thinking, committed, finished, unsent, stalled };

    Kind kind = Kind::thinking;
    QString text;   // delta text, error text, tool name
    QString detail; // toolStarted: activity text; toolRan: status
    QList<qint64> ids; // awaitingApproval

    static AgentEvent delta(const QString &piece) { return {Kind::delta, piece, {}, {}}; }
    static AgentEvent toolStarted(const QString &name, const QString &activity) { return {Kind::toolStarted, name, activity, {}}; }
    static AgentEvent toolRan(const QString &name, const QString &status) { return {Kind::toolRan, name, status, {}}; }
    static AgentEvent awaitingApproval(const QList<qint64> &ids) { return {Kind::awaitingApproval, {}, {}, ids}; }
    static AgentEvent error(const QString &text) { return {Kind::error, text, {}, {}}; }
    static AgentEvent saved() { return {Kind::saved, {}, {}, {}}; }
    static AgentEvent thinking() { return {Kind::thinking, {}, {}, {}}; }
    static AgentEvent committed() { return {Kind::committed, {}, {}, {}}; }
    static AgentEvent finished() { return {Kind::finished, {}, {}, {}}; }
    static AgentEvent unsent(const QString &failure) { return {Kind::unsent, failure, {}, {}}; }
    static AgentEvent stalled(int seconds) { return {Kind::stalled, QString::number(seconds), {}, {}}; }

    bool operator==(const AgentEvent &) const = default;
};
