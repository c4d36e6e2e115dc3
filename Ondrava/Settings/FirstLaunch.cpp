#include "FirstLaunch.h"

#include "AppDefaults.h"
#include "UserPreferences.h"
#include "DataStore.h"

namespace {

template<typename... Ts>
bool anyOf(DataStore &store)
{
    return ((store.context().count<Ts>() > 0) || ...);
}

// Keys that only the user's own choices write (none is written by a start on its own).
bool settingsShowUse(AppDefaults &defaults)
{
    for (const char *key : {"user_name", "assistant_name", "personality", "ai_consent", "base_url"}) {
        if (defaults.contains(QString::fromLatin1(key)))
            return true;
    }
    return false;
}

} // namespace

bool FirstLaunch::storeHoldsRecords(DataStore &store)
{
    // Every earlier start seeded the home cards, so they count too: a user who removed them all
    // still has the rest.
    return anyOf<Conversation, Memory, Document, Person, Reminder, ExpenseRecord, MoodRecord, HealthRecord, Meal, Note,
                 Goal, UserCard, ProfileEntry, ActionLogRecord, PlanRecord, AssetRecord>(store);
}

void FirstLaunch::settle(UserPreferences &preferences, DataStore &store)
{
    AppDefaults &defaults = preferences.defaults();
    if (defaults.contains(QStringLiteral("onboarded")))
        return;
    preferences.setOnboarded(storeHoldsRecords(store) || settingsShowUse(defaults));
}
