#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>

// A key with its modifiers, as Qt names them (Meta is the Super key).
struct KeyCombo
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;

    bool operator==(const KeyCombo &other) const { return key == other.key && modifiers == other.modifiers; }
    // "Ctrl+Alt+T": the modifiers in the order Ctrl, Alt, Shift, Super, then the key.
    QString display() const;
};

// The system-wide key registrations; tests hand in a fake.
class HotkeyRegistrar
{
public:
    virtual ~HotkeyRegistrar() = default;
    // False when the system refuses the combination (another program holds it).
    virtual bool registerHotkey(const QString &id, const KeyCombo &combo, std::function<void()> action) = 0;
    virtual void unregisterHotkey(const QString &id) = 0;
    virtual std::optional<KeyCombo> registration(const QString &id) const = 0;
};

// Registers nothing: a session without global key grabs.
class NullHotkeyRegistrar : public HotkeyRegistrar
{
public:
    bool registerHotkey(const QString &, const KeyCombo &, std::function<void()>) override { return false; }
    void unregisterHotkey(const QString &) override {}
    std::optional<KeyCombo> registration(const QString &) const override { return std::nullopt; }
};

// Global key grabs of the X11 session; null when the session is not X11.
std::unique_ptr<HotkeyRegistrar> createX11HotkeyRegistrar();
