#pragma once

#include "Region.h"
#include "Toasts.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class ServiceSettings;
class UserPreferences;
class ModelList;

class SearchBackends;

// What the model-service screens use of the application: the settings, the window's toasts,
// the network session for connection tests and checks, the shared model list and web-search
// backends, and the two navigation steps. The application builds one and hands it to the screens.
class ModelServices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the application")

public:
    // `region`: in China the services made there are listed first.
    ModelServices(ServiceSettings &settings, UserPreferences &preferences, Toasts &toasts,
                  QNetworkAccessManager *session, ModelList *modelList, SearchBackends *searchBackends,
                  const RegionSource &region = RegionSource::system(), QObject *parent = nullptr);

    ServiceSettings &settings() const { return m_settings; }
    // The consent the model screen shows and withdraws.
    UserPreferences &preferences() const { return m_preferences; }
    Toasts &toasts() const { return m_toasts; }
    // The toasts of a screen's services; none while it has none.
    static Toasts &toastsOf(const ModelServices *services) { return services ? services->toasts() : Toasts::none(); }
    QNetworkAccessManager *session() const { return m_session; }
    ModelList *modelList() const { return m_modelList; }
    SearchBackends *searchBackends() const { return m_searchBackends; }
    // Whether the lists put the services made in China first: the user's region is China.
    Q_INVOKABLE bool chinaFirst() const { return m_region.current() == Region::cn; }

    // Asks for the screen of one service ("new" for the add form), and to leave the screen on top;
    // the window's navigation answers.
    Q_INVOKABLE void openProvider(const QString &id) { emit providerRequested(id); }
    Q_INVOKABLE void back() { emit backRequested(); }

    // The pause after the last keystroke before the setup fields fetch a model list.
    int fetchDelayMs() const { return m_fetchDelayMs; }
    void setFetchDelayMs(int ms) { m_fetchDelayMs = ms; }

signals:
    void providerRequested(const QString &id);
    void backRequested();

private:
    ServiceSettings &m_settings;
    UserPreferences &m_preferences;
    Toasts &m_toasts;
    const RegionSource &m_region;
    QPointer<QNetworkAccessManager> m_session;
    ModelList *m_modelList;
    SearchBackends *m_searchBackends;
    int m_fetchDelayMs = 600;
};
