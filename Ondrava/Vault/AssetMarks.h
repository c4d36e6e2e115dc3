#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The marks of the catalogue's services that the program ships (Simple Icons, CC0), drawn on
// asset tiles in one colour; a service without one is drawn as its name's first character.
class AssetMarks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "qrc:/…/svc-<id>.svg", empty when no mark of the service is shipped.
    Q_INVOKABLE static QString source(const QString &serviceId);
    // Marks that are black in their own brand: drawn in the ink colour, not the asset's.
    Q_INVOKABLE static bool inInk(const QString &serviceId);
};
