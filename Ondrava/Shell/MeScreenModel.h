#pragma once

#include "SelfPerson.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class UserPreferences;
class DataStore;
class Navigator;

// What the me tab reads besides the records and the settings. The family, sync, data-source
// and connector services fill their hooks once they exist; unset hooks read as off or absent.
struct MeDeps
{
    const SelfPerson *selfPerson = &SelfPerson::none();
    // The name of the family this device was removed from, until the user acknowledges it.
    std::function<std::optional<QString>()> familyRemovedFrom;
    std::function<void()> acknowledgeFamilyRemoval;
    // The device that removed this one from the sync circle, until acknowledged.
    std::function<std::optional<QString>()> syncRemovedBy;
    // That removal had this device erase its records.
    std::function<bool()> syncRemovalErased;
    std::function<void()> acknowledgeSyncRemoval;
    std::function<QString()> familySummary;
    std::function<bool()> healthImport;
    std::function<bool()> calendarRead;
    // Display names of the connectors that are switched on and allowed, contacts first.
    std::function<QStringList()> enabledConnectorNames;
};

// The me tab: the assistant's header, the removal notices, and the rows that lead to the
// user's own records and to what shapes the assistant. Rows only navigate; a row whose
// screen the window was built without is left out.
class MeScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString assistantName READ assistantName NOTIFY changed)
    Q_PROPERTY(QString ownerLine READ ownerLine NOTIFY changed)
    Q_PROPERTY(int avatar READ avatar NOTIFY changed)
    Q_PROPERTY(bool personaAvailable READ personaAvailable NOTIFY changed)
    Q_PROPERTY(QString familyNotice READ familyNotice NOTIFY changed)
    Q_PROPERTY(QString syncNotice READ syncNotice NOTIFY changed)
    Q_PROPERTY(QVariantList recordRows READ recordRows NOTIFY changed)
    Q_PROPERTY(QVariantList assistantRows READ assistantRows NOTIFY changed)
    Q_PROPERTY(QStringList availableRoutes READ availableRoutes WRITE setAvailableRoutes NOTIFY changed)
public:
    MeScreenModel(DataStore *store, UserPreferences *settings, Navigator *navigator, MeDeps deps,
                  QObject *parent = nullptr);

    // The product name in the interface language for the built-in names; a chosen name as it is.
    static QString shownAssistantName(const QString &name);

    QString assistantName() const;
    QString ownerLine() const;
    int avatar() const;
    bool personaAvailable() const { return m_routes.contains(QStringLiteral("persona")); }
    // The text of a notice, or empty while there is none.
    QString familyNotice() const;
    QString syncNotice() const;
    // {title, subtitle, icon, trailing, route, objectName}; subtitle and trailing may be empty.
    QVariantList recordRows() const;
    QVariantList assistantRows() const;
    QString dataSourceLine() const;
    QString connectorLine() const;
    QStringList availableRoutes() const { return m_routes; }
    // Route names whose screens the window shows.
    void setAvailableRoutes(const QStringList &routes);

    Q_INVOKABLE void refresh() { emit changed(); }
    Q_INVOKABLE void open(const QString &route);
    Q_INVOKABLE void acknowledgeFamilyRemoval();
    Q_INVOKABLE void acknowledgeSyncRemoval();

signals:
    void changed();

private:
    struct Row
    {
        const char *title;
        QString subtitle;
        const char *icon;
        QString trailing;
        const char *route;
        const char *objectName;
    };
    QVariantList rows(const QList<Row> &rows) const;

    QPointer<DataStore> m_store;
    QPointer<UserPreferences> m_settings;
    QPointer<Navigator> m_nav;
    MeDeps m_deps;
    QStringList m_routes;
};

// "v" and the application's version for the settings screens; "v?" when it has none.
QString appVersion();
