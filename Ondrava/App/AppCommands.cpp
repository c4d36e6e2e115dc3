#include "AppCommands.h"

#include "HotkeyFeature.h"

#include <QCoreApplication>
#include <QTimer>

AppCommands::AppCommands(HotkeyState &hotkeys, QObject *parent)
    : QObject(parent), m_hotkeys(hotkeys)
{
    connect(&hotkeys, &HotkeyState::revisionChanged, this, &AppCommands::hotkeysChanged);
}

QVariantList AppCommands::hotkeyItems() const
{
    QVariantList items;
    for (const HotkeyGroup group : {HotkeyGroup::common, HotkeyGroup::toolbox, HotkeyGroup::assistant}) {
        bool first = true;
        for (const HotkeyFeature &feature : HotkeyFeature::all()) {
            if (feature.group != group)
                continue;
            const auto combo = feature.isEnabled() ? feature.combo() : std::nullopt;
            const QString title = combo ? QCoreApplication::translate("AppCommands", "%1（%2）").arg(feature.title, combo->display())
                                        : feature.title;
            items << QVariantMap{{QStringLiteral("id"), feature.id},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("groupStart"), first}};
            first = false;
        }
    }
    return items;
}

void AppCommands::runHotkey(const QString &id)
{
    QTimer::singleShot(0, this, [this, id] {
        if (const auto action = m_hotkeys.action(id))
            action();
    });
}

void AppCommands::setHandlers(Handlers handlers)
{
    m_handlers = std::move(handlers);
    emit changed();
}

QString AppCommands::toggleChatTitle() const
{
    return chatPresented() ? QCoreApplication::translate("AppCommands", "收起对话")
                           : QCoreApplication::translate("AppCommands", "显示对话");
}

void AppCommands::newConversation()
{
    if (m_handlers.newConversation)
        m_handlers.newConversation();
}

void AppCommands::openSettings()
{
    if (m_handlers.openSettings)
        m_handlers.openSettings();
}

void AppCommands::search()
{
    if (m_handlers.search)
        m_handlers.search();
}

void AppCommands::exportChatLog()
{
    if (m_handlers.exportChatLog)
        m_handlers.exportChatLog();
}

void AppCommands::toggleChat()
{
    if (m_handlers.toggleChat) {
        m_handlers.toggleChat();
        emit changed();
    }
}

void AppCommands::quit()
{
    if (m_handlers.quit)
        m_handlers.quit();
}

void AppCommands::openItem(const QString &raw)
{
    if (m_handlers.openItem)
        m_handlers.openItem(raw);
}
