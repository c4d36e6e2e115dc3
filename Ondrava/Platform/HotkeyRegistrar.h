#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

// A key with its modifiers: the X keysym of the key without Shift, and a modifier mask.
struct KeyCombo
{
    static constexpr quint32 super = 0x0100;
    static constexpr quint32 shift = 0x0200;
    static constexpr quint32 alt = 0x0800;
    static constexpr quint32 control = 0x1000;

    quint32 keyCode = 0;
    quint32 modifiers = 0;

    bool operator==(const KeyCombo &other) const = default;

    // "Ctrl+Alt+Shift+Super+" as set, then the key's name.
    QString display() const;
    // A special key's name ("Space", "F1", "↩"), else its character upper-cased, else "#" + code.
    static QString keyName(quint32 keyCode);

    // {"keyCode": …, "modifiers": …}; decoding needs both members as unsigned integers.
    QByteArray toJson() const;
    static std::optional<KeyCombo> fromJson(const QByteArray &json);

    // What the recorder takes from a key press: none without Ctrl, Alt or Super, and none for
    // a modifier key itself.
    static std::optional<KeyCombo> fromKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeKeysym = 0);
};

size_t qHash(const KeyCombo &combo, size_t seed = 0);

// The system-wide key registrations; tests hand in a fake.
class HotkeyRegistrar
{
public:
    virtual ~HotkeyRegistrar() = default;
    // False when the system refuses the combination (another program holds it).
    virtual bool registerHotkey(const QString &id, const KeyCombo &combo, std::function<void()> action) = 0;
    virtual void unregisterHotkey(const QString &id) = 0;
    virtual std::optional<KeyCombo> registration(const QString &id) const = 0;
    // Lets go of every grab until `resume`, so that a recorder sees the keys (settings sheet).
    virtual void suspend() {}
    virtual void resume() {}
};

// Global key grabs of the X11 session; null when the session is not X11.
std::unique_ptr<HotkeyRegistrar> createX11HotkeyRegistrar();
