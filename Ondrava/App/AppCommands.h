#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class HotkeyState;

// The main window's menu commands. Each acts through the navigation of the main window;
// a command whose target the window was built without shows disabled.
class AppCommands : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canNewConversation READ canNewConversation NOTIFY changed)
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings NOTIFY changed)
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY changed)
    Q_PROPERTY(bool canExportChatLog READ canExportChatLog NOTIFY changed)
    Q_PROPERTY(bool canToggleChat READ canToggleChat NOTIFY changed)
    Q_PROPERTY(bool chatPresented READ chatPresented NOTIFY changed)
    Q_PROPERTY(QString toggleChatTitle READ toggleChatTitle NOTIFY changed)
    // The "前往" menu's entries: {raw, title, shortcut} for each sidebar entry the window offers.
    Q_PROPERTY(QVariantList goItems READ goItems NOTIFY changed)
    // The "前往" menu's hotkey features by group: {id, title, groupStart}; titles carry the
    // combination as "title（combo）" while it is on.
    Q_PROPERTY(QVariantList hotkeyItems READ hotkeyItems NOTIFY hotkeysChanged)

public:
    struct Handlers
    {
        std::function<void()> newConversation;
        std::function<void()> openSettings;
        std::function<void()> search;
        std::function<void()> exportChatLog;
        std::function<void()> toggleChat;
        std::function<bool()> chatPresented;
        std::function<QVariantList()> goItems;
        std::function<void(const QString &raw)> openItem;
        std::function<void()> quit;
    };

    // The hotkey items follow `hotkeys`.
    explicit AppCommands(HotkeyState &hotkeys, QObject *parent = nullptr);

    void setHandlers(Handlers handlers);
    // Tells the menu that the chat column was shown or hidden.
    void notifyChanged() { emit changed(); }

    bool canNewConversation() const { return bool(m_handlers.newConversation); }
    bool canOpenSettings() const { return bool(m_handlers.openSettings); }
    bool canSearch() const { return bool(m_handlers.search); }
    bool canExportChatLog() const { return bool(m_handlers.exportChatLog); }
    bool canToggleChat() const { return bool(m_handlers.toggleChat); }
    bool chatPresented() const { return m_handlers.chatPresented && m_handlers.chatPresented(); }
    QString toggleChatTitle() const;
    QVariantList goItems() const { return m_handlers.goItems ? m_handlers.goItems() : QVariantList(); }
    QVariantList hotkeyItems() const;

    Q_INVOKABLE void newConversation();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void search();
    Q_INVOKABLE void exportChatLog();
    Q_INVOKABLE void toggleChat();
    Q_INVOKABLE void openItem(const QString &raw);
    // Runs the feature's hotkey action once the menu has closed.
    Q_INVOKABLE void runHotkey(const QString &id);
    // Ends the program, the tray included.
    Q_INVOKABLE void quit();

signals:
    void changed();
    void hotkeysChanged();

private:
    HotkeyState &m_hotkeys;
    Handlers m_handlers;
};
