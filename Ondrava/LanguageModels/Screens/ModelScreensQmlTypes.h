#pragma once

#include "ServiceSettings.h"

#include <QtQml/qqml.h>

// The language models' objects that the model-service views, and the views above them, are
// handed: named here so that a view's property can take their type.

struct ServiceSettingsQml
{
    Q_GADGET
    QML_FOREIGN(ServiceSettings)
    QML_NAMED_ELEMENT(ServiceSettings)
    QML_UNCREATABLE("made by the container")
};
