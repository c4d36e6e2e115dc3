#include "CaptureExclusion.h"

#include <QCoreApplication>

QString DesktopCaptureExclusion::unavailableReason() const
{
    return QCoreApplication::translate("CaptureExclusion", "这台电脑的桌面无法阻止截屏；显示的明文在锁定时隐藏。");
}

std::shared_ptr<CaptureExclusion> createDesktopCaptureExclusion()
{
    return std::make_shared<DesktopCaptureExclusion>();
}
