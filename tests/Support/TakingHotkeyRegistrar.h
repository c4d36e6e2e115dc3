#pragma once

#include "HotkeyRegistrar.h"

#include <QHash>

// Takes every key it is given, like a desktop where nothing else holds them; with `refuse`,
// another program holds them all.
class TakingHotkeyRegistrar : public HotkeyRegistrar
{
public:
    QHash<QString, KeyCombo> held;
    bool refuse = false;

    bool registerHotkey(const QString &id, const KeyCombo &combo, std::function<void()>) override
    {
        if (refuse)
            return false;
        held.insert(id, combo);
        return true;
    }
    void unregisterHotkey(const QString &id) override { held.remove(id); }
    std::optional<KeyCombo> registration(const QString &id) const override
    {
        return held.contains(id) ? std::optional<KeyCombo>(held.value(id)) : std::nullopt;
    }
};
