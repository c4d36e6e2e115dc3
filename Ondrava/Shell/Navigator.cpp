/*
 * Turns requests to move about the app into signals and a little state: routes and back are only
 * announced for a listener to carry out, while the tab, the chat flag and the available routes are
 * kept here and announced when they change. Chat requests go through the ask and sendIntent hooks,
 * which the constructor fills from the chat model, or for intents from the store, where they were
 * left unset. openInChat() makes an intent of a record or a plain title, sends it and then
 * presents the chat.
 */
#include "Navigator.h"

#include "ChatViewModel.h"
#include "DataStore.h"

Navigator::Navigator(NavigatorDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.ask && m_deps.chat) {
        // Guarded, because the hook may run after the chat model is gone; the request is then
        // dropped.
        QPointer<ChatViewModel> chat = m_deps.chat;
        m_deps.ask = [chat](std::optional<qint64> conversation, std::optional<QString> prompt, bool voice) {
            if (chat)
                chat->ask(conversation, prompt, voice);
        };
    }
    if (!m_deps.sendIntent && m_deps.chat) {
        QPointer<ChatViewModel> chat = m_deps.chat;
        m_deps.sendIntent = [chat](const IntentCards::Intent &intent) {
            if (chat)
                chat->sendIntent(intent);
        };
    } else if (!m_deps.sendIntent && m_deps.store) {
        // Reached only without a chat model, so chat is null here and the intent is just stored as
        // a conversation. The store is held by plain pointer and must live as long as the hook.
        DataStore *store = m_deps.store;
        QPointer<ChatViewModel> chat = m_deps.chat;
        m_deps.sendIntent = [store, chat](const IntentCards::Intent &intent) {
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
    emit goRequested(route);
}

void Navigator::back()
{
    emit backRequested();
}

void Navigator::switchTab(AppTab tab)
{
    // Chat is presented, not switched to: the current tab stays as it is and switchRequested is
    // not emitted.
    if (tab == AppTab::chat) {
        openChat();
        return;
    }
    setTab(tab);
    // Emitted even when the tab is already the current one, unlike tabChanged.
    emit switchRequested(tab);
}

void Navigator::openChat(std::optional<QString> prompt, bool voice)
{
    if (m_deps.ask)
        m_deps.ask(std::nullopt, prompt, voice);
    // Comes after the hook, so a listener to the flag finds the request already handed over.
    setChatPresented(true);
}

IntentCards::Intent Navigator::intentFor(const QString &kind, qint64 id, const QString &title, const QString &sub,
                                         const QString &prompt, const QString &from, const Day &today) const
{
    using namespace IntentCards;
    DataStore *store = m_deps.store;
    // Read without a check, so selfPerson must not be null.
    const std::optional<qint64> selfId = m_deps.selfPerson->id();
    // A known kind whose record is not found goes straight to the generic intent; only other kinds
    // are searched by title. Intents made from a record by its id do not carry the prompt.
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
        if (m_deps.planIntent) {
            if (auto intent = m_deps.planIntent(id, today, from))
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
    const Day today = m_deps.clock->today();
    const auto intent = intentFor(kind, id, title, sub, prompt, from, today);
    if (m_deps.sendIntent)
        m_deps.sendIntent(intent);
    setChatPresented(true);
}

void Navigator::goTo(const QString &name, qint64 number, const QString &text)
{
    // A name that gives no route is ignored without a signal.
    if (const auto route = Route::named(name, number, text))
        go(*route);
}

void Navigator::showChat(const QString &prompt, bool voice)
{
    // An empty text counts as no prompt, so the chat opens without a question.
    openChat(prompt.isEmpty() ? std::nullopt : std::optional<QString>(prompt), voice);
}

void storeIntentConversation(DataStore &store, ChatViewModel *chat, const IntentCards::Intent &intent)
{
    // The running chat is stopped before the new conversation is stored and opened. If storing
    // yields none, the chat stays stopped where it was.
    if (chat)
        chat->stop();
    const auto conversation = IntentCards::storeConversation(store, intent);
    if (conversation && chat)
        chat->open(*conversation);
}
