#pragma once

#include "DesktopAccess.h"

// Other applications' interface trees through AT-SPI 2.
class AtspiAccessibility : public AccessibilityInterface
{
public:
    AtspiAccessibility();
    ~AtspiAccessibility() override;

    bool isAvailable() const override;
    QString errorString() const override;
    std::shared_ptr<AccessibleElement> focusedElement(qint64 pid) override;
    DesktopSubscription watchFocus(FocusHandler handler) override;

private:
    bool m_available = false;
    QString m_error;
};
