#include "Connectors.h"

#include <QVariant>

Connectors::Connectors(std::shared_ptr<AddressBook> book, std::shared_ptr<TaskLists> lists, AppDefaults &defaults,
                       std::shared_ptr<FolderChooser> chooser, QObject *parent)
    : QObject(parent)
    , m_contacts(new ContactsConnector(std::move(book), defaults, chooser, this))
    , m_reminders(new RemindersConnector(std::move(lists), defaults, chooser, this))
{
    for (Connector *connector : std::initializer_list<Connector *>{m_contacts, m_reminders})
        for (Tool &tool : connector->tools()) {
            m_owner.insert(tool.name, connector);
            m_tools.push_back(std::move(tool));
        }
}

Connectors::~Connectors() = default;

bool Connectors::isToolEnabled(const QString &name) const
{
    const Connector *connector = m_owner.value(name);
    return !connector || connector->enabled();
}

QList<Connector *> Connectors::availableConnectors() const
{
    QList<Connector *> out;
    for (Connector *connector : std::initializer_list<Connector *>{m_contacts, m_reminders})
        if (connector->available())
            out << connector;
    return out;
}

QVariantList Connectors::connectorList() const
{
    QVariantList out;
    for (Connector *connector : availableConnectors())
        out << QVariant::fromValue(connector);
    return out;
}

void Connectors::refreshStatus()
{
    for (Connector *connector : availableConnectors())
        connector->refreshStatus();
}
