#pragma once

#include <QDBusConnection>
#include <QDBusPendingCall>
#include <QElapsedTimer>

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
    // Sends the status read now and lets the first isEnabled() within a second take its answer:
    // where the accessibility service is not running yet, the bus starts it meanwhile, which
    // takes tens of milliseconds that a start need not wait for.
    void readAhead();

private:
    QDBusConnection connection() const;

    std::optional<QDBusConnection> m_bus; // the session bus when none was given
    std::optional<QDBusPendingCall> m_ahead;
    QElapsedTimer m_aheadSent;
};

// A desktop without an accessibility bus.
class NullAccessibilityBus : public AccessibilityBus
{
public:
    bool isEnabled() override { return false; }
    void requestEnable() override {}
};
