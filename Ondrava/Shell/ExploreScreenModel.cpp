/*
 * Supplies the explore screen with starter prompts, the card library and a short goals list. Goals
 * are delegated to an embedded GoalsScreenModel, whose `changed` is passed on, while cards are
 * computed on read from the fixed card list, the stored UserCards and the routes the navigator can
 * show. Store and navigator may each be null, so they are tested before use.
 */
#include "ExploreScreenModel.h"

#include "AppLanguage.h"
#include "Cards.h"
#include "DataStore.h"
#include "Goal.h"
#include "GoalStep.h"
#include "Navigator.h"

#include <algorithm>

ExploreScreenModel::ExploreScreenModel(DataStore *store, Navigator *navigator, QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator), m_goals(store, navigator, nullptr, goalsPerPage, firstGoals)
{
    // The goals follow their own saves; the card library only the saves of the home's cards.
    connect(&m_goals, &GoalsScreenModel::changed, this, &ExploreScreenModel::changed);
    if (m_store)
        m_store->onSavesOf(DataStore::modelNames<UserCard>(), this, [this] { refresh(); });
    if (m_nav)
        connect(m_nav, &Navigator::availableRoutesChanged, this, &ExploreScreenModel::refresh);
}

QStringList ExploreScreenModel::starterPrompts()
{
    // The macro only marks the texts for extraction. They are translated in the loop below, on
    // each call, so the list follows the language in use at that time.
    static const char *const prompts[] = {
        QT_TRANSLATE_NOOP("Ondrava", "帮我规划一次三天两晚的周末短途旅行，考虑我的预算"),
        QT_TRANSLATE_NOOP("Ondrava", "看看我这个月的钱都花在哪了，有什么可以省的"),
        QT_TRANSLATE_NOOP("Ondrava", "根据我的情况，今年个税专项附加扣除该怎么填"),
        QT_TRANSLATE_NOOP("Ondrava", "我最近睡得不好，有什么调整建议"),
        QT_TRANSLATE_NOOP("Ondrava", "妈妈快过生日了，帮我想想礼物"),
        QT_TRANSLATE_NOOP("Ondrava", "房贷 100 万、30 年、3.1%，等额本息和等额本金每月各还多少？"),
    };
    QStringList list;
    for (const char *prompt : prompts)
        list << localizedText(QString::fromUtf8(prompt));
    return list;
}

QVariantList ExploreScreenModel::cards() const
{
    // The stored keys are collected once, so each library card needs just a set lookup. Without a
    // store no card counts as added.
    QSet<QString> added;
    if (m_store) {
        for (const auto &card : m_store->all<UserCard>())
            added.insert(card->key());
    }
    QVariantList list;
    for (const Cards::Card &card : Cards::all()) {
        // Cards whose screen can't be shown are left out; without a navigator the list is empty.
        if (!m_nav || !m_nav->canShow(Route::forCardKey(card.key).kind))
            continue;
        list << QVariantMap{{"key", card.key}, {"title", Cards::title(card)},
                            {"desc", card.desc.isEmpty() ? card.desc : localizedText(card.desc)},
                            {"added", added.contains(card.key)}};
    }
    return list;
}

GoalRowsModel *ExploreScreenModel::goalRowsFromTop()
{
    return m_goals.rowModelFromTop();
}

void ExploreScreenModel::newGoal()
{
    m_goals.openGoal(0);
}

void ExploreScreenModel::openGoal(qint64 id)
{
    m_goals.openGoal(id);
}

void ExploreScreenModel::openCard(const QString &key)
{
    // Checked again because the available routes can change after the list was read.
    if (m_nav && m_nav->canShow(Route::forCardKey(key).kind))
        m_nav->go(Route::forCardKey(key));
}

void ExploreScreenModel::toggleCard(const QString &key)
{
    if (!m_store)
        return;
    // Sorted by position, so if a key were stored twice, the first one would be removed.
    const auto cards = m_store->all<UserCard>({}, {UserCard::q(UserCard::f_position).ascending()});
    const auto found = std::find_if(cards.begin(), cards.end(), [&](const auto &card) { return card->key() == key; });
    if (found != cards.end()) {
        m_store->context().remove(*found);
    } else {
        // Stays empty when there are no cards, and the first card then gets position 0. Otherwise
        // the new card goes behind the highest: positions 0, 1 and 4 give 5. Gaps left by removals
        // are not closed.
        std::optional<int> last;
        for (const auto &card : cards)
            last = std::max(last.value_or(card->position()), card->position());
        m_store->context().insert(std::make_shared<UserCard>(key, last ? *last + 1 : 0));
    }
    // A failed save keeps the change pending for the next one; nothing to tell the user.
    if (!m_store->save())
        refresh();
}

void ExploreScreenModel::askPrompt(const QString &prompt)
{
    if (m_nav)
        m_nav->openChat(prompt);
}
