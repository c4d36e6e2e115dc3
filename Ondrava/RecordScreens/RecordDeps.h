#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "Clock.h"
#include "Region.h"
#include "SelfPerson.h"
#include "ScanRoute.h"
#include "Toasts.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ServiceSettings;
class OwnerAuthenticator;
class UserPreferences;
class OneShotQuestions;
class ContextLoader;
class Day;
class DataStore;
class LLMClient;
class Navigator;
class DocumentHandOver;
class Person;
class PlanFigures;

// Binding a person record as the user. The container fills it over the sync role's self
// binding; left empty, the person screen offers no "本人".
struct SelfBindHooks
{
    enum class Kind { alreadySelf, plain, claim, merge, claimedByOther, missing };
    struct State
    {
        Kind kind = Kind::plain;
        // Who claimed the record, for claimedByOther.
        QString memberName;
    };
    std::function<State(const Person &)> state;
    // What binding a person not stored yet that goes into the family would do.
    std::function<State()> newFamilyPerson;
    // Whether binding in this state puts something into the family (old devices matter then).
    std::function<bool(const State &)> needsOldDeviceCheck;
    // The warning about each of the user's own devices too old for the family, the same text
    // the toast shows; empty without a sync engine.
    std::function<QStringList()> outdatedDevices;
    // The warning about the first of them; none when there is none.
    std::function<std::optional<QString>()> oldDeviceWarning;
    // Binds the saved person and refreshes the user's identity; the failure text to show, none
    // on success.
    std::function<QCoro::Task<std::optional<QString>>(QString personUid)> bind;
};

// Whether the owner proved who they are at a vault gate: one success opens every gate made
// later over the same environment, that is for the rest of the application's run.
struct OwnerVerification
{
    bool verified = false;
};

// What the record screens reach of the application. The container fills it; tests put their
// own store, clock and recorders in. A hook left empty hides what it would lead to.
struct RecordDeps
{
    DataStore *store = nullptr;
    ServiceSettings *settings = nullptr;
    UserPreferences *preferences = nullptr;
    // Asked at the vault's gates; none keeps them locked.
    std::shared_ptr<OwnerAuthenticator> owner;
    // Shared by the copies handed to every screen.
    std::shared_ptr<OwnerVerification> ownerVerification = std::make_shared<OwnerVerification>();
    Navigator *navigator = nullptr;
    // Where the filing flow leaves a new document's draft for the document screen.
    DocumentHandOver *documentHandOver = nullptr;
    // The one-shot questions (goal plans) and the snapshot of the user's data they are given.
    OneShotQuestions *questions = nullptr;
    ContextLoader *context = nullptr;
    // Whether a model service key is set and the user agreed to send data to it.
    std::function<bool()> hasApiKey;
    std::function<bool()> aiConsent;
    // The person record bound as the user, when there is one.
    const SelfPerson *selfPerson = &SelfPerson::none();
    // The user's region: the document types offered, the lunar birthday switch.
    const RegionSource *region = &RegionSource::system();
    // Short messages on the window's toaster.
    Toasts *toasts = &Toasts::none();
    // The repayment plans' worked-out figures, whose month line the finance screen shows.
    PlanFigures *plans = nullptr;
    // Binding a person as the user; see SelfBindHooks.
    SelfBindHooks selfBinding;
    // Adds people to the family's list of people its same-person check has already seen
    // ("seenPeople"), and the family engine's reload; a device in no family keeps the list too.
    std::function<void(const QStringList &)> markPeopleSeen;
    std::function<void()> familyChanged;
    // The warning the delete dialog of a family person shows, given the person's name.
    std::function<QString(const QString &)> familyDeleteWarning;
    // The family's name, for the hint of a new person that goes into it.
    std::function<QString()> familyName;
    // Reading document photos: the image-capable services in the order to try, a client for one,
    // marking one that answered it cannot read images, and storing the user's consent.
    std::function<QList<ScanRoute::Pick>()> scanPicks;
    std::function<std::shared_ptr<LLMClient>(const ScanRoute::Pick &)> scanClient;
    std::function<void(const ScanRoute::Pick &)> markNoImages;
    std::function<void(bool)> setAiConsent;
    // The address-book folder (vCard files) the people screen imports birthdays from; unset or
    // unreadable, the import asks for access.
    std::function<QString()> contactsFolder;
    // Drops a document's waiting owner link from the sync bookkeeping when its owner changes.
    std::function<void(const QString &documentUid)> dropPendingOwnerLink;
    // The clock; screens read it when shown and when they save, never only once at creation.
    const Clock *clock = &Clock::system();
};
