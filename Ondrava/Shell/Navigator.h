#pragma once

#include "Clock.h"
#include "SelfPerson.h"
#include "IntentCards.h"
#include "Route.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>

#include "ChatViewModel.h"
class DataStore;

// What the navigator needs of the chat and the records. The application fills it from the
// chat view model and the container; tests put recorders in.
struct NavigatorDeps
{
    ChatViewModel *chat = nullptr;
    DataStore *store = nullptr;
    // ChatViewModel.ask: conversation, prompt, voice.
    std::function<void(std::optional<qint64>, std::optional<QString>, bool)> ask;
    // Opens a new conversation that starts with the intent's line and card; no model request.
    std::function<void(const IntentCards::Intent &)> sendIntent;
    // The family's self person, when one is bound.
    const SelfPerson *selfPerson = &SelfPerson::none();
    // The repayment plan's intent, once plans exist; none falls back to the generic intent.
    std::function<std::optional<IntentCards::Intent>(qint64 id, const Day &today, const QString &from)> planIntent;
    const Clock *clock = &Clock::system();
};

// The one navigation state of the process: every screen, tool and handler asks it to open a
// route, go back, switch tab or show the chat. Main thread only.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(bool chatPresented READ chatPresented WRITE setChatPresented NOTIFY chatPresentedChanged)
    Q_PROPERTY(int tab READ tabIndex NOTIFY tabChanged)
    Q_PROPERTY(ChatViewModel *chat READ chat CONSTANT)
    // Names of the routes whose screens the window has; an entry that leads elsewhere stays hidden.
    Q_PROPERTY(QStringList availableRoutes READ availableRoutes WRITE setAvailableRoutes NOTIFY availableRoutesChanged)

public:
    explicit Navigator(NavigatorDeps deps, QObject *parent = nullptr);
    ~Navigator() override;

    AppTab tab() const { return m_tab; }
    int tabIndex() const { return int(m_tab); }
    void setTab(AppTab tab);
    bool chatPresented() const { return m_chatPresented; }
    void setChatPresented(bool value);
    ChatViewModel *chat() const { return m_deps.chat; }
    const NavigatorDeps &deps() const { return m_deps; }
    QStringList availableRoutes() const { return m_availableRoutes; }
    void setAvailableRoutes(const QStringList &names);
    // Whether the window has a screen for routes of this kind.
    bool canShow(Route::Case kind) const { return m_availableRoutes.contains(Route::caseName(kind)); }

    void go(const Route &route);
    void back();
    void switchTab(AppTab tab);
    void openChat(std::optional<QString> prompt = std::nullopt, bool voice = false);
    void openInChat(const QString &kind, qint64 id, const QString &title, const QString &sub, const QString &prompt,
                    const QString &from);
    // The intent openInChat would send, without sending it.
    IntentCards::Intent intentFor(const QString &kind, qint64 id, const QString &title, const QString &sub,
                                  const QString &prompt, const QString &from, const Day &today) const;

    // For the views.
    Q_INVOKABLE void goTo(const QString &name, qint64 number = 0, const QString &text = QString());
    Q_INVOKABLE void goBack() { back(); }
    Q_INVOKABLE void showChat(const QString &prompt = QString(), bool voice = false);
    Q_INVOKABLE void toggleChat() { setChatPresented(!m_chatPresented); }
    // The window's welcome sheet has gone.
    Q_INVOKABLE void noteWelcomeClosed() { emit welcomeClosed(); }

signals:
    // A route to open, one step back on the shown column, and a tab other than the chat to
    // show (the navigator's own tab has changed to it); the window's navigation follows them,
    // nothing does without a window.
    void goRequested(const Route &route);
    void backRequested();
    void switchRequested(AppTab tab);
    // What the welcome flow's last step leaves for after the sheet follows it, once.
    void welcomeClosed();
    void tabChanged();
    void chatPresentedChanged();
    void availableRoutesChanged();

private:
    NavigatorDeps m_deps;
    AppTab m_tab = AppTab::home;
    bool m_chatPresented = false;
    QStringList m_availableRoutes;
};

// The default of ChatViewModel.sendIntent over the record store: a new conversation titled
// with the line, the line as an "intent" row, the summary with the card as a "card" row.
void storeIntentConversation(DataStore &store, ChatViewModel *chat, const IntentCards::Intent &intent);
