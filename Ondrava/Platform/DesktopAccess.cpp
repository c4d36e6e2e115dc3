#include "DesktopAccess.h"

#include "AtspiAccessibility.h"

NullAccessibility::NullAccessibility(QString reason)
    : m_reason(std::move(reason))
{
}

NullSyntheticInput::NullSyntheticInput(QString reason)
    : m_reason(std::move(reason))
{
}

std::unique_ptr<AccessibilityInterface> createDesktopAccessibility()
{
    auto atspi = std::make_unique<AtspiAccessibility>();
    if (!atspi->isAvailable())
        return std::make_unique<NullAccessibility>(atspi->errorString());
    return atspi;
}
