#pragma once

class UserPreferences;
class DataStore;

// Whether this start is the user's first. Versions before the welcome flow never stored
// "onboarded", so its absence alone would send everyone who already uses the app through the
// flow. The decision is made once, before the default cards are seeded, and stored either way.
struct FirstLaunch
{
    // Stores "onboarded" when it was never stored: true when the store holds records or the
    // settings show earlier use, else false. A stored value is left as it is.
    static void settle(UserPreferences &preferences, DataStore &store);
    // The store holds a record the user (or an earlier start) made.
    static bool storeHoldsRecords(DataStore &store);
};
