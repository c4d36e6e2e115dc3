#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class AppSettings;
class Assistants;
class ContextLoader;
class Day;
class DataStore;
class Navigator;

// What the record screens reach of the application. The container fills it; tests put their
// own store, clock and recorders in. A hook left empty hides what it would lead to.
struct RecordEnvironment
{
    DataStore *store = nullptr;
    AppSettings *settings = nullptr;
    Navigator *navigator = nullptr;
    // The one-shot assistants (goal plans) and the snapshot of the user's data they are given.
    Assistants *assistants = nullptr;
    ContextLoader *context = nullptr;
    // Whether a model service key is set and the user agreed to send data to it.
    std::function<bool()> hasApiKey;
    std::function<bool()> aiConsent;
    // One pass of the reminder scheduler after a write that changes what is reminded.
    std::function<void()> recordsChanged;
    // The person record bound as the user, when there is one.
    std::function<std::optional<qint64>()> selfPersonId;
    // A short message on the shared toaster.
    std::function<void(const QString &)> toast;
    // The month line of the repayment plans; none while there is no plan.
    std::function<std::optional<QString>(const Day &)> repaymentsLine;
    // The clock; screens read it when shown and when they save, never only once at creation.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};
