#pragma once

#include "ConnectorsScreenModel.h"
#include "DataSourcesScreenModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

class CalendarReader;
class Connectors;
class DataSources;

// Makes the view model of each connectors and data-sources page, over the container's services.
class ConnectorScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
public:
    // `statementImport` opens a picked bill file in the statement import; false when it cannot
    // be read. Without it the data-sources page shows no bill row.
    ConnectorScreens(Connectors *connectors, DataSources *sources, CalendarReader *reader,
                     std::function<bool(const QString &path)> statementImport = {}, QObject *parent = nullptr);

    // Owned by the page that asked (QML's ownership).
    Q_INVOKABLE ConnectorsScreenModel *connectorsScreen();
    Q_INVOKABLE DataSourcesScreenModel *dataSourcesScreen();

private:
    QPointer<Connectors> m_connectors;
    QPointer<DataSources> m_sources;
    QPointer<CalendarReader> m_reader;
    std::function<bool(const QString &path)> m_statementImport;
};
