#pragma once

#include <QString>

#include <functional>

class AssetDraftSlot;
class AssetRepository;
class AssetVault;
class DataStore;

// What the vault screens reach of the application, handed to each view model.
struct VaultServices
{
    AssetVault *vault = nullptr;
    AssetRepository *assets = nullptr;
    DataStore *store = nullptr;
    AssetDraftSlot *draft = nullptr;
    std::function<void(const QString &)> toast;
    // Puts a secret on the clipboard marked concealed and clears it after a while.
    std::function<void(const QString &)> copySecret;
    std::function<void(const QString &)> openAddress;
    // Called after every write, like the other record writers.
    std::function<void()> changed;

    void say(const QString &text) const
    {
        if (toast)
            toast(text);
    }
};
