#pragma once

#include "CancelToken.h"
#include "ModelServices.h"
#include "ProviderCatalog.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

// The screen of one model service: a built-in one, a user-added one ("custom_N"), or the
// form that adds one ("new"). It edits the form, saves it through the settings, tests the
// connection, makes the service the active one, deletes its key or removes it.
class ProviderScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString providerId READ providerId WRITE setProviderId NOTIFY providerIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString base READ base WRITE setBase NOTIFY formChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY formChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY formChanged)
    Q_PROPERTY(QStringList storedFetched READ storedFetched NOTIFY stateChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY stateChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY stateChanged)
    Q_PROPERTY(bool resultOk READ resultOk NOTIFY stateChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY stateChanged)
    Q_PROPERTY(QStringList notes READ notes NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY settingsRead)
    Q_PROPERTY(bool isNew READ isNew NOTIFY providerIdChanged)
    Q_PROPERTY(bool isCustom READ isCustom NOTIFY settingsRead)
    Q_PROPERTY(bool hasFoundRow READ hasFoundRow NOTIFY settingsRead)
    Q_PROPERTY(bool showBaseError READ showBaseError NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    // The row the setup fields work on (built from the form in custom mode); null without one.
    Q_PROPERTY(QVariant effectiveProvider READ effectiveProvider NOTIFY formChanged)
    Q_PROPERTY(bool hasKey READ hasKey NOTIFY settingsRead)
    Q_PROPERTY(QString capabilityLine READ capabilityText NOTIFY settingsRead)
    Q_PROPERTY(bool showActivate READ showActivate NOTIFY settingsRead)
    Q_PROPERTY(bool canActivate READ canActivate NOTIFY settingsRead)
    // What the service lacks before it can be made current; empty when it can.
    Q_PROPERTY(QString activateHint READ activateHint NOTIFY settingsRead)
    Q_PROPERTY(bool showDeleteKey READ showDeleteKey NOTIFY settingsRead)
    Q_PROPERTY(bool showRemove READ showRemove NOTIFY settingsRead)
    Q_PROPERTY(QString deleteKeyMessage READ deleteKeyMessage NOTIFY settingsRead)

public:
    explicit ProviderScreenModel(QObject *parent = nullptr);
    ~ProviderScreenModel() override;

    ModelServices *services() const { return m_services; }
    void setServices(ModelServices *value);
    QString providerId() const { return m_id; }
    void setProviderId(const QString &id);

    QString name() const { return m_name; }
    // Keeps the first 20 characters.
    void setName(const QString &value);
    QString base() const { return m_base; }
    // Held without white space and line breaks at its ends.
    void setBase(const QString &value);
    QString key() const { return m_key; }
    void setKey(const QString &value);
    QString model() const { return m_model; }
    void setModel(const QString &value);

    QStringList storedFetched() const { return m_storedFetched; }
    bool testing() const { return m_testing; }
    bool hasResult() const { return m_result.has_value(); }
    bool resultOk() const { return m_result && m_result->first; }
    QString resultText() const { return m_result ? m_result->second : QString(); }
    QStringList notes() const { return m_notes; }

    std::optional<Provider> foundRow() const;
    QString title() const;
    bool isNew() const { return m_id == u"new"; }
    bool isCustom() const;
    bool hasFoundRow() const { return foundRow().has_value(); }
    bool baseValid() const;
    bool showBaseError() const { return isCustom() && !m_base.isEmpty() && !baseValid(); }
    bool canSave() const;
    QVariant effectiveProvider() const;
    bool hasKey() const;
    QString capabilityText() const;
    bool showActivate() const;
    bool canActivate() const;
    QString activateHint() const;
    bool showDeleteKey() const { return !isNew() && hasKey(); }
    bool showRemove() const;
    QString deleteKeyMessage() const;

    Q_INVOKABLE void saveTapped();
    // Writes the form to the settings and gives the service id (the key, if one was typed,
    // stays in the form when the keyring refused it). The keyring is written off the GUI
    // thread, so this finishes later; none when the screen went meanwhile.
    QCoro::Task<std::optional<QString>> save();
    Q_INVOKABLE void activate();
    Q_INVOKABLE void deleteKey();
    Q_INVOKABLE void removeService();
    // The screen came into view: unsaved edits give way to what is stored.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void loadForm();
    Q_INVOKABLE void loadModels();
    Q_INVOKABLE void test();
    // The screen went away: a running test stops and shows nothing.
    Q_INVOKABLE void leave();

signals:
    void servicesChanged();
    void providerIdChanged();
    void formChanged();
    void stateChanged();
    void settingsRead();

private:
    void settingsChanged();
    QString modelsKey() const;
    QCoro::Task<> fetchModels(QString id, CancelToken token);
    QCoro::Task<> runTest(QString id, std::optional<Provider> row, CancelToken token);
    void finishTest(std::optional<std::pair<bool, QString>> result, QStringList notes);
    void keyRefused();
    QCoro::Task<> saveAndLeave();
    QCoro::Task<> saveAndTest();
    QCoro::Task<> removeKey();
    // The saved service becomes current when the current one cannot answer (no key yet), so the
    // first service set up is the one the assistant uses. True when it did.
    bool takeOverIfNoneUsable(const QString &id);

    QPointer<ModelServices> m_services;
    QMetaObject::Connection m_watch;
    QString m_id;
    QString m_name;
    QString m_base;
    QString m_key;
    QString m_model;
    QStringList m_storedFetched;
    bool m_testing = false;
    // A save or key removal is waiting for the keyring: further taps wait for it.
    bool m_writing = false;
    // The last save made its service the current one.
    bool m_madeCurrent = false;
    std::optional<std::pair<bool, QString>> m_result;
    QStringList m_notes;
    CancelToken m_testTask;
    CancelToken m_modelsTask;
    QString m_modelsKey;
};
