#pragma once

#include "Briefing.h"
#include "Clock.h"
#include "SelfPerson.h"
#include "Day.h"
#include "Toasts.h"
#include "Upcoming.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class DataStore;
class Navigator;
class PlanFigures;

// What the home screen reads besides the records.
struct HomeDeps
{
    std::function<QString()> userName;
    std::function<double()> monthlyBudget;
    std::function<bool()> hasApiKey;
    std::function<bool()> aiConsent;
    const SelfPerson *selfPerson = &SelfPerson::none();
    // The plans' worked-out figures, which give their rows and the month line; none: no plans.
    PlanFigures *plans = nullptr;
    // Generates and stores today's brief (force: even when one exists); calls back with an
    // error text or none.
    std::function<void(bool force, std::function<void(std::optional<QString>)>)> generateBrief;
    Toasts *toasts = &Toasts::none();
    const Clock *clock = &Clock::system();
};

// The home dashboard: greeting, today's brief, what comes up and the user's cards, all read
// from the record store and rebuilt after every save.
class HomeScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    // Told apart from `changed`, and only when their rows changed: a view's list of them is
    // made again at every notice.
    Q_PROPERTY(QVariantList upcoming READ upcomingRows NOTIFY upcomingChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
    // Whether any card of the catalogue has a screen in this window, and whether the document form does.
    Q_PROPERTY(bool cardsOffered READ cardsOffered NOTIFY changed)
    Q_PROPERTY(bool canAddDocument READ canAddDocument NOTIFY changed)
    Q_PROPERTY(bool hasBriefing READ hasBriefing NOTIFY changed)
    Q_PROPERTY(QString briefingHeadline READ briefingHeadline NOTIFY changed)
    Q_PROPERTY(QVariantList briefingItems READ briefingItems NOTIFY changed)
    Q_PROPERTY(bool canBrief READ canBrief NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // "brief", "loading", "empty" (a key but no brief) or "setup" (no model key yet).
    Q_PROPERTY(QString briefingState READ briefingState NOTIFY briefingStateChanged)
    Q_PROPERTY(QString setupLine READ setupLine NOTIFY changed)

public:
    HomeScreenModel(DataStore *store, Navigator *navigator, HomeDeps deps, QObject *parent = nullptr);

    Day today() const { return m_today; }
    void setToday(const Day &day);
    // The screen takes today when it is shown: the model outlives a day in a long-running app.
    Q_INVOKABLE void takeToday();

    static QString greetingFor(int hour, const QString &userName);
    QString greeting() const;
    QString dateLine() const;
    // The rows of what comes up that the screen shows, and the cards, as read at the last refresh.
    static constexpr int kUpcomingShown = 6;
    QList<Upcoming> upcoming() const { return m_upcoming; }
    QVariantList upcomingRows() const { return m_upcomingRows; }
    QVariantList cards() const { return m_cards; }
    bool cardsOffered() const;
    bool canAddDocument() const;
    QString cardSubtitle(const QString &key) const;
    bool hasBriefing() const { return m_briefing.has_value(); }
    QString briefingHeadline() const { return m_briefing ? m_briefing->headline : QString(); }
    QVariantList briefingItems() const;
    bool canBrief() const;
    bool loading() const { return m_loading; }
    QString briefingState() const;
    QString setupLine() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void askBox(bool voice);
    Q_INVOKABLE void openUpcoming(int index);
    Q_INVOKABLE void openCard(const QString &key);
    Q_INVOKABLE void openBriefingItem(int index);
    Q_INVOKABLE void addDocument();
    Q_INVOKABLE void manageCards();
    Q_INVOKABLE void openModelSetup();
    // Today's brief once a day, or again when asked.
    Q_INVOKABLE void generateBrief(bool force);

signals:
    void changed();
    void upcomingChanged();
    void cardsChanged();
    void loadingChanged();
    void briefingStateChanged();

private:
    std::optional<Briefing> todayBriefing() const;
    QVariantList readCards() const;
    QVariantList rowsOf(const QList<Upcoming> &upcoming) const;
    void setCards(QVariantList cards);

    QPointer<DataStore> m_store;
    QPointer<Navigator> m_nav;
    HomeDeps m_deps;
    Day m_today;
    std::optional<Briefing> m_briefing;
    QList<Upcoming> m_upcoming; // the rows shown
    QVariantList m_upcomingRows; // and as the view reads them
    qsizetype m_upcomingTotal = 0;
    QVariantList m_cards;
    bool m_loading = false;
    // Saves refresh the home on a later turn of the event loop, a run of them (a sync taking
    // records in) at most every `kSavesRefreshEveryMs`.
    QTimer m_refreshAfterSaves;
    QElapsedTimer m_refreshed;
};
