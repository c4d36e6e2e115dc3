/*
 * Decides whether the windows are dark from the user's choice or, for "system", from the portal's
 * scheme, which is cached once read or reported. A separate process-wide counter is raised by each
 * sleep the observer reports.
 */
#include "Appearance.h"

#include "ColorSchemePortal.h"
#include "SystemPower.h"

#include <atomic>

Appearance::Appearance()
    : m_portal(std::make_unique<ColorSchemePortal>())
{
    connect(m_portal.get(), &ColorSchemePortal::schemeChanged, this,
            [this] { setSystemDark(m_portal->scheme() == ColorSchemePortal::Scheme::Dark); });
}

Appearance::~Appearance() = default;

bool Appearance::dark() const
{
    if (m_choice == QLatin1String("dark"))
        return true;
    if (m_choice == QLatin1String("light"))
        return false;
    // The desktop's answer, read when first needed (the portal is asked when this is made).
    if (!m_systemRead) {
        m_systemRead = true;
        m_systemDark = m_portal->scheme() == ColorSchemePortal::Scheme::Dark;
    }
    return m_systemDark;
}

void Appearance::apply(const QString &choice)
{
    const QString next =
        choice == QLatin1String("light") || choice == QLatin1String("dark") ? choice : QStringLiteral("system");
    if (next == m_choice)
        return;
    m_choice = next;
    emit changed();
}

void Appearance::setSystemDark(bool dark)
{
    // Marks the system value as known, so that dark() does not read the portal over a value set
    // here.
    m_systemRead = true;
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    // Under a fixed choice the value is only remembered, and takes effect when the choice returns
    // to "system".
    if (m_choice == QLatin1String("system"))
        emit changed();
}

namespace {
std::atomic<qint64> g_backgroundEpoch{0};
} // namespace

qint64 backgroundEpoch()
{
    return g_backgroundEpoch.load();
}

void bumpBackgroundEpoch()
{
    ++g_backgroundEpoch;
}

SystemPower &sleepObserver()
{
    // Made on the first call and kept for the life of the process; this connection counts no sleep
    // before that call.
    static SystemPower *observer = [] {
        auto *power = new SystemPower;
        QObject::connect(power, &SystemPower::aboutToSleep, power, bumpBackgroundEpoch);
        return power;
    }();
    return *observer;
}
