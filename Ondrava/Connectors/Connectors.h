#pragma once

#include "ContactsConnector.h"
#include "RemindersConnector.h"

#include <QHash>
#include <QObject>

// The registry of connectors: their tools for the agent, in order, and which connector owns
// which tool, so a tool is offered to the model only while its connector works.
class Connectors : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RemindersConnector *reminders READ reminders CONSTANT)
public:
    Connectors(std::shared_ptr<AddressBook> book, std::shared_ptr<TaskLists> lists, AppDefaults &defaults,
               std::shared_ptr<FolderChooser> chooser, QObject *parent = nullptr);
    ~Connectors() override;

    ContactsConnector *contacts() const { return m_contacts; }
    RemindersConnector *reminders() const { return m_reminders; }
    // "search_contacts", "list_apple_reminders", "add_apple_reminder", "complete_apple_reminder".
    const ToolList &tools() const { return m_tools; }
    const QHash<QString, Connector *> &owner() const { return m_owner; }

    // True for a tool no connector owns; else whether its connector works.
    bool isToolEnabled(const QString &name) const;
    // Contacts, then reminders: every connector offered on this device.
    QList<Connector *> availableConnectors() const;
    Q_INVOKABLE QVariantList connectorList() const;
    // Reads every connector's access again.
    Q_INVOKABLE void refreshStatus();

private:
    ContactsConnector *m_contacts;
    RemindersConnector *m_reminders;
    ToolList m_tools;
    QHash<QString, Connector *> m_owner;
};
