#include "ConnectorScreens.h"

#include "CalendarReader.h"
#include "Connectors.h"
#include "ConnectorsScreenModel.h"
#include "DataSources.h"
#include "DataSourcesScreenModel.h"

#include <QQmlEngine>

ConnectorScreens::ConnectorScreens(Connectors *connectors, DataSources *sources, CalendarReader *reader, QObject *parent)
    : QObject(parent)
    , m_connectors(connectors)
    , m_sources(sources)
    , m_reader(reader)
{
}

QObject *ConnectorScreens::connectorsScreen()
{
    auto *model = new ConnectorsScreenModel(m_connectors);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

QObject *ConnectorScreens::dataSourcesScreen()
{
    auto *model = new DataSourcesScreenModel(m_sources, m_reader);
    model->setStatementImport(m_statementImport);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}
