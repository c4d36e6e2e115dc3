/*
 * Keeps the references and pointers it is given without owning them, so the referenced objects
 * must outlive it; the session pointer becomes null if the session is destroyed.
 */
#include "ModelServices.h"

ModelServices::ModelServices(ServiceSettings &settings, UserPreferences &preferences, Toasts &toasts,
                             QNetworkAccessManager *session, ModelList *modelList, SearchBackends *searchBackends,
                             const RegionSource &region, QObject *parent)
    : QObject(parent), m_settings(settings), m_preferences(preferences), m_toasts(toasts), m_region(region),
      m_session(session),
      m_modelList(modelList), m_searchBackends(searchBackends)
{
}
