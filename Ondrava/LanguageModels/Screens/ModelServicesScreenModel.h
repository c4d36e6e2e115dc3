#pragma once

#include "ModelServices.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The model services screen: the active service, every service grouped and searchable, the
// two capability fallbacks and the consent to share data. Everything but the search text is
// read from the settings and rebuilt whenever a service setting changes.
class ModelServicesScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ModelServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    // The active service has no key: nothing answers yet, whatever service is named active.
    Q_PROPERTY(bool noService READ noService NOTIFY changed)
    Q_PROPERTY(QString currentName READ currentName NOTIFY changed)
    Q_PROPERTY(QString currentModel READ currentModel NOTIFY changed)
    Q_PROPERTY(QString currentCapabilities READ currentCapabilities NOTIFY changed)
    Q_PROPERTY(bool showSearch READ showSearch NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // [{ title, rows: [{ id, title, subtitle, trailing (text or null), trailingAccent }] }]
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString visionSubtitle READ visionSubtitle NOTIFY changed)
    Q_PROPERTY(QString searchSubtitle READ searchSubtitle NOTIFY changed)
    Q_PROPERTY(bool aiConsent READ aiConsent NOTIFY changed)
    Q_PROPERTY(QString consentText READ consentText NOTIFY changed)

public:
    explicit ModelServicesScreenModel(QObject *parent = nullptr);

    ModelServices *services() const { return m_services; }
    void setServices(ModelServices *services);
    QString query() const { return m_query; }
    void setQuery(const QString &query);

    bool hasCurrent() const { return m_hasCurrent; }
    bool noService() const { return m_noService; }
    QString currentName() const { return m_currentName; }
    QString currentModel() const { return m_currentModel; }
    QString currentCapabilities() const { return m_currentCapabilities; }
    bool showSearch() const { return m_showSearch; }
    QString emptyText() const { return m_emptyText; }
    QVariantList sections() const { return m_sections; }
    QString visionSubtitle() const { return m_visionSubtitle; }
    QString searchSubtitle() const { return m_searchSubtitle; }
    bool aiConsent() const { return m_aiConsent; }
    QString consentText() const { return m_consentText; }

    Q_INVOKABLE void open(const QString &id);
    // Takes the consent back; this screen never gives it.
    Q_INVOKABLE void revoke();

signals:
    void servicesChanged();
    void queryChanged();
    void changed();

private:
    void rebuild();

    QPointer<ModelServices> m_services;
    QList<QMetaObject::Connection> m_watch;
    QString m_query;
    bool m_hasCurrent = false;
    bool m_noService = false;
    QString m_currentName;
    QString m_currentModel;
    QString m_currentCapabilities;
    bool m_showSearch = false;
    QString m_emptyText;
    QVariantList m_sections;
    QString m_visionSubtitle;
    QString m_searchSubtitle;
    bool m_aiConsent = false;
    QString m_consentText;
};
