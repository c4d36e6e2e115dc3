#include "DefaultOnSwitch.h"

#include "AppDefaults.h"

bool defaultOnSwitch(const AppDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    return value.toString() != QLatin1String("false");
}
