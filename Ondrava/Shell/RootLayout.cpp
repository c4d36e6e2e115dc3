/*
 * Decides which of the sidebar and the chat column fit the window and how wide the chat may be.
 * applyWidth hides and restores the sidebar, remembering whether the rule hid it; chatShown and
 * chatWidth compute from their arguments alone.
 */
#include "RootLayout.h"

#include "AppDefaults.h"

#include <algorithm>
#include <cmath>

void RootLayout::setVisible(bool value)
{
    if (m_sidebarVisible == value)
        return;
    m_sidebarVisible = value;
    emit sidebarVisibleChanged();
}

void RootLayout::setAutoCollapsed(bool value)
{
    m_autoCollapsed = value;
}

// Only a change from hidden to shown can ask the chat to close. It also clears the automatic mark,
// as the sidebar is now shown by request.
bool RootLayout::setSidebarVisible(bool visible, bool chatPresented)
{
    const bool changed = visible != m_sidebarVisible;
    setVisible(visible);
    if (!changed || !visible)
        return false;
    setAutoCollapsed(false);
    return chatPresented && m_width < threshold;
}

void RootLayout::applyWidth(double width, bool chatPresented)
{
    if (std::isfinite(width) && width != m_width) {
        m_width = width;
        emit widthChanged();
    }
    // Until a positive width is known, the rule changes nothing.
    if (!(m_width > 0))
        return;
    if (chatPresented && m_width < threshold) {
        if (m_sidebarVisible) {
            setVisible(false);
            setAutoCollapsed(true);
        }
        return;
    }
    if (m_autoCollapsed) {
        setVisible(true);
        setAutoCollapsed(false);
    }
}

bool RootLayout::chatShown(double measuredWidth, bool chatPresented, bool sidebarShown) const
{
    return chatPresented && !(sidebarShown && measuredWidth < threshold);
}

double RootLayout::chatWidth(double measuredWidth, double preferred, bool sidebarShown) const
{
    // At 1000 points with the sidebar, 1000 - 240 - 420 leaves 340, so a preferred 380 becomes
    // 340. The remaining room may push the result below 320, down to 0.
    const double available = measuredWidth - (sidebarShown ? sidebarWidth : 0) - detailMinimum;
    const double clamped = std::clamp(std::isfinite(preferred) ? preferred : 380.0, 320.0, 520.0);
    return std::max(0.0, std::min(clamped, available));
}

double RootLayout::preferredChatWidth() const
{
    bool ok = false;
    const double stored = appDefaults().value(QStringLiteral("mac_chat_width")).toDouble(&ok);
    return ok && std::isfinite(stored) ? stored : 380.0;
}

void RootLayout::setPreferredChatWidth(double width)
{
    if (!std::isfinite(width) || width == preferredChatWidth())
        return;
    appDefaults().setValue(QStringLiteral("mac_chat_width"), width);
    emit preferredChatWidthChanged();
}
