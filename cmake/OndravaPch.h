// Headers nearly every source includes, parsed once per target instead of once per file: a
// clean build spends much of its time in the standard library's and Qt's headers. Kept to
// what every target can see; a bigger header costs each file more to load than it saves.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QAbstractListModel>

#ifdef ONDRAVA_PCH_TESTS
#include <gtest/gtest.h>
#endif
