#include "HLC.h"

#include <QDateTime>

namespace {

constexpr quint64 msLimit = 999999999999999ull; // 15 decimal digits

// An unsigned number of exactly `width` characters with an optional leading "+".
std::optional<quint64> readFixed(QStringView piece, qsizetype width, int base)
{
    if (piece.size() != width)
        return std::nullopt;
    QStringView digits = piece;
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : digits) {
        int d;
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9')
            d = u - '0';
        else if (base == 16 && u >= 'a' && u <= 'f')
            d = u - 'a' + 10;
        else if (base == 16 && u >= 'A' && u <= 'F')
            d = u - 'A' + 10;
        else
            return std::nullopt;
        value = value * quint64(base) + quint64(d);
    }
    return value;
}

} // namespace

QString HLC::description() const
{
    return QString::asprintf("%015llu-%04x-", static_cast<unsigned long long>(ms), unsigned(counter)) + device;
}

std::optional<HLC> parseHLC(const QString &text)
{
    // Two pieces split off at "-" (empty pieces skipped), the rest is the device.
    QStringView rest(text);
    QStringView pieces[2];
    for (auto &piece : pieces) {
        while (rest.startsWith(u'-'))
            rest = rest.mid(1);
        if (rest.isEmpty())
            return std::nullopt;
        const qsizetype dash = rest.indexOf(u'-');
        if (dash < 0)
            return std::nullopt;
        piece = rest.left(dash);
        rest = rest.mid(dash + 1);
    }
    // The device keeps any "-" it holds, also right after the counter's separator.
    if (rest.isEmpty())
        return std::nullopt;
    const auto ms = readFixed(pieces[0], 15, 10);
    const auto counter = readFixed(pieces[1], 4, 16);
    if (!ms || !counter || *counter > 0xffff)
        return std::nullopt;
    return HLC{*ms, quint16(*counter), rest.toString()};
}

HLCClock::HLCClock(const std::optional<QString> &stored, const QString &device, WallClock wallClock)
    : m_device(device)
    , m_wallClock(wallClock ? std::move(wallClock) : WallClock(&HLCClock::systemMilliseconds))
{
    const auto parsed = stored ? parseHLC(*stored) : std::nullopt;
    m_last = parsed ? *parsed : HLC{0, 0, device};
}

quint64 HLCClock::systemMilliseconds()
{
    return quint64(qMax<qint64>(0, QDateTime::currentMSecsSinceEpoch()));
}

QString HLCClock::tick()
{
    const quint64 now = qMin(m_wallClock(), msLimit);
    if (now > m_last.ms)
        m_last = HLC{now, 0, m_device};
    else if (m_last.counter < 0xffff)
        m_last = HLC{m_last.ms, quint16(m_last.counter + 1), m_device};
    else
        // The counter is spent within this millisecond: borrow the next one so the stamp
        // still orders after every stamp issued so far.
        m_last = HLC{m_last.ms + 1, 0, m_device};
    return m_last.description();
}

void HLCClock::receive(const HLC &remote)
{
    if (remote.ms > m_last.ms || (remote.ms == m_last.ms && remote.counter > m_last.counter))
        m_last = HLC{remote.ms, remote.counter, m_device};
}
