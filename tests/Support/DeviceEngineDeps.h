#pragma once

#include "AppDefaults.h"
#include "DeviceKeys.h"
#include "FamilyVault.h"
#include "SecretStore.h"
#include "SyncEngine.h"
#include "SyncKeys.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

// The personal engine of one device as the application wires it: over its record source and
// bookkeeping, its circle's secret, vault and device key in its own keyring, its relay on
// 127.0.0.1 at `port`. The caller adds what differs (its name, the pause between retries).
inline SyncEngine::Deps deviceEngineDeps(SyncDataSource &source, SyncState &state, std::shared_ptr<SecretStore> keyring,
                                         AppDefaults &defaults, quint16 port, QNetworkAccessManager *session)
{
    SyncEngine::Deps config;
    config.source = &source;
    config.state = &state;
    config.secrets = std::make_shared<KeyringSyncSecret>(keyring, QStringLiteral("sync_key"));
    config.device = SyncEngine::deviceId(defaults, &state);
    config.relayBase = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    config.session = session;
    config.defaults = &defaults;
    config.vault = std::make_shared<KeyringFamilyVault>(std::move(keyring));
    config.deviceKeys = std::make_shared<DeviceKeys>(config.vault);
    return config;
}
