/*
 * Passes menu commands on to handlers supplied from outside, and lists the hotkey features as rows
 * for a menu. A command whose handler is empty does nothing, so calls made before setHandlers are
 * harmless. A hotkey row carries its feature's id, from which runHotkey finds the feature again.
 */
#include "MacCommands.h"

#include "HotkeyFeature.h"

#include <QCoreApplication>
#include <QTimer>

MacCommands::MacCommands(QObject *parent)
    : QObject(parent)
{
    connect(&HotkeyState::shared(), &HotkeyState::revisionChanged, this, &MacCommands::hotkeysChanged);
}

QVariantList MacCommands::hotkeyItems() const
{
    QVariantList items;
    for (const HotkeyGroup group : {HotkeyGroup::common, HotkeyGroup::toolbox, HotkeyGroup::assistant}) {
        // True for the first row of each group, so a group without features leaves no start
        // behind.
        bool first = true;
        for (const HotkeyFeature &feature : HotkeyFeature::all()) {
            if (feature.group != group)
                continue;
            // A disabled feature keeps its row but shows its title alone; an enabled one titled
            // "A" with combo "B" reads "A（B）".
            const auto combo = feature.isEnabled() ? feature.combo() : std::nullopt;
            const QString title = combo ? QCoreApplication::translate("MacCommands", "%1（%2）").arg(feature.title, combo->display())
                                        : feature.title;
            items << QVariantMap{{QStringLiteral("id"), feature.id},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("groupStart"), first}};
            first = false;
        }
    }
    return items;
}

void MacCommands::runHotkey(const QString &id)
{
    // Runs from the event loop once the caller has returned, and is dropped if this object goes
    // first. An unknown id, or a feature without an action, does nothing.
    QTimer::singleShot(0, this, [id] {
        if (const auto feature = HotkeyFeature::byId(id)) {
            if (const auto action = feature->action())
                action();
        }
    });
}

void MacCommands::setHandlers(Handlers handlers)
{
    m_handlers = std::move(handlers);
    emit changed();
}

QString MacCommands::toggleChatTitle() const
{
    return chatPresented() ? QCoreApplication::translate("MacCommands", "收起对话")
                           : QCoreApplication::translate("MacCommands", "显示对话");
}

void MacCommands::newConversation()
{
    if (m_handlers.newConversation)
        m_handlers.newConversation();
}

void MacCommands::openSettings()
{
    if (m_handlers.openSettings)
        m_handlers.openSettings();
}

void MacCommands::search()
{
    if (m_handlers.search)
        m_handlers.search();
}

void MacCommands::exportChatLog()
{
    if (m_handlers.exportChatLog)
        m_handlers.exportChatLog();
}

void MacCommands::toggleChat()
{
    if (m_handlers.toggleChat) {
        m_handlers.toggleChat();
        // After the handler, so that toggleChatTitle is read again with the state it left.
        emit changed();
    }
}

void MacCommands::quit()
{
    if (m_handlers.quit)
        m_handlers.quit();
}

void MacCommands::openItem(const QString &raw)
{
    if (m_handlers.openItem)
        m_handlers.openItem(raw);
}
