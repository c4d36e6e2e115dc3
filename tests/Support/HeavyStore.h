#pragma once

#include <QDateTime>
#include <QString>

class DataStore;

// How many records of each kind a store of years of use holds.
struct HeavyStoreScale
{
    int conversations = 3'000;
    int messagesPerConversation = 100;
    int expenses = 60'000;
    int expenseYears = 5;
    int notes = 8'000;
    int documents = 3'000;
    int people = 1'500;
    int reminders = 6'000;
    int health = 20'000;
    int meals = 8'000;
    int moods = 2'000;
    int memories = 3'000;
    int goals = 300;
    int plans = 50;
    int assets = 400;
    int inboxItems = 2'000;
    int actionLog = 5'000;

    // A few years of daily use (about 400 MB on disk).
    static HeavyStoreScale full() { return {}; }
    // The same mix with every count multiplied by `factor` (at least one of each).
    static HeavyStoreScale scaled(double factor);
    // A year of light use: a page or two of every list.
    static HeavyStoreScale light();
};

// Writes a store of that size as the program writes one: the record models' own types,
// numbers from 1 up, saves of a few thousand records at a time. The same scale and `now`
// give the same records (apart from uids); times lie in the years before `now`. The user is
// onboarded, with a nickname, a budget-free profile and every home card.
void fillHeavyStore(DataStore &store, const HeavyStoreScale &scale, const QDateTime &now);

// What a new user's store holds after the welcome flow: the nickname and the default cards.
void fillFreshStore(DataStore &store);
