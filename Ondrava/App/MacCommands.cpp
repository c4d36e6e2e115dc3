#include "MacCommands.h"

#include <QCoreApplication>

MacCommands::MacCommands(QObject *parent)
    : QObject(parent)
{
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
