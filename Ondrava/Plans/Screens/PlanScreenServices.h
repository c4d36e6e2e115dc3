#pragma once

#include "Clock.h"
#include "SelfPerson.h"
#include "Day.h"
#include "Toasts.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DataStore;
class Navigator;
class PlanFigures;
class PlanRepository;

// What the plan screens reach: the store and the plans over it, the navigator, the hook that
// every writer calls afterwards, the toaster and the user's day. The application fills it
// from the container; tests hand in their own day and recorders.
class PlanScreenServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")

public:
    struct Deps
    {
        DataStore *store = nullptr;
        PlanRepository *plans = nullptr;
        // The plans' worked-out figures, which the list of plans shows.
        PlanFigures *figures = nullptr;
        Navigator *navigator = nullptr;
        Toasts *toasts = &Toasts::none();
        const Clock *clock = &Clock::system();
        // The person record that stands for the user, kept out of the person picker.
        const SelfPerson *selfPerson = &SelfPerson::none();
    };

    explicit PlanScreenServices(Deps deps, QObject *parent = nullptr);

    DataStore &store() const { return *m_deps.store; }
    PlanRepository &plans() const { return *m_deps.plans; }
    PlanFigures &figures() const { return *m_deps.figures; }
    Navigator *navigator() const { return m_deps.navigator; }
    Day today() const;
    std::optional<qint64> selfPersonId() const;
    void toast(const QString &text) const;
    // Leaves the page shown (the back button of the plan pages).
    Q_INVOKABLE void back() const;

    // Points a screen model's `current` at `next`: the model stops hearing the old store,
    // takes the new day into `today`, and `onSave` runs after each save of the new store.
    // False, with nothing changed, when `next` is already current.
    static bool switchTo(QPointer<PlanScreenServices> &current, PlanScreenServices *next, QObject *model, Day &today,
                         std::function<void()> onSave);

private:
    Deps m_deps;
};
