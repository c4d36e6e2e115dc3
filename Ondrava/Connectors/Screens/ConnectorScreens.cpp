#include "ConnectorScreens.h"

#include "CalendarReader.h"
#include "Connectors.h"
#include "DataSources.h"
#include "JavaScriptOwned.h"

ConnectorScreens::ConnectorScreens(Connectors *connectors, DataSources *sources, CalendarReader *reader, QObject *parent)
    : QObject(parent)
    , m_connectors(connectors)
    , m_sources(sources)
    , m_reader(reader)
{
}

ConnectorsScreenModel *ConnectorScreens::connectorsScreen()
{
    return javaScriptOwned(new ConnectorsScreenModel(m_connectors));
}

DataSourcesScreenModel *ConnectorScreens::dataSourcesScreen()
{
    auto *model = new DataSourcesScreenModel(m_sources, m_reader);
    model->setStatementImport(m_statementImport);
    return javaScriptOwned(model);
}
