#pragma once

#include <QDBusConnection>

#include <optional>

// The desktop's switch for the accessibility (AT-SPI) bus that reading other applications needs.
class AccessibilityBus
{
public:
    virtual ~AccessibilityBus() = default;
    virtual bool isEnabled() = 0;
    // Asks the desktop to turn the bus on; it does so only where the user may.
    virtual void requestEnable() = 0;
};

// "org.a11y.Status" on the session bus. A bus that is not running is not started: reads
// say off and requests do nothing.
class DBusAccessibilityBus : public AccessibilityBus
{
public:
    DBusAccessibilityBus();
    explicit DBusAccessibilityBus(const QDBusConnection &bus);
    bool isEnabled() override;
    void requestEnable() override;

private:
    QDBusConnection connection() const;

    std::optional<QDBusConnection> m_bus; // the session bus when none was given
};

// A desktop without an accessibility bus.
class NullAccessibilityBus : public AccessibilityBus
{
public:
    bool isEnabled() override { return false; }
    void requestEnable() override {}
};
