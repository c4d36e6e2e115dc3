#pragma once

// The desktop's switch for the accessibility (AT-SPI) bus that reading other applications needs.
class AccessibilityBus
{
public:
    virtual ~AccessibilityBus() = default;
    virtual bool isEnabled() = 0;
    // Asks the desktop to turn the bus on; it does so only where the user may.
    virtual void requestEnable() = 0;
};

// "org.a11y.Status" on the session bus.
class DBusAccessibilityBus : public AccessibilityBus
{
public:
    bool isEnabled() override;
    void requestEnable() override;
};

// A desktop without an accessibility bus.
class NullAccessibilityBus : public AccessibilityBus
{
public:
    bool isEnabled() override { return false; }
    void requestEnable() override {}
};
