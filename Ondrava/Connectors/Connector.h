#pragma once

#include "Tool.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <memory>

class AppDefaults;
class FolderChooser;

// The folder setting `key`, else `fallbackName` under the data folder.
QString connectorFolder(AppDefaults &defaults, const QString &key, const QString &fallbackName);

// One of the user's own data stores that the assistant may use through tools: working only
// while the user has switched it on on this device ("conn.<id>", never synchronised) and its
// folder can be used (status 3).
class Connector : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString icon READ icon CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QStringList privacyNotes READ privacyNotes CONSTANT)
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(int status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool enabled READ enabled NOTIFY stateChanged)
    Q_PROPERTY(bool needsPermission READ needsPermission NOTIFY stateChanged)
    Q_PROPERTY(QString folder READ folder NOTIFY stateChanged)
public:
    ~Connector() override;

    QString id() const { return m_id; }
    virtual QString name() const = 0;
    virtual QString icon() const = 0;
    virtual QString summary() const = 0;
    virtual QStringList privacyNotes() const = 0;
    bool available() const { return true; }

    bool switchOn() const { return m_switchOn; }
    // Stored on every assignment; observers hear of changes only.
    void setSwitchOn(bool on);
    int status() const { return m_status; }
    bool enabled() const { return m_switchOn && m_status == 3; }
    bool needsPermission() const { return m_switchOn && m_status != 3; }

    // The folder the connector reads: its setting, else a folder under the data folder.
    QString folder() const;

    // Switches on; asks for the folder unless it can already be used; true when it can.
    QCoro::Task<bool> turnOn();
    Q_INVOKABLE void turnOff() { setSwitchOn(false); }
    // Reads the access again and stores it only when it changed.
    Q_INVOKABLE void refreshStatus();
    // Asks for the folder (preset to the setting) and stores the choice, then reads the access.
    QCoro::Task<bool> chooseFolder();

    // The agent tools; each holds the connector weakly.
    virtual ToolList tools() = 0;

signals:
    void stateChanged();

protected:
    Connector(const QString &id, const QString &folderKey, const QString &defaultFolder, AppDefaults &defaults,
              std::shared_ptr<FolderChooser> chooser, QObject *parent);
    // The raw access of the backing store now.
    virtual int systemStatus() const = 0;
    // Reads the stored switch and the status; called by the subclass once it is built.
    void load();
    AppDefaults &defaults() const { return m_defaults; }

private:
    QString m_id;
    QString m_folderKey;
    QString m_defaultFolder;
    AppDefaults &m_defaults;
    std::shared_ptr<FolderChooser> m_chooser;
    bool m_switchOn = false;
    int m_status = 0;
};
