#pragma once

#include "Clock.h"
#include "Toasts.h"

#include <QObject>

#include <qcoro/qcorotask.h>

class CalendarReader;
class CloudAccount;
class ConfigResolver;
class Connectors;
class DataStore;
class HolidayStore;
class ProactiveService;
class ReminderScheduler;
class SearchAutoProbe;
class SyncEngine;
class UserPreferences;

// What runs on every activation of the application and on the refresh timer, in order: the
// keys, the account, a sync pass, the user's names, the folders' status, a scheduler pass and
// the brief. Each step waits for the one before; a sequence whose graph goes stops at the next step.
class ActivationSequence : public QObject
{
    Q_OBJECT

public:
    struct Deps
    {
        DataStore *store = nullptr;
        UserPreferences *preferences = nullptr;
        ConfigResolver *configs = nullptr;
        SearchAutoProbe *searchProbe = nullptr;
        HolidayStore *holidays = nullptr;
        CloudAccount *cloud = nullptr;
        SyncEngine *sync = nullptr;
        Connectors *connectors = nullptr;
        CalendarReader *calendarReader = nullptr;
        ReminderScheduler *scheduler = nullptr;
        ProactiveService *proactive = nullptr;
        Toasts *toasts = &Toasts::none();
        const Clock *clock = &Clock::system();
    };

    explicit ActivationSequence(Deps deps, QObject *parent = nullptr);

    // On every activation.
    QCoro::Task<void> activate();
    // On the refresh timer.
    QCoro::Task<void> refresh();
    // Started with "-demo": a device nobody is signed in on keeps its circle.
    bool demo = false;

private:
    // A scheduler pass, then the brief (asked at launch or on the timer) and the evening care.
    QCoro::Task<void> planAndBrief(bool atLaunch);
    Deps m_deps;
};
