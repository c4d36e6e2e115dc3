#pragma once

#include "CancelToken.h"
#include "ModelServices.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

class ServiceSettings;
struct Provider;

// The services that may read images for the active one: every service with a key.
QList<Provider> visionFallbackOptions(const ServiceSettings &settings);
// The services that may search for the active one: built-in, not active, with a key, and
// known to search.
QList<Provider> searchFallbackOptions(const ServiceSettings &settings);

// The sheet that chooses the service and model that read images; it checks the choice
// before saving it. An empty `pick` means the active service is used.
class VisionFallbackModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString pick READ pickText WRITE setPickText NOTIFY changed)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY changed)
    Q_PROPERTY(QString modelPlaceholder READ modelPlaceholder NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool unsupported READ unsupported NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)

public:
    explicit VisionFallbackModel(QObject *parent = nullptr);
    ~VisionFallbackModel() override;

    ModelServices *services() const { return m_services; }
    void setServices(ModelServices *value);
    QVariantList options() const { return m_options; }
    QString pickText() const { return m_pick.value_or(QString()); }
    void setPickText(const QString &id);
    QString model() const { return m_model; }
    void setModel(const QString &value);
    QString modelPlaceholder() const;
    bool checking() const { return m_checking; }
    bool unsupported() const { return m_unsupported; }
    bool canCheck() const { return !m_checking && (!m_pick || !m_model.isEmpty()); }

    Q_INVOKABLE void check();
    // The sheet went away: a running check stops and saves nothing.
    Q_INVOKABLE void cancel();

signals:
    void servicesChanged();
    void changed();
    void done();

private:
    QCoro::Task<> runCheck(QString service, QString model, std::optional<QString> pick, CancelToken token);
    void save(const std::optional<QString> &pick, const QString &model);

    QPointer<ModelServices> m_services;
    QVariantList m_options;
    std::optional<QString> m_pick;
    QString m_model;
    bool m_checking = false;
    bool m_unsupported = false;
    CancelToken m_task;
};

// The sheet that chooses the service that searches for the active one; it saves at once.
class SearchFallbackModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QVariantList options READ options NOTIFY changed)
    Q_PROPERTY(QString selection READ selection NOTIFY changed)

public:
    explicit SearchFallbackModel(QObject *parent = nullptr);

    ModelServices *services() const { return m_services; }
    void setServices(ModelServices *value);
    QVariantList options() const { return m_options; }
    QString selection() const;

    // An empty id chooses the active service.
    Q_INVOKABLE void choose(const QString &id);

signals:
    void servicesChanged();
    void changed();
    void done();

private:
    void rebuild();

    QPointer<ModelServices> m_services;
    QVariantList m_options;
};
