#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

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
    ConnectorScreens(Connectors *connectors, DataSources *sources, CalendarReader *reader, QObject *parent = nullptr);

    // Owned by the page that asked (QML's ownership).
    Q_INVOKABLE QObject *connectorsScreen();
    Q_INVOKABLE QObject *dataSourcesScreen();

private:
    QPointer<Connectors> m_connectors;
    QPointer<DataSources> m_sources;
    QPointer<CalendarReader> m_reader;
};
