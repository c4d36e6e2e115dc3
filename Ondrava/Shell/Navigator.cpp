#include "Navigator.h"

#include "ChatViewModel.h"
#include "DataStore.h"

Navigator::Navigator(NavigatorEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    if (!m_env.ask && m_env.chat) {
        QPointer<ChatViewModel> chat = m_env.chat;
        m_env.ask = [chat](std::optional<qint64> conversation, std::optional<QString> prompt, bool voice) {
            if (chat)
                chat->ask(conversation, prompt, voice);
        };
    }
    if (!m_env.sendIntent && m_env.chat) {
        QPointer<ChatViewModel> chat = m_env.chat;
        m_env.sendIntent = [chat](const IntentCards::Intent &intent) {
            if (chat)
                chat->sendIntent(intent);
        };
    } else if (!m_env.sendIntent && m_env.store) {
        DataStore *store = m_env.store;
        QPointer<ChatViewModel> chat = m_env.chat;
        m_env.sendIntent = [store, chat](const IntentCards::Intent &intent) {
            storeIntentConversation(*store, chat, intent);
        };
    }
}

Navigator::~Navigator() = default;

void Navigator::setTab(AppTab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit tabChanged();
}

void Navigator::setChatPresented(bool value)
{
    if (m_chatPresented == value)
        return;
    m_chatPresented = value;
    emit chatPresentedChanged();
}

void Navigator::setAvailableRoutes(const QStringList &names)
{
    if (m_availableRoutes == names)
        return;
    m_availableRoutes = names;
    emit availableRoutesChanged();
}

void Navigator::go(const Route &route)
{
    if (onGo)
        onGo(route);
}

void Navigator::back()
{
    if (onBack)
        onBack();
}

void Navigator::switchTab(AppTab tab)
{
    if (onSwitch) {
        onSwitch(tab);
        return;
    }
    if (tab == AppTab::chat) {
        openChat();
        return;
    }
    setTab(tab);
}

void Navigator::openChat(std::optional<QString> prompt, bool voice)
{
    if (m_env.ask)
        m_env.ask(std::nullopt, prompt, voice);
    setChatPresented(true);
}

IntentCards::Intent Navigator::intentFor(const QString &kind, qint64 id, const QString &title, const QString &sub,
                                         const QString &prompt, const QString &from, const Day &today) const
{
    using namespace IntentCards;
    DataStore *store = m_env.store;
    const std::optional<qint64> selfId = m_env.selfPerson->id();
    if (store && kind == QLatin1String("document")) {
        if (auto doc = store->document(id))
            return documentIntent(*store, *doc, selfId, today, from);
    } else if (store && (kind == QLatin1String("birthday") || kind == QLatin1String("person"))) {
        if (auto found = store->person(id))
            return person(*found, today, from);
    } else if (store && kind == QLatin1String("reminder")) {
        if (auto found = store->reminder(id))
            return reminder(*found, today, from);
    } else if (kind == QLatin1String("plan")) {
        if (m_env.planIntent) {
            if (auto intent = m_env.planIntent(id, today, from))
                return *intent;
        }
    } else if (store) {
        // Any other kind: a record whose name the title holds.
        if (const auto intent = namedRecordIntent(*store, title, selfId, today, from))
            return addingPrompt(*intent, prompt);
    }
    return generic(title, sub, prompt, from);
}

void Navigator::openInChat(const QString &kind, qint64 id, const QString &title, const QString &sub,
                           const QString &prompt, const QString &from)
{
    const Day today = m_env.clock->today();
    const auto intent = intentFor(kind, id, title, sub, prompt, from, today);
    if (m_env.sendIntent)
        m_env.sendIntent(intent);
    setChatPresented(true);
}

void Navigator::goTo(const QString &name, qint64 number, const QString &text)
{
    if (const auto route = Route::named(name, number, text))
        go(*route);
}

void Navigator::showChat(const QString &prompt, bool voice)
{
    openChat(prompt.isEmpty() ? std::nullopt : std::optional<QString>(prompt), voice);
}

void Navigator::runAfterWelcome()
{
    auto action = std::move(afterWelcome);
    afterWelcome = nullptr;
    if (action)
        action();
}

void storeIntentConversation(DataStore &store, ChatViewModel *chat, const IntentCards::Intent &intent)
{
    if (chat)
        chat->stop();
    const auto conversation = IntentCards::storeConversation(store, intent);
    if (conversation && chat)
        chat->open(*conversation);
}
