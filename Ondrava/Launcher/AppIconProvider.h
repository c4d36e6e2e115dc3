#pragma once

#include <QQuickImageProvider>

class AppIconCache;

// "image://appicon/<application id>": the application's icon from the icon cache. An Image
// that is not asynchronous gets an icon already in memory in its first frame.
class AppIconProvider : public QQuickImageProvider
{
public:
    explicit AppIconProvider(AppIconCache *icons);
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    AppIconCache *m_icons;
};
