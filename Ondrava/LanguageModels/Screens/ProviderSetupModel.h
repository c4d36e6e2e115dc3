#pragma once

#include "CancelToken.h"
#include "ModelServices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

// The key and model part of a service's form: the model choices, and the model list fetched
// in the background once the user pauses typing a key. It saves nothing; the screen does.
class ProviderSetupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap provider READ provider WRITE setProvider NOTIFY inputsChanged)
    Q_PROPERTY(bool hasKey READ hasKey WRITE setHasKey NOTIFY inputsChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY inputsChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY inputsChanged)
    Q_PROPERTY(QStringList extraModels READ extraModels WRITE setExtraModels NOTIFY inputsChanged)
    Q_PROPERTY(bool isCloud READ isCloud NOTIFY changed)
    // [{ value, label }] for the chips
    Q_PROPERTY(QVariantList shortList READ shortList NOTIFY changed)
    Q_PROPERTY(QStringList fullList READ fullList NOTIFY changed)
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY changed)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY changed)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    // The key console's address when it is a valid web address, else empty.
    Q_PROPERTY(QString keyURL READ keyURL NOTIFY changed)

public:
    explicit ProviderSetupModel(QObject *parent = nullptr);
    ~ProviderSetupModel() override;

    ModelServices *services() const { return m_services; }
    void setServices(ModelServices *value);
    QVariantMap provider() const { return m_provider; }
    void setProvider(const QVariantMap &value);
    bool hasKey() const { return m_hasKey; }
    void setHasKey(bool value);
    QString model() const { return m_model; }
    void setModel(const QString &value);
    QString key() const { return m_key; }
    void setKey(const QString &value);
    QStringList extraModels() const { return m_extraModels; }
    void setExtraModels(const QStringList &value);

    bool isCloud() const;
    QVariantList shortList() const { return m_shortList; }
    QStringList fullList() const { return m_fullList; }
    QStringList fetched() const { return m_fetched; }
    QVariantMap labels() const { return m_labels; }
    QString modelPlaceholder() const;
    QString keyPlaceholder() const;
    QString keyURL() const;

    // The display label of a model id: the catalogue's label in the interface language, else the id.
    Q_INVOKABLE QString modelLabel(const QString &id) const;

signals:
    void inputsChanged();
    void changed();

private:
    void inputChanged();
    void rebuildChoices();
    void restartFetch();
    void fetchNow();
    QCoro::Task<> fetch(QString id, QString base, QString key, QString untrimmedBase, CancelToken token);

    QPointer<ModelServices> m_services;
    QVariantMap m_provider;
    bool m_hasKey = false;
    QString m_model;
    QString m_key;
    QStringList m_extraModels;

    QVariantList m_shortList;
    QStringList m_fullList;
    QVariantMap m_labels;
    QStringList m_fetched;
    QString m_fetchedFor;

    QString m_identity;
    bool m_started = false;
    QTimer m_wait;
    CancelToken m_fetchToken;
};
