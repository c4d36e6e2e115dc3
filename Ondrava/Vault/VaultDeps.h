#pragma once

#include <QString>

#include <functional>
#include <memory>

class CaptureExclusion;

class AssetDraftSlot;
class AssetRepository;
class AssetVault;
class DataStore;

// What the vault screens reach of the application, handed to each view model.
struct VaultDeps
{
    AssetVault *vault = nullptr;
    AssetRepository *assets = nullptr;
    DataStore *store = nullptr;
    AssetDraftSlot *draft = nullptr;
    std::function<void(const QString &)> toast;
    // Puts a secret on the clipboard marked concealed and clears it after a while.
    std::function<void(const QString &)> copySecret;
    std::function<void(const QString &)> openAddress;
    // Told while secrets are shown in clear; none (and this desktop's guard) excludes nothing.
    std::shared_ptr<CaptureExclusion> captureExclusion;

    void say(const QString &text) const
    {
        if (toast)
            toast(text);
    }
};
