/*
 * Makes a new screen model per call over services it holds without owning; a service already
 * destroyed reaches the model as null, which both models check for.
 */
#include "ConnectorScreens.h"

#include "CalendarReader.h"
#include "Connectors.h"
#include "DataSources.h"
#include "JavaScriptOwned.h"

ConnectorScreens::ConnectorScreens(Connectors *connectors, DataSources *sources, CalendarReader *reader,
                                   std::function<bool(const QString &path)> statementImport, QObject *parent)
    : QObject(parent)
    , m_connectors(connectors)
    , m_sources(sources)
    , m_reader(reader)
    , m_statementImport(std::move(statementImport))
{
}

ConnectorsScreenModel *ConnectorScreens::connectorsScreen()
{
    return javaScriptOwned(new ConnectorsScreenModel(m_connectors));
}

DataSourcesScreenModel *ConnectorScreens::dataSourcesScreen()
{
    // The import function is copied, so later pages get it too.
    return javaScriptOwned(new DataSourcesScreenModel(m_sources, m_reader, m_statementImport));
}
