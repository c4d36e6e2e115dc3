#pragma once

#include "AppDefaults.h"
#include "ConfigResolver.h"
#include "ServiceKeys.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"

// The user's preferences and the model-service settings over the test's user defaults and
// the process's service keys, made as the container makes them. Make it after the test's
// defaults are in place: it keeps the defaults it was made over.
struct TestSettings
{
    ConfigResolver configs{appDefaults(), ServiceKeys::shared()};
    UserPreferences preferences{appDefaults()};
    ServiceSettings settings{configs};
};

// What the stored service settings say now, as the requests read them.
inline ConfigResolver testConfigs()
{
    return ConfigResolver(appDefaults(), ServiceKeys::shared());
}
