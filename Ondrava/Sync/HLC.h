#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

// One stamp of a circle's hybrid logical clock. Stamps travel and rest as text and are
// ordered by that text; the fixed widths make the text order chronological.
struct HLC
{
    quint64 ms = 0;
    quint16 counter = 0;
    QString device;

    // "%015llu-%04x-" followed by the device.
    QString description() const;

    friend bool operator==(const HLC &a, const HLC &b)
    {
        return a.ms == b.ms && a.counter == b.counter && a.device == b.device;
    }
    friend bool operator<(const HLC &a, const HLC &b) { return a.description() < b.description(); }
    friend bool operator>(const HLC &a, const HLC &b) { return b < a; }
    friend bool operator<=(const HLC &a, const HLC &b) { return !(b < a); }
    friend bool operator>=(const HLC &a, const HLC &b) { return !(a < b); }
};

// None when the text is not a stamp.
std::optional<HLC> parseHLC(const QString &text);

// The clock of one circle: the latest stamp issued or taken in, and this device's id.
class HLCClock
{
public:
    using WallClock = std::function<quint64()>; // milliseconds since 1970

    // From the stored "hlc" text (or none) and this device's id.
    HLCClock(const std::optional<QString> &stored, const QString &device, WallClock wallClock = {});

    const HLC &last() const { return m_last; }
    const QString &device() const { return m_device; }

    // Issues a stamp for a local change; gives its text.
    QString tick();
    // Takes in the stamp of a remote operation.
    void receive(const HLC &remote);

    static quint64 systemMilliseconds();

private:
    HLC m_last;
    QString m_device;
    WallClock m_wallClock;
};
